// Control-string entry (Alt+7): text with /d, /dd or /ddd decimal byte codes.
#pragma once
#include <string>

namespace quillet {

inline constexpr const char* ControlStringCaption = "Control String Input";
inline constexpr const char* ControlStringPrompt =
    "Enter control codes in Decimal as  /d,  /dd,  or  /ddd.  //  translates to  /\r ";
// Notice raised for a "/" without a digit after it.
inline constexpr int MissingDigitNotice = 16;

// Converts the entered text into bytes: "//" gives one "/", a "/" with 1 to 3 digits
// gives that number modulo 256 (further digits stay plain text), anything else is
// taken as it is.  A "/" followed by no digit makes the whole entry void: false, with
// `bytes` empty.
bool ControlStringToBytes(const std::string& text, std::string& bytes);

}  // namespace quillet
