// XModem as the board does it: 128-byte blocks with an 8-bit arithmetic checksum.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Activity.h"

namespace quillet {

namespace xmodem {
inline constexpr std::uint8_t SOH = 1, EOT = 4, ACK = 6, NAK = 21, CAN = 24;
inline constexpr std::size_t kBlockData = 128;
std::uint8_t checksum(std::string_view data);
// SOH n 255-n data sum; data must hold kBlockData bytes.
std::string block(std::uint8_t number, std::string_view data);
}  // namespace xmodem

// The board receives a file.  NAKs until the first block comes, ACKs good blocks,
// NAKs bad ones, and answers a CAN with ACK (the terminal cancels an announced
// reception that way before it starts its own).
class XModemReceiver : public Activity {
 public:
  // data on success (padding included), nullopt with a reason otherwise.
  using Done = std::function<void(std::optional<std::string> data, std::string_view reason)>;

  static constexpr Ms kNakInterval = 2000;  // while waiting for the first block
  static constexpr int kMaxStartNaks = 30;
  static constexpr Ms kByteTimeout = 1000;  // inside a block, and silence before a NAK
  static constexpr Ms kBlockTimeout = 10000;
  static constexpr int kMaxErrors = 10;

  XModemReceiver(Output out, Done done) : out_(std::move(out)), done_(std::move(done)) {}

  void start(Ms now) override;
  void feed(std::uint8_t b, Ms now) override;
  void tick(Ms now) override;
  Ms deadline() const override { return state_ == State::Done ? kNever : deadline_; }
  bool finished() const override { return state_ == State::Done; }
  void lineClosed(Ms now) override;

 private:
  enum class State { WaitBlock, InBlock, Purge, Done };

  void send(std::uint8_t b) { out_(std::string_view(reinterpret_cast<const char*>(&b), 1)); }
  void checkBlock(Ms now);
  void error(Ms now);  // purge, then NAK
  void finish(std::optional<std::string> data, std::string_view reason);
  void abort(std::string_view reason);

  Output out_;
  Done done_;
  State state_ = State::WaitBlock;
  std::string data_;
  std::string block_;
  std::uint8_t expected_ = 1;
  bool gotBlock_ = false;
  int naks_ = 0;
  int errors_ = 0;
  Ms deadline_ = 0;
};

// The board sends a file: waits for the receiver's NAK, sends the blocks with up to
// ten tries each, then EOT.
class XModemSender : public Activity {
 public:
  using Done = std::function<void(bool ok, std::string_view reason)>;

  static constexpr Ms kStartTimeout = 10000;
  static constexpr Ms kAckTimeout = 5000;
  static constexpr int kMaxTries = 10;

  // The payload is padded with NUL to whole blocks.
  XModemSender(Output out, std::string payload, Done done);

  void start(Ms now) override;
  void feed(std::uint8_t b, Ms now) override;
  void tick(Ms now) override;
  Ms deadline() const override { return state_ == State::Done ? kNever : deadline_; }
  bool finished() const override { return state_ == State::Done; }
  // A receiver that leaves after the last block has all the data: a pty discards
  // its final ACK when it resets the line on exit.
  void lineClosed(Ms now) override;

  std::size_t blockCount() const { return payload_.size() / xmodem::kBlockData; }

 private:
  enum class State { WaitStart, WaitAck, WaitEotAck, Done };

  void sendCurrent(Ms now);  // the current block, or EOT after the last one
  void retry(Ms now, std::string_view reason);
  void finish(bool ok, std::string_view reason);

  Output out_;
  std::string payload_;
  Done done_;
  State state_ = State::WaitStart;
  std::size_t index_ = 0;  // current block
  int tries_ = 0;
  Ms deadline_ = 0;
};

}  // namespace quillet
