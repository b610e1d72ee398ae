// Cleaning of text before it goes to the device (paste and XModem LOAD).
#pragma once
#include <string>

namespace quillet {

// In place: 7-bit bytes, CR as the only line end, blanks before line ends and at the
// end removed, control bytes other than TAB and CR (and SUB when keepSub) removed, a
// final CR unless the text ends in CR or SUB, and with pad NULs up to a multiple of 128.
// An empty result stays empty.  Runs in one pass over the text.
void PrepareText(std::string& text, bool keepSub, bool pad);

}  // namespace quillet
