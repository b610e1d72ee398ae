/*
 * Copies typed text to bytes in one left-to-right scan, replacing slash escapes on the way.
 */
#include "ControlString.h"

namespace quillet {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ControlStringToBytes(const std::string& text, std::string& bytes) {
  bytes.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '/') {
      bytes += text[i++];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '/') {
      bytes += '/';
      i += 2;
      continue;
    }
    // At most three digits are taken: "/1234" gives byte 123 and then a plain "4", and "/300"
    // gives 300 % 256 = 44.
    std::size_t j = i + 1;
    int value = 0;
    while (j < text.size() && j < i + 4 && IsDigit(text[j])) value = value * 10 + (text[j++] - '0');
    if (j == i + 1) {
      // Bytes converted before the bad slash are dropped too.
      bytes.clear();
      return false;
    }
    bytes += static_cast<char>(value % 256);
    i = j;
  }
  return true;
}

}  // namespace quillet
