// The pseudo-terminal the simulator offers as its serial port.
#pragma once
#include <string>
#include <string_view>

namespace quillet {

class Pty {
 public:
  // Opens the pair, puts the line in raw mode, and watches the device node for closes.
  // Throws std::system_error.
  Pty();
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  int master() const { return master_; }
  const std::string& slavePath() const { return slavePath_; }

  // Readable when some process closed the device node.
  int closeWatch() const { return watch_; }

  // Reads the pending close notices.  After a close the terminal's exclusive claim is
  // dropped: we keep a slave descriptor of our own open (so that closes are no
  // hang-ups), which also keeps the claim alive and would refuse the next open.
  void onClosed();

 private:
  int master_ = -1;
  int slave_ = -1;
  int watch_ = -1;
  std::string slavePath_;
};

// A symbolic link to the device, removed again if it still points there.
class DeviceLink {
 public:
  DeviceLink(std::string path, const std::string& target);  // throws std::system_error
  ~DeviceLink();
  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;

 private:
  std::string path_;
  std::string target_;
};

}  // namespace quillet
