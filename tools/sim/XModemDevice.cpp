/*
 * Runs both ends of an XModem transfer as state machines, one that receives and one that sends.
 * After start, feed handles one incoming byte and tick acts once deadline_ has passed. A damaged
 * or missing block leads to a NAK or a resend, up to a limit. Each machine ends through its
 * finish, which calls done_ once; later bytes and ticks are ignored.
 */
#include "XModemDevice.h"

namespace quillet {

namespace xmodem {

std::uint8_t checksum(std::string_view data) {
  unsigned sum = 0;
  // unsigned char keeps bytes above 127 from counting as negative. 128 bytes of 65 add up to 8320,
  // which leaves 128.
  for (unsigned char c : data) sum += c;
  return static_cast<std::uint8_t>(sum & 0xff);
}

std::string block(std::uint8_t number, std::string_view data) {
  std::string b;
  b.reserve(kBlockData + 4);
  b += static_cast<char>(SOH);
  b += static_cast<char>(number);
  b += static_cast<char>(255 - number);
  b += data;
  b += static_cast<char>(checksum(data));
  return b;
}

}  // namespace xmodem

using namespace xmodem;

// ---- receiver ----

void XModemReceiver::start(Ms now) {
  send(NAK);
  naks_ = 1;
  deadline_ = now + kNakInterval;
}

void XModemReceiver::finish(std::optional<std::string> data, std::string_view reason) {
  // Set before the callback, so finished() is already true while done_ runs.
  state_ = State::Done;
  done_(std::move(data), reason);
}

void XModemReceiver::abort(std::string_view reason) {
  out_(std::string(3, static_cast<char>(CAN)));
  finish(std::nullopt, reason);
}

void XModemReceiver::error(Ms now) {
  // The eleventh error in a row gives up, as checkBlock clears the count after a good block.
  if (++errors_ > kMaxErrors) {
    abort("too many errors");
    return;
  }
  // tick sends the NAK once the line has been quiet for a second; otherwise the rest of a bad
  // block could be taken for the start of a new one.
  state_ = State::Purge;
  deadline_ = now + kByteTimeout;
}

void XModemReceiver::feed(std::uint8_t b, Ms now) {
  switch (state_) {
    case State::WaitBlock:
      if (b == SOH) {
        state_ = State::InBlock;
        block_.clear();
        deadline_ = now + kByteTimeout;
      } else if (b == EOT) {
        send(ACK);
        finish(std::move(data_), {});
      } else if (b == CAN) {
        send(ACK);
        finish(std::nullopt, "cancelled");
      }
      // Anything else (echoed text, line noise) is not the start of a block.
      return;
    case State::InBlock:
      block_ += static_cast<char>(b);
      deadline_ = now + kByteTimeout;
      // SOH isn't stored, which leaves 131 bytes: number, complement, 128 data bytes and checksum.
      if (block_.size() == kBlockData + 3) checkBlock(now);
      return;
    case State::Purge:
      deadline_ = now + kByteTimeout;  // wait for the line to go quiet
      return;
    case State::Done:
      return;
  }
}

void XModemReceiver::checkBlock(Ms now) {
  const auto number = static_cast<std::uint8_t>(block_[0]);
  const auto complement = static_cast<std::uint8_t>(block_[1]);
  const std::string_view data = std::string_view(block_).substr(2, kBlockData);
  const auto sum = static_cast<std::uint8_t>(block_.back());
  if (number + complement != 255 || checksum(data) != sum) {
    error(now);
    return;
  }
  // A repeat, as after a lost ACK, is acknowledged again but not appended. Before the first block
  // nothing can be a repeat, so number 0 aborts there although it equals expected_ - 1.
  if (number == expected_) {
    data_ += data;
    // Wraps from 255 to 0, as the sender's block numbers do.
    ++expected_;
  } else if (!gotBlock_ || number != static_cast<std::uint8_t>(expected_ - 1)) {
    abort("block out of sequence");  // a repeat of the previous block is fine
    return;
  }
  gotBlock_ = true;
  errors_ = 0;
  send(ACK);
  state_ = State::WaitBlock;
  deadline_ = now + kBlockTimeout;
}

void XModemReceiver::tick(Ms now) {
  if (state_ == State::Done || now < deadline_) return;
  switch (state_) {
    case State::WaitBlock:
      if (!gotBlock_) {
        // start sent the first NAK, so on a silent line the thirtieth goes out after 58 seconds
        // and the abort comes at 60.
        if (naks_ >= kMaxStartNaks) {
          abort("no data");
          return;
        }
        ++naks_;
        send(NAK);
        deadline_ = now + kNakInterval;
        return;
      }
      error(now);
      return;
    case State::InBlock:
      error(now);
      return;
    case State::Purge:
      send(NAK);
      state_ = State::WaitBlock;
      deadline_ = now + (gotBlock_ ? kBlockTimeout : kNakInterval);
      return;
    case State::Done:
      return;
  }
}

void XModemReceiver::lineClosed(Ms) {
  // Only once data flows: the terminal may close and reopen before it starts sending.
  if (state_ != State::Done && gotBlock_) abort("sender gone");
}

// ---- sender ----

XModemSender::XModemSender(Output out, std::string payload, Done done)
    : out_(std::move(out)), payload_(std::move(payload)), done_(std::move(done)) {
  // 200 bytes get 56 more and make two blocks. An empty payload stays empty, and the transfer is
  // then just an EOT.
  if (payload_.size() % kBlockData) payload_.append(kBlockData - payload_.size() % kBlockData, '\0');
}

void XModemSender::start(Ms now) {
  state_ = State::WaitStart;
  deadline_ = now + kStartTimeout;
}

void XModemSender::finish(bool ok, std::string_view reason) {
  state_ = State::Done;
  done_(ok, reason);
}

void XModemSender::sendCurrent(Ms now) {
  if (index_ < blockCount()) {
    // index_ counts from 0 and block numbers from 1; the cast gives the 256th block number 0.
    const auto number = static_cast<std::uint8_t>(index_ + 1);
    out_(block(number, std::string_view(payload_).substr(index_ * kBlockData, kBlockData)));
    state_ = State::WaitAck;
  } else {
    out_(std::string(1, static_cast<char>(EOT)));
    state_ = State::WaitEotAck;
  }
  deadline_ = now + kAckTimeout;
}

void XModemSender::retry(Ms now, std::string_view reason) {
  // The first send isn't counted, so the tenth failure ends it after ten sends in all.
  if (++tries_ >= kMaxTries) {
    out_(std::string(3, static_cast<char>(CAN)));
    finish(false, reason);
    return;
  }
  sendCurrent(now);
}

void XModemSender::feed(std::uint8_t b, Ms now) {
  if (state_ == State::Done) return;
  if (b == CAN) {
    finish(false, "cancelled");
    return;
  }
  switch (state_) {
    case State::WaitStart:
      // Only checksum mode: a CRC request ('C') goes unanswered until the receiver
      // falls back to NAK.
      if (b == NAK) {
        tries_ = 0;
        sendCurrent(now);
      }
      return;
    case State::WaitAck:
      if (b == ACK) {
        ++index_;
        tries_ = 0;
        sendCurrent(now);
      } else if (b == NAK) {
        retry(now, "too many errors");
      }
      return;
    case State::WaitEotAck:
      if (b == ACK) {
        finish(true, {});
      } else if (b == NAK) {
        retry(now, "end not acknowledged");
      }
      return;
    case State::Done:
      return;
  }
}

void XModemSender::lineClosed(Ms) {
  // Before the first NAK a close changes nothing: the receiver may still open the device, and
  // kStartTimeout bounds the wait.
  if (state_ == State::WaitEotAck)
    finish(true, {});
  else if (state_ == State::WaitAck)
    finish(false, "receiver gone");
}

void XModemSender::tick(Ms now) {
  if (state_ == State::Done || now < deadline_) return;
  if (state_ == State::WaitStart) {
    finish(false, "no receiver");
    return;
  }
  retry(now, "no answer");
}

}  // namespace quillet
