// How soon quillet is back on a board that was unplugged and plugged in again: the real
// program (offscreen) and quillet-sim, whose SIGUSR1 unplugs and replugs the board.  The
// figure is the time from the new device's appearance to quillet holding it open (read
// from /proc), over a number of replugs; the target is 0.5 s.
//   build/bench/quillet_reconnect_bench [ROUNDS]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program. Passing environ on is what hands main's setenv
// changes to the children.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Takes argv[0] as a path, without a PATH search, and returns -1 when the program cannot be
// started.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& output) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The actions run in the order they were added: descriptor 1 is already the file when 2 becomes
  // a copy of it.
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// A file that cannot be opened reads as empty, which gives SimDevice no device and a count of 0.
std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The device of the sim's last "device at" line, and how many such lines there are.
std::pair<std::string, int> SimDevice(const std::string& log) {
  std::istringstream in(Read(log));
  std::string line, device;
  int n = 0;
  const std::string tag = "quillet-sim: device at ";
  while (std::getline(in, line))
    if (line.rfind(tag, 0) == 0) device = line.substr(tag.size()), ++n;
  return {device, n};
}

// The links in /proc/PID/fd name the files a process has open. If the process is gone, the
// directory cannot be opened, the loop is empty and the answer is no.
bool Holds(pid_t pid, const std::string& device) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code ec2;
    if (fs::read_symlink(e.path(), ec2).string() == device) return true;
  }
  return false;
}

// Tests before it looks at the clock, so done runs at least once. The steps of 2 ms add up to
// about that much to a measured time.
template <typename F>
bool WaitFor(F done, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const fs::path self = fs::canonical("/proc/self/exe").parent_path();
  const std::string build = (self / "..").lexically_normal().string();  // build/bench -> build
  char tmpl[] = "/tmp/quillet-reconnect-XXXXXX";
  // mkdtemp writes the final name into the array, which therefore cannot be a const string.
  const std::string dir = mkdtemp(tmpl);
  fs::create_directories(dir + "/config");
  // These have to be set before the children start. The new HOME and configuration directory keep
  // the user's own settings out of the run.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("HOME", dir.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
  const std::string board = dir + "/board", simLog = dir + "/sim.log";

  const pid_t sim = Spawn({build + "/tools/quillet-sim", "--quiet", "--link", board}, simLog);
  WaitFor([&] { return fs::exists(board); }, 5000);
  const pid_t quillet = Spawn({build + "/app/quillet", board, "115200"}, dir + "/quillet.log");
  // Compares with the device from the log, not with board: /proc shows the file that was opened,
  // after the link was followed.
  if (sim < 0 || quillet < 0 || !WaitFor([&] { return Holds(quillet, SimDevice(simLog).first); }, 15000)) {
    std::fprintf(stderr, "quillet_reconnect_bench: could not start quillet and quillet-sim from %s\n", build.c_str());
    return 1;
  }
  std::vector<double> ms;
  for (int r = 0; r < rounds; ++r) {
    // A replugged board may come back under the same device name, so a grown count is what tells
    // that it is new.
    const int plugs = SimDevice(simLog).second;
    kill(sim, SIGUSR1);  // unplug
    // The old descriptor must be gone first, or under a reused name it would pass for a
    // reconnection.
    WaitFor([&] { return !Holds(quillet, SimDevice(simLog).first); }, 5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(sim, SIGUSR1);  // plug in again
    WaitFor([&] { return SimDevice(simLog).second > plugs && fs::exists(board); }, 5000);
    const auto back = Clock::now();
    const std::string device = SimDevice(simLog).first;
    if (!WaitFor([&] { return Holds(quillet, device); }, 10000)) {
      std::printf("round %d: not reconnected within 10 s\n", r + 1);
      continue;
    }
    // Only rounds that reconnected are kept; the last line prints how many there were.
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - back).count());
  }
  kill(quillet, SIGTERM);
  waitpid(quillet, nullptr, 0);
  kill(sim, SIGTERM);
  waitpid(sim, nullptr, 0);
  fs::remove_all(dir);
  if (ms.empty()) return 1;
  // Sorted for the median and maximum. With 10 values ms[5], the sixth smallest, is taken as the
  // median.
  std::sort(ms.begin(), ms.end());
  std::printf("reconnect after replug, %zu rounds: median %.0f ms, max %.0f ms (target 500 ms)\n", ms.size(),
              ms[ms.size() / 2], ms.back());
  return 0;
}
