// GTKTerm on the same pty, for the side-by-side echo figures: its own config folder
// (so no first-run dialog), and the preloaded shim from the shared peer bench that
// lets GTKTerm 1.2 keep a pty open (it checks udev and the modem lines at start).
#pragma once
#include <sys/types.h>

#include <string>

namespace quillet::bench {

class GtkTermRun {
 public:
  // shimSource: udev_shim.c of the shared peer bench.
  GtkTermRun(std::string slavePath, std::string shimSource);
  ~GtkTermRun();
  GtkTermRun(const GtkTermRun&) = delete;
  GtkTermRun& operator=(const GtkTermRun&) = delete;

  bool Start();                     // builds the shim, spawns gtkterm
  bool FindWindow(double timeout);  // its visible top-level window
  void Stop();
  unsigned long Window() const { return window_; }
  pid_t Pid() const { return pid_; }
  const std::string& Dir() const { return dir_; }

 private:
  std::string slave_, shim_, dir_;
  pid_t pid_ = -1;
  unsigned long window_ = 0;
};

}  // namespace quillet::bench
