// Where the interpreters put the answers the device asked for (cursor report,
// graphics size, ACK to ENQ).  The application decides whether an answer may go
// out (online and not pasting) and queues it with TxPut; tests record them.
#pragma once
#include <string_view>

namespace quillet {

class DeviceReplies {
 public:
  virtual ~DeviceReplies() = default;
  virtual void Reply(std::string_view bytes) = 0;
};

}  // namespace quillet
