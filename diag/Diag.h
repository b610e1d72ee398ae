// Diagnostic choices of the popup menu and the console lines they produce.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quillet {

// 0 off, 1 received data traced to the console, 2 VT and graphics codes on the console.
inline std::atomic<int> DiagMode{0};

// Writes one line "<prefix><bytes>\n" to standard output as plain data.  Bytes outside
// 32..126 are shown as <XX> (<ESC> for 27) so that the device cannot drive the terminal
// that started Quillet.  Used for "PASS: <ESC>" / "FAIL: <DLE>" lines.
void WriteDiagLine(std::string_view prefix, std::span<const std::uint8_t> bytes);

// The same line as text: copies what fits into out[0..cap) and returns the full length.
std::size_t FormatDiagLine(std::string_view prefix, std::span<const std::uint8_t> bytes,
                           char* out, std::size_t cap);

}  // namespace quillet
