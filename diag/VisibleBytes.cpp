/*
 * Maps one byte to printable text and returns its length. Both token functions pass 32 to 126
 * through and differ only in how many control codes they name: byte 9 is <TAB> in a trace but <09>
 * in a diagnostic line.
 */
#include "VisibleBytes.h"

#include <cstring>

namespace quillet {
namespace {

// No NUL is copied, so callers must use the returned length.
std::size_t Put(const char* text, char* out) {
  const std::size_t n = std::strlen(text);
  std::memcpy(out, text, n);
  return n;
}

// The high nibble comes first: 156 is 0x9C and gives <9C>.
std::size_t HexToken(std::uint8_t b, char* out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out[0] = '<';
  out[1] = kHex[b >> 4];
  out[2] = kHex[b & 0x0F];
  out[3] = '>';
  return 4;
}

}  // namespace

std::size_t TraceToken(std::uint8_t b, char* out) {
  if (b >= 32 && b <= 126) {
    out[0] = static_cast<char>(b);
    return 1;
  }
  switch (b) {
    case 7: return Put("<BEL>", out);
    case 8: return Put("<BS>", out);
    case 9: return Put("<TAB>", out);
    case 10: return Put("<LF>", out);
    case 13: return Put("<CR>", out);
    case 27: return Put("<ESC>", out);
    case 127: return Put("<DEL>", out);
    default: return HexToken(b, out);
  }
}

std::size_t DiagToken(std::uint8_t b, char* out) {
  if (b >= 32 && b <= 126) {
    out[0] = static_cast<char>(b);
    return 1;
  }
  if (b == 27) return Put("<ESC>", out);
  return HexToken(b, out);
}

}  // namespace quillet
