// One run of the real Quillet program against a pty: a private settings file that
// names the pty, a private HOME with a silent ALSA "default", the window found and
// connected with Ctrl+Space through xdotool, and the run figures read back after a
// normal shutdown (SIGTERM closes the window the ordinary way).
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quillet::bench {

struct RunStats {
  bool read = false;
  std::uint64_t rxDropped = 0, rxPeakBacklog = 0, rxRingSize = 0;
  std::string cursor;
  std::vector<std::string> screen;
};

class QuilletRun {
 public:
  // wrapper: words put before the program (a profiler such as valgrind), may be empty.
  QuilletRun(std::string program, std::string slavePath, std::vector<std::string> wrapper = {});
  ~QuilletRun();
  QuilletRun(const QuilletRun&) = delete;
  QuilletRun& operator=(const QuilletRun&) = delete;

  bool Start();                         // spawns it; false when it could not be started
  bool FindWindow(double timeout);      // its main window on $DISPLAY
  bool Connect(double timeout);         // Ctrl+Space, then the title must name the port
  std::string Title() const;
  // SIGTERM, wait for the exit, read the stats file.  False when it had to be killed.
  bool Stop(double timeout);
  RunStats Stats() const;
  bool Running();  // false once it has exited

  pid_t Pid() const { return pid_; }
  unsigned long Window() const { return window_; }
  const std::string& Dir() const { return dir_; }
  int ExitStatus() const { return status_; }

 private:
  void WriteSettings() const;

  std::string program_, slave_, dir_;
  std::vector<std::string> wrapper_;
  pid_t pid_ = -1;
  int status_ = -1;
  unsigned long window_ = 0;
};

// Runs a shell command and returns what it printed on standard output.
std::string Capture(const std::string& command);

// In a child between fork and exec: standard output and error go to the file at path.
void SendOutputTo(const std::string& path);

// The first visible window of process pid whose name contains `name`, or 0.
unsigned long VisibleWindowOf(pid_t pid, const std::string& name);

}  // namespace quillet::bench
