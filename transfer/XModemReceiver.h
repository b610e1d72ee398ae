// The receiving side of XModem (SAVE) as a state machine: fed with the received bytes
// and the clock, it collects the data and says what to send back.  It never touches
// the port, the screen or a file.
//
// A 0x04 ends the transfer only where a block can start (the first byte after our
// ACK or NAK) and only when no other byte follows within a second: a block whose SOH
// was lost begins with its number, which may well be 4.  Bytes outside a block make
// it wait for the line to go quiet and ask for the block again.
#pragma once
#include <cstdint>
#include <string>

#include "Clock.h"

namespace quillet {

struct XModemReceiverOptions {
  // Ask for CRC-16 blocks ("C" three times, a second apart), then fall back to NAK
  // and the checksum.  Off: the first request is NAK.
  bool askForCrc = false;
  // No answer within 3 s to the first request ends the transfer without a word (the
  // announced transfer of the device's own BASIC).  Off: the request is repeated.
  bool silentWhenNoSender = true;
};

class XModemReceiver {
 public:
  enum class Status {
    Running,
    Received,   // EOT acknowledged: Data() is the whole transfer
    NoSender,   // nothing ever came (silentWhenNoSender)
    Failed,     // gave up (CAN CAN queued) or the sender cancelled
    Cancelled,  // Cancel() was called (CAN CAN queued)
  };

  explicit XModemReceiver(XModemReceiverOptions options = {});

  void Start(Stamp now);
  void Feed(std::uint8_t b, Stamp now);
  // Time-outs; call after feeding the bytes that have arrived.
  void Tick(Stamp now);
  void Cancel();

  Status State() const { return status_; }
  bool Finished() const { return status_ != Status::Running; }
  // The bytes to send since the last call.
  std::string TakeOutput();
  // The data of the good blocks, in order, as received (padding included).
  const std::string& Data() const { return data_; }
  // Data size of the last good block (128 or 1024; 0 before the first).
  std::size_t LastBlockSize() const { return lastBlockSize_; }
  // True once after each new good block (the progress line shows Data().size()).
  bool TakeProgress();

 private:
  enum class Phase { Requesting, BlockStart, InBlock, EotSeen, CanSeen, Purging };

  void FirstByte(std::uint8_t b, Stamp now);
  void BlockByte(std::uint8_t b, Stamp now);
  std::size_t BodySize(bool crc) const { return 2 + blockData_ + (crc ? 2 : 1); }
  bool BodyGood(bool crc) const;
  void BlockComplete(Stamp now);
  void AcceptBlock(Stamp now);
  void Request(Stamp now);
  void AskAgain(Stamp now);
  void StartPurge(Stamp now);
  void GiveUp();
  void Send(std::uint8_t b) { out_.push_back(static_cast<char>(b)); }

  XModemReceiverOptions options_;
  Status status_ = Status::Running;
  Phase phase_ = Phase::Requesting;
  bool started_ = false;   // a good block has arrived
  bool crc_ = false;       // the blocks carry a CRC-16
  // The first block after asking for CRC may carry either check: the sender may have
  // seen one of our "C"s late, or only the NAK.  Its length tells.
  bool eitherCheck_ = false;
  int requests_ = 0;       // start requests sent
  int badTries_ = 0;       // bad receptions in a row
  std::uint8_t expected_ = 1;
  Stamp phaseStart_ = 0;   // when the current phase began
  Stamp lastByte_ = 0;     // the latest byte received
  std::string block_;      // the block being collected, after its SOH/STX
  std::size_t blockData_ = 0;
  std::size_t lastBlockSize_ = 0;
  std::string data_;
  std::string out_;
  bool progress_ = false;
};

}  // namespace quillet
