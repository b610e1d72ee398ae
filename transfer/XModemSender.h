// The sending side of XModem (LOAD) as a state machine: fed with the received bytes
// and the clock, it says which blocks to send.  It never touches the port, the screen
// or a file.
//
// It waits for the receiver's first NAK (checksum blocks) or "C" (CRC-16 blocks),
// then sends one 128-byte block at a time.  A NAK or three seconds without an answer
// send the block again, ten sends in all; then it gives up with CAN CAN.  The EOT is
// repeated the same way until it is acknowledged.
#pragma once
#include <cstdint>
#include <string>

#include "Clock.h"

namespace quillet {

struct XModemSenderOptions {
  std::int64_t startTimeoutMs = 3000;  // the wait for the receiver's first request
  bool acceptCrc = true;               // a "C" starts CRC-16 mode; off: only NAK starts
};

class XModemSender {
 public:
  enum class Status {
    Running,
    Sent,        // the EOT was acknowledged
    NoReceiver,  // no request came in time; nothing was sent
    Failed,      // gave up (CAN CAN queued) or the receiver cancelled
    Cancelled,   // Cancel() was called (CAN CAN queued)
  };

  // data: a multiple of 128 bytes (padded by the caller).
  XModemSender(std::string data, XModemSenderOptions options = {});

  void Start(Stamp now);
  void Feed(std::uint8_t b, Stamp now);
  void Tick(Stamp now);
  void Cancel();

  Status State() const { return status_; }
  bool Finished() const { return status_ != Status::Running; }
  bool Crc() const { return crc_; }
  std::string TakeOutput();
  // Bytes still to send, the current block included, once each time a new block goes
  // out for the first time; -1 otherwise.
  long long TakeProgress();
  // True while the EOT waits for its ACK.
  bool Ending() const { return phase_ == Phase::AwaitEotAck; }

 private:
  enum class Phase { AwaitStart, AwaitAck, AwaitEotAck };

  void SendCurrent(Stamp now);
  void Retry(Stamp now);
  void GiveUp();

  std::string data_;
  XModemSenderOptions options_;
  Status status_ = Status::Running;
  Phase phase_ = Phase::AwaitStart;
  bool crc_ = false;
  bool lastWasCan_ = false;
  std::size_t pos_ = 0;     // first byte of the current block
  std::uint8_t number_ = 1;
  int tries_ = 0;           // sends of the current block (or EOT)
  Stamp sentAt_ = 0;
  std::string out_;
  long long progress_ = -1;
};

}  // namespace quillet
