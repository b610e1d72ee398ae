/*
 * Collects escape sequences byte by byte in buffer_ and returns each one whole, while bytes
 * outside a sequence pass straight through. feed() answers Kind::None as long as a sequence is
 * unfinished.
 */
#include "KeyParser.h"

#include <utility>

namespace quillet {
namespace {
constexpr std::uint8_t kEsc = 27;
}

void KeyParser::reset() {
  state_ = State::Idle;
  buffer_.clear();
  mouseBytesLeft_ = 0;
}

KeyParser::Result KeyParser::finish() {
  Result r{Kind::Sequence, 0, std::exchange(buffer_, {})};
  state_ = State::Idle;
  return r;
}

KeyParser::Result KeyParser::feed(std::uint8_t c) {
  switch (state_) {
    case State::Idle:
      if (c != kEsc) return {Kind::Byte, c, {}};
      buffer_.assign(1, static_cast<char>(kEsc));
      state_ = State::Escape;
      return {};

    case State::Escape:
      // The buffer still holds one ESC, so ESC ESC [ A comes out as ESC [ A.
      if (c == kEsc) return {};  // a lone Escape key followed by another sequence
      if (c < 0x20) {            // a lone Escape key: the control byte still counts
        reset();
        return {Kind::Byte, c, {}};
      }
      buffer_ += static_cast<char>(c);
      if (c == '[') {
        state_ = State::Csi;
        return {};
      }
      if (c == 'O') {
        state_ = State::Ss3;
        return {};
      }
      return finish();

    case State::Csi:
      if (c < 0x20) {
        reset();
        // The partial sequence is lost, but a Ctrl-C in the middle of it still gets through.
        return {Kind::Byte, c, {}};
      }
      buffer_ += static_cast<char>(c);
      if (c >= 0x40 && c <= 0x7e) {
        // ESC [ M without parameters is the classic mouse report: three raw bytes follow.
        if (buffer_ == "\x1b[M") {
          state_ = State::MouseBytes;
          mouseBytesLeft_ = 3;
          return {};
        }
        return finish();
      }
      // After a reset the rest of an overlong sequence arrives as plain bytes.
      if (c >= 0x7f || buffer_.size() > kMaxSequence) reset();
      return {};

    case State::MouseBytes:
      // These bytes are counted, not examined, so control values are accepted as data.
      buffer_ += static_cast<char>(c);
      if (--mouseBytesLeft_ == 0) return finish();
      return {};

    case State::Ss3:
      buffer_ += static_cast<char>(c);
      return finish();
  }
  return {};
}

}  // namespace quillet
