#include "LineEditor.h"

#include <utility>

namespace quillet {

bool LineEditor::feed(std::uint8_t c, std::string& echo) {
  switch (c) {
    case '\r':
      echo += "\r\n";
      return true;
    case '\b':
    case 0x7f:
      if (!line_.empty()) {
        line_.pop_back();
        echo += "\b \b";
      }
      return false;
    default:
      break;
  }
  // LF (the second half of a CR LF paste) and other control bytes are not part of a line.
  const bool printable = (c >= 0x20 && c < 0x7f) || c == '\t';
  if (printable && line_.size() < kMaxLength) {
    line_ += static_cast<char>(c);
    echo += static_cast<char>(c);
  }
  return false;
}

std::string LineEditor::take() { return std::exchange(line_, {}); }

}  // namespace quillet
