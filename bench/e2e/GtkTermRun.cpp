/*
 * Runs GTKTerm as a child process inside a temporary folder that holds its settings, its log and
 * the freshly compiled shim. Start comes first, then FindWindow, which needs the child's pid. pid_
 * is above zero only while there is a child left to reap, and Stop relies on that.
 */
#include "GtkTermRun.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "BenchClock.h"
#include "QuilletRun.h"

namespace quillet::bench {

GtkTermRun::GtkTermRun(std::string slavePath, std::string shimSource)
    : slave_(std::move(slavePath)), shim_(std::move(shimSource)) {
  std::string pattern = "/tmp/quillet-e2e-gtkterm-XXXXXX";
  if (mkdtemp(pattern.data())) dir_ = pattern;
}

GtkTermRun::~GtkTermRun() {
  // The child has to be gone before the folder it writes its log to is removed.
  Stop();
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

bool GtkTermRun::Start() {
  if (dir_.empty()) return false;
  const std::string so = dir_ + "/udev_shim.so";
  if (std::system(("cc -shared -fPIC -O2 -o " + so + " " + shim_ + " 2>/dev/null").c_str()) != 0) return false;
  // GTKTerm's own defaults, with the port named, so that it starts without a dialog.
  std::ofstream(dir_ + "/.gtktermrc")
      << "[default]\nport = " << slave_
      << "\nspeed = 115200\nbits = 8\nstopbits = 1\nparity = none\nflow = none\nwait_delay = 0\n"
         "wait_char = -1\necho = False\ncrlfauto = False\ntimestamp = False\nfont = \"Monospace 12\"\n"
         "term_block_cursor = True\nterm_rows = 80\nterm_columns = 25\nterm_scrollback = 10000\n"
         "term_visual_bell = True\n";
  const std::string log = dir_ + "/gtkterm.log";
  pid_ = fork();
  if (pid_ == 0) {
    SendOutputTo(log);
    // Set after the fork, so the preload and the config folder affect the child alone and not the
    // commands this process runs.
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    setenv("LD_PRELOAD", so.c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    execlp("gtkterm", "gtkterm", "--port", slave_.c_str(), "--speed", "115200", static_cast<char*>(nullptr));
    // Reached only when exec failed; _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
  }
  return pid_ > 0;
}

bool GtkTermRun::FindWindow(double timeout) {
  const Seconds end = Now() + timeout;
  do {
    if ((window_ = VisibleWindowOf(pid_, "GTKTerm")) != 0) return true;
    // Noticing an early exit here saves waiting out the whole timeout.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    SleepFor(0.1);
  } while (Now() < end);
  return false;
}

void GtkTermRun::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // 100 rounds of 0.02 s give the child about two seconds to end before SIGKILL.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;  // reaped: its number may belong to another process from now on
      return;
    }
    SleepFor(0.02);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace quillet::bench
