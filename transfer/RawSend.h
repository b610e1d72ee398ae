// "send raw file": a file's bytes sent unchanged (no text preparation, no protocol),
// as fast as the line takes them.  User-interface thread only; the main tick calls
// RawSendStep, the menu starts and cancels.
#pragma once
#include <cstddef>
#include <string>

namespace quillet {

class RawSend {
 public:
  // Starts sending the bytes unless a send runs or there is nothing to send.
  bool Start(std::string bytes);
  void Cancel();
  bool Running() const { return !bytes_.empty(); }
  std::size_t Left() const { return bytes_.size() - pos_; }
  // Queues what TxQueue takes without waiting; ends the send when everything is
  // queued, when the port is closed (the rest is dropped) or when stop is set.
  void Step(bool online, bool stop);

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
};

inline RawSend RawFileSend;

}  // namespace quillet
