// How one byte is shown on the console, so that nothing a device sends can reach the
// terminal that started Quillet as a control code.
#pragma once
#include <cstddef>
#include <cstdint>

namespace quillet {

// Longest token either function writes ("<ESC>", "<DEL>", ...).
inline constexpr std::size_t kMaxByteToken = 5;

// Receive trace: 32..126 as themselves, <BEL> <BS> <TAB> <LF> <CR> <ESC> <DEL>, else <XX>.
std::size_t TraceToken(std::uint8_t b, char* out);

// "PASS:" / "FAIL:" lines: 32..126 as themselves, <ESC> for 27, else <XX>.
std::size_t DiagToken(std::uint8_t b, char* out);

}  // namespace quillet
