/*
 * Runs a stop-and-wait transfer: one block is outstanding, and the next goes out only after an
 * ACK. Feed reacts to reply bytes and Tick to elapsed time; both lead to SendCurrent or Retry,
 * whose bytes gather in out_ until TakeOutput collects them. Once status_ leaves Running, Feed,
 * Tick and Cancel do nothing.
 */
#include "XModemSender.h"

#include <span>

#include "XModemFrames.h"

namespace quillet {

namespace {
constexpr std::int64_t kAckTimeout = 3000;
}  // namespace

XModemSender::XModemSender(std::string data, XModemSenderOptions options)
    : data_(std::move(data)), options_(options) {}

void XModemSender::Start(Stamp now) { sentAt_ = now; }

std::string XModemSender::TakeOutput() {
  std::string out;
  out.swap(out_);
  return out;
}

long long XModemSender::TakeProgress() {
  const long long p = progress_;
  progress_ = -1;
  return p;
}

void XModemSender::Cancel() {
  if (Finished()) return;
  out_.append(2, static_cast<char>(XModemCAN));
  status_ = Status::Cancelled;
}

void XModemSender::GiveUp() {
  out_.append(2, static_cast<char>(XModemCAN));
  status_ = Status::Failed;
}

// The current block, or the EOT once the data is used up.
void XModemSender::SendCurrent(Stamp now) {
  // Counts this send too, so tries_ is 1 only on a first send and resends leave progress_ alone.
  // 256 bytes report 256, then 128; empty data goes straight to the EOT.
  ++tries_;
  sentAt_ = now;
  if (pos_ < data_.size()) {
    if (tries_ == 1) progress_ = static_cast<long long>(data_.size() - pos_);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data_.data()) + pos_;
    // The span is always 128 bytes, which stays inside data_ only when its length is a multiple of
    // 128.
    out_ += BuildFrame(number_, std::span<const std::uint8_t>(bytes, XModemDataSize), crc_);
    phase_ = Phase::AwaitAck;
  } else {
    out_.push_back(static_cast<char>(XModemEOT));
    phase_ = Phase::AwaitEotAck;
  }
}

void XModemSender::Retry(Stamp now) {
  if (tries_ >= XModemMaxTries) {
    GiveUp();
    return;
  }
  SendCurrent(now);
}

void XModemSender::Feed(std::uint8_t b, Stamp now) {
  if (Finished()) return;
  // Two CANs in a row: the receiver cancelled.
  if (b == XModemCAN && lastWasCan_ && phase_ != Phase::AwaitStart) {
    status_ = Status::Failed;
    return;
  }
  lastWasCan_ = b == XModemCAN;
  switch (phase_) {
    case Phase::AwaitStart:
      if (b == XModemNAK || (options_.acceptCrc && b == XModemCrcAsk)) {
        crc_ = b == XModemCrcAsk;
        SendCurrent(now);
      }
      break;
    case Phase::AwaitAck:
      if (b == XModemACK) {
        pos_ += XModemDataSize;
        number_ = static_cast<std::uint8_t>(number_ + 1);
        // Must be zeroed before SendCurrent, or the new block would inherit the old count and
        // report no progress.
        tries_ = 0;
        SendCurrent(now);
      } else if (b == XModemNAK) {
        Retry(now);
      }
      break;
    case Phase::AwaitEotAck:
      if (b == XModemACK) {
        status_ = Status::Sent;
      } else if (b == XModemNAK) {
        Retry(now);
      }
      break;
  }
}

void XModemSender::Tick(Stamp now) {
  if (Finished()) return;
  if (phase_ == Phase::AwaitStart) {
    // No block has gone out yet, so this ends without queuing CANs.
    if (now - sentAt_ > options_.startTimeoutMs) status_ = Status::NoReceiver;
    return;
  }
  // No answer counts as a NAK.
  if (now - sentAt_ > kAckTimeout) Retry(now);
}

}  // namespace quillet
