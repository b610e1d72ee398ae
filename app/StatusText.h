// Texts of the status line, as pure functions so that they can be checked alone.
#pragma once
#include <cstdint>
#include <string>

namespace quillet {

// Age of the last received or sent byte: "01.2s", "01:01" or " >1h ".
std::string AgeText(std::int64_t ms);
// "%.2x row=%.2d col=%.2d key=%.2x" in upper case; key 255 shows as key=\n.
std::string CursorStatusText(int lastShownChar, int row, int col, int lastKeyCode);
// Receive-ring usage "07%" (capped at 99).
std::string UsageText(int percent);
// Paste bytes left: "[000123]" while pasting, "000000" otherwise.
std::string PasteLeftText(bool pasting, std::int64_t remaining);
// Modem lines "DTR rts cts DSR" from the TIOCMGET bits; a line not in known shows "---".
std::string ModemLinesText(int bits);
std::string ModemLinesText(int bits, int known);

}  // namespace quillet
