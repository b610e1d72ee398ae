// Separates the terminal's escape sequences (cursor and function keys, mouse reports)
// from the plain bytes that the command line gets.
#pragma once
#include <cstdint>
#include <string>

namespace quillet {

class KeyParser {
 public:
  enum class Kind { None, Byte, Sequence };
  struct Result {
    Kind kind = Kind::None;
    std::uint8_t byte = 0;  // for Kind::Byte
    std::string sequence;   // for Kind::Sequence, ESC included
  };

  Result feed(std::uint8_t c);
  void reset();

 private:
  enum class State { Idle, Escape, Csi, MouseBytes, Ss3 };
  static constexpr std::size_t kMaxSequence = 32;

  Result finish();

  State state_ = State::Idle;
  std::string buffer_;
  int mouseBytesLeft_ = 0;
};

}  // namespace quillet
