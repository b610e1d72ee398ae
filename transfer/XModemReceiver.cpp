#include "XModemReceiver.h"

#include "XModemFrames.h"

namespace quillet {

namespace {

constexpr std::int64_t kReplyTimeout = 3000;   // our ACK/NAK to the next block's first byte
constexpr std::int64_t kCrcAskInterval = 1000; // between the "C" requests
constexpr int kCrcAsks = 3;
constexpr std::int64_t kByteTimeout = 1000;    // between the bytes of one block
constexpr std::int64_t kEotQuiet = 1000;       // silence that makes a 0x04 an EOT
constexpr std::int64_t kQuiet = 500;           // silence that ends a purge
constexpr std::int64_t kCheckWait = 300;       // silence after a checksum-sized first block
constexpr std::int64_t kPurgeLimit = 3000;     // longest purge of a line that never goes quiet

}  // namespace

XModemReceiver::XModemReceiver(XModemReceiverOptions options) : options_(options) {
  block_.reserve(XModemBigDataSize + 4);
}

void XModemReceiver::Start(Stamp now) { Request(now); }

std::string XModemReceiver::TakeOutput() {
  std::string out;
  out.swap(out_);
  return out;
}

bool XModemReceiver::TakeProgress() {
  const bool p = progress_;
  progress_ = false;
  return p;
}

void XModemReceiver::Cancel() {
  if (Finished()) return;
  Send(XModemCAN);
  Send(XModemCAN);
  status_ = Status::Cancelled;
}

void XModemReceiver::GiveUp() {
  Send(XModemCAN);
  Send(XModemCAN);
  status_ = Status::Failed;
}

// The start request: "C" while CRC is still being asked for, NAK after that.
void XModemReceiver::Request(Stamp now) {
  if (!options_.silentWhenNoSender && requests_ >= XModemMaxTries) {
    GiveUp();
    return;
  }
  crc_ = options_.askForCrc && requests_ < kCrcAsks;
  Send(crc_ ? XModemCrcAsk : XModemNAK);
  ++requests_;
  phase_ = Phase::Requesting;
  phaseStart_ = now;
}

// A bad reception: ask for the block again, or give up after too many in a row.
void XModemReceiver::AskAgain(Stamp now) {
  if (++badTries_ >= XModemMaxTries) {
    GiveUp();
    return;
  }
  if (!started_) {
    Request(now);
    return;
  }
  Send(XModemNAK);
  phase_ = Phase::BlockStart;
  phaseStart_ = now;
}

void XModemReceiver::StartPurge(Stamp now) {
  phase_ = Phase::Purging;
  phaseStart_ = now;
  lastByte_ = now;
}

void XModemReceiver::Feed(std::uint8_t b, Stamp now) {
  if (Finished()) return;
  switch (phase_) {
    case Phase::Requesting:
    case Phase::BlockStart:
      FirstByte(b, now);
      break;
    case Phase::InBlock:
      BlockByte(b, now);
      break;
    case Phase::EotSeen:
      // More bytes after the 0x04: it was the number of a block whose SOH was lost.
      StartPurge(now);
      break;
    case Phase::CanSeen:
      if (b == XModemCAN) {
        status_ = Status::Failed;  // the sender cancelled
      } else {
        StartPurge(now);
      }
      break;
    case Phase::Purging:
      lastByte_ = now;
      break;
  }
}

void XModemReceiver::FirstByte(std::uint8_t b, Stamp now) {
  lastByte_ = now;
  phaseStart_ = now;
  if (b == XModemSOH || b == XModemSTX) {
    phase_ = Phase::InBlock;
    block_.clear();
    blockData_ = b == XModemSTX ? XModemBigDataSize : XModemDataSize;
    eitherCheck_ = !started_ && options_.askForCrc;
  } else if (b == XModemEOT) {
    phase_ = Phase::EotSeen;
  } else if (b == XModemCAN) {
    phase_ = Phase::CanSeen;
  } else {
    StartPurge(now);
  }
}

void XModemReceiver::BlockByte(std::uint8_t b, Stamp now) {
  lastByte_ = now;
  block_.push_back(static_cast<char>(b));
  // Either check: a CRC-sized block is complete; a checksum-sized one once the line
  // stays quiet (Tick).
  if (block_.size() == BodySize(eitherCheck_ || crc_)) {
    if (eitherCheck_) crc_ = true;
    BlockComplete(now);
  }
}

bool XModemReceiver::BodyGood(bool crc) const {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(block_.data());
  const std::uint8_t* data = bytes + 2;
  if (bytes[1] != static_cast<std::uint8_t>(255 - bytes[0])) return false;
  if (!crc) return bytes[2 + blockData_] == XModemChecksum(data, blockData_);
  const std::uint16_t sum = XModemCrc16(data, blockData_);
  return bytes[2 + blockData_] == (sum >> 8) && bytes[3 + blockData_] == (sum & 0xFF);
}

void XModemReceiver::BlockComplete(Stamp now) {
  eitherCheck_ = false;
  if (!BodyGood(crc_)) {
    StartPurge(now);
    return;
  }
  AcceptBlock(now);
}

void XModemReceiver::AcceptBlock(Stamp now) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(block_.data());
  const std::uint8_t number = bytes[0];
  const std::uint8_t* data = bytes + 2;
  if (number == expected_) {
    Send(XModemACK);
    data_.append(reinterpret_cast<const char*>(data), blockData_);
    lastBlockSize_ = blockData_;
    expected_ = static_cast<std::uint8_t>(expected_ + 1);
    started_ = true;
    badTries_ = 0;
    progress_ = true;
  } else if (started_ && number == static_cast<std::uint8_t>(expected_ - 1)) {
    Send(XModemACK);  // the sender missed our ACK and sent the last block again
    badTries_ = 0;
  } else {
    GiveUp();  // out of sequence: the two sides no longer agree on what was sent
    return;
  }
  phase_ = Phase::BlockStart;
  phaseStart_ = now;
}

void XModemReceiver::Tick(Stamp now) {
  if (Finished()) return;
  switch (phase_) {
    case Phase::Requesting:
      if (crc_ && requests_ < kCrcAsks + 1 && now - phaseStart_ > kCrcAskInterval) {
        Request(now);  // the next "C", or the first NAK after the third
      } else if (now - phaseStart_ > kReplyTimeout) {
        if (options_.silentWhenNoSender && !started_) {
          status_ = Status::NoSender;
        } else {
          Request(now);
        }
      }
      break;
    case Phase::BlockStart:
      // Silence: our ACK may have been lost.  Ask again.
      if (now - phaseStart_ > kReplyTimeout) AskAgain(now);
      break;
    case Phase::InBlock:
      if (eitherCheck_ && block_.size() == BodySize(false) && now - lastByte_ > kCheckWait) {
        crc_ = false;  // no CRC byte followed: a checksum block
        BlockComplete(now);
      } else if (now - lastByte_ > kByteTimeout) {
        AskAgain(now);  // the line is quiet already
      }
      break;
    case Phase::EotSeen:
      if (now - lastByte_ > kEotQuiet) {
        Send(XModemACK);
        status_ = Status::Received;
      }
      break;
    case Phase::CanSeen:
      if (now - lastByte_ > kEotQuiet) AskAgain(now);  // a lone CAN is noise
      break;
    case Phase::Purging:
      if (now - lastByte_ > kQuiet || now - phaseStart_ > kPurgeLimit) AskAgain(now);
      break;
  }
}

}  // namespace quillet
