/*
 * Starts Quillet in a temporary folder with its own settings and environment, steers it from
 * outside with xdotool, and reads its figures from a file afterwards. The expected order is Start,
 * FindWindow, Connect, Stop and then Stats. status_ stays at -1 until the child has been reaped
 * and then holds the raw wait status, which is how the methods know not to signal or wait for that
 * pid again. The free functions at the top also serve the GTKTerm run.
 */
#include "QuilletRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "BenchClock.h"

extern char** environ;

namespace quillet::bench {

namespace {

const char* const PaletteLines[16] = {"0x000000", "0x000080", "0x008000", "0x008080", "0x800000", "0x800080",
                                      "0x808000", "0xC0C0C0", "0x808080", "0x0000FF", "0x00FF00", "0x00FFFF",
                                      "0xFF0000", "0xFF00FF", "0xFFFF00", "0xFFFFFF"};

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

// Blocks until the command closes its output. A command that fails or cannot be started is not
// reported: the caller just gets whatever was printed, possibly an empty string.
std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

void SendOutputTo(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  dup2(fd, 1);
  dup2(fd, 2);
  close(fd);
}

// With --all a window must match both the pid and the name. xdotool prints one id per line, and
// strtoul stops at the first line end, so the first match wins.
unsigned long VisibleWindowOf(pid_t pid, const std::string& name) {
  const std::string ids =
      Capture("xdotool search --all --onlyvisible --pid " + std::to_string(pid) + " --name " + name + " 2>/dev/null");
  return ids.empty() ? 0 : std::strtoul(ids.c_str(), nullptr, 10);
}

QuilletRun::QuilletRun(std::string program, std::string slavePath, std::vector<std::string> wrapper)
    : program_(std::move(program)), slave_(std::move(slavePath)), wrapper_(std::move(wrapper)) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quillet-e2e-XXXXXX";
  if (mkdtemp(pattern.data())) dir_ = pattern;
}

QuilletRun::~QuilletRun() {
  // Only a child not yet reaped is killed, since a reaped pid may already belong to another
  // process.
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  // Setting QUILLET_E2E_KEEP to any value leaves the folder behind for inspection.
  if (!dir_.empty() && !std::getenv("QUILLET_E2E_KEEP")) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

void QuilletRun::WriteSettings() const {
  std::filesystem::create_directories(dir_ + "/config");
  std::filesystem::create_directories(dir_ + "/home");
  // Exactly the 25 lines of a v5 settings file: the port to reconnect to at once.
  std::ofstream cfg(dir_ + "/config/Quillet64.cfg");
  // These are 9 lines; the 16 palette lines below bring the file to 25.
  cfg << "v5\n" << slave_ << "\n4000000\n8-N-1\nMonospace\n12\n7\n0\n50\n";
  for (const char* p : PaletteLines) cfg << p << "\n";
  // The bell goes to the null device: no sound card needed.
  std::ofstream(dir_ + "/home/.asoundrc") << "pcm.!default {\n  type null\n}\n";
}

bool QuilletRun::Start() {
  if (dir_.empty()) return false;
  WriteSettings();
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    // Inherited values are left out so that the ones added below are the only ones. Dropping the
    // ALSA variables keeps them from overriding the .asoundrc in the private home.
    for (const char* drop : {"XDG_CONFIG_HOME=", "HOME=", "QT_QPA_PLATFORM=", "QUILLET_STATS_FILE=",
                             "ALSA_CONFIG_PATH=", "ALSA_CONFIG_DIR="})
      if (v.rfind(drop, 0) == 0) goto skip;
    env.push_back(v);
  skip:;
  }
  env.push_back("XDG_CONFIG_HOME=" + dir_ + "/config");
  env.push_back("HOME=" + dir_ + "/home");
  env.push_back("QT_QPA_PLATFORM=xcb");
  env.push_back("QUILLET_STATS_FILE=" + dir_ + "/stats.txt");
  // The pointers are collected only once env is complete, because a later push_back could move the
  // strings they point into.
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);

  const std::string log = dir_ + "/quillet.log";
  pid_ = fork();
  if (pid_ == 0) {
    SendOutputTo(log);
    // The wrapper execs the program in this same process, so the pid stays the one measured.
    std::vector<char*> argv;
    for (std::string& w : wrapper_) argv.push_back(w.data());
    argv.push_back(program_.data());
    argv.push_back(nullptr);
    // Without a wrapper the program must be given as a path; a wrapper is looked up on PATH.
    if (wrapper_.empty()) execve(program_.c_str(), argv.data(), envp.data());
    else execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // True only says that the fork worked. A failed exec shows up later as a child that exited with
  // 127, which FindWindow notices.
  return pid_ > 0;
}

bool QuilletRun::FindWindow(double timeout) {
  const Seconds end = Now() + timeout;
  do {
    // Only our Xvfb runs Quillet; the visible window titled Quillet is the main window.
    if ((window_ = VisibleWindowOf(pid_, "Quillet")) != 0) return true;
    int st;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
      status_ = st;
      return false;
    }
    SleepFor(0.1);
  } while (Now() < end);
  return false;
}

std::string QuilletRun::Title() const {
  return Trimmed(Capture("xdotool getwindowname " + std::to_string(window_) + " 2>/dev/null"));
}

bool QuilletRun::Connect(double timeout) {
  const std::string id = std::to_string(window_);
  // The title must match this in full, which is why Title trims the line end that xdotool prints.
  const std::string want = slave_ + ":4000000   Quillet (LINUX)   (build: 8-october-2021)  test";
  // Wait for the first tick to have set the offline title, so the key reaches a live window.
  const Seconds ready = Now() + 5;
  while (Title().find("Quillet (LINUX)") == std::string::npos && Now() < ready) SleepFor(0.05);
  // The key below is sent to whatever window has the focus, so the focus is moved first; timeout
  // limits how long --sync may wait for it.
  Capture("timeout 5 xdotool windowfocus --sync " + id + " 2>/dev/null");
  Capture("xdotool key --clearmodifiers ctrl+space 2>/dev/null");
  const Seconds end = Now() + timeout;
  while (Now() < end) {
    if (Title() == want) return true;
    SleepFor(0.05);
  }
  return false;
}

bool QuilletRun::Running() {
  if (pid_ <= 0 || status_ >= 0) return false;
  int st;
  if (waitpid(pid_, &st, WNOHANG) != pid_) return true;
  status_ = st;
  return false;
}

bool QuilletRun::Stop(double timeout) {
  // A child that has already exited counts as stopped, while one that was never started gives
  // false.
  if (pid_ <= 0 || status_ >= 0) return status_ >= 0;
  kill(pid_, SIGTERM);
  const Seconds end = Now() + timeout;
  while (Now() < end) {
    int st;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
      status_ = st;
      return true;
    }
    SleepFor(0.02);
  }
  kill(pid_, SIGKILL);
  // The wait status is kept even after a forced kill, so Running and the destructor leave the pid
  // alone.
  waitpid(pid_, &status_, 0);
  return false;
}

RunStats QuilletRun::Stats() const {
  RunStats s;
  std::ifstream in(dir_ + "/stats.txt");
  std::string line;
  bool screen = false;
  while (std::getline(in, line)) {
    s.read = true;
    // Everything after the "screen:" line is taken as it stands, so screen text that looks like
    // "cursor=" is not parsed as a figure.
    if (screen) {
      s.screen.push_back(line);
      continue;
    }
    const auto value = [&](const char* key) -> const char* {
      // Returns the text after the key, or null when the line starts differently: "rx_dropped=12"
      // gives "12". The pointer refers into line and is good only until the next getline.
      const std::size_t n = std::strlen(key);
      return line.compare(0, n, key) == 0 ? line.c_str() + n : nullptr;
    };
    if (const char* v = value("rx_dropped=")) s.rxDropped = std::strtoull(v, nullptr, 10);
    else if (const char* v2 = value("rx_peak_backlog=")) s.rxPeakBacklog = std::strtoull(v2, nullptr, 10);
    else if (const char* v3 = value("rx_ring_size=")) s.rxRingSize = std::strtoull(v3, nullptr, 10);
    else if (const char* v4 = value("cursor=")) s.cursor = v4;
    else if (line == "screen:") screen = true;
  }
  return s;
}

}  // namespace quillet::bench
