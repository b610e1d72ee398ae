/*
 * Formats numbers as short status-line strings; nothing is kept between calls, so each result
 * depends on its arguments alone. Ages and hex pairs are built digit by digit, while the
 * percentage and paste count go through snprintf.
 */
#include "StatusText.h"

#include <algorithm>
#include <cstdio>
#include <sys/ioctl.h>

namespace quillet {

// These run every tick: digits are placed by hand rather than through printf.
namespace {
char Digit(std::int64_t v) { return static_cast<char>('0' + v % 10); }
char Hex(int v) { return "0123456789ABCDEF"[v & 0xF]; }

// printf's "%.2d": at least two digits.
void AppendTwoDigits(std::string& s, int v) {
  if (v >= 0 && v < 100) {
    s += Digit(v / 10);
    s += Digit(v);
    return;
  }
  char b[16];
  std::snprintf(b, sizeof b, "%.2d", v);
  s += b;
}
}  // namespace

// Every range gives five characters, and digits are cut, not rounded: 1234 ms gives "01.2s"; 61000
// ms splits into 1 minute and a rest of 1000, so "01:01".
std::string AgeText(std::int64_t t) {
  if (t < 60000) {
    // A negative age could make Digit return characters below '0'.
    t = std::max<std::int64_t>(t, 0);
    return std::string{Digit(t / 10000), Digit(t / 1000), '.', Digit(t / 100), 's'};
  }
  if (t < 3600000) {
    const std::int64_t minutes = t / 60000, rest = t % 60000;
    return std::string{Digit(minutes / 10), Digit(minutes), ':', Digit(rest / 10000), Digit(rest / 1000)};
  }
  return " >1h ";
}

std::string CursorStatusText(int lastShownChar, int row, int col, int lastKeyCode) {
  std::string text;
  text.reserve(32);
  text += Hex(lastShownChar >> 4);
  text += Hex(lastShownChar);
  text += " row=";
  AppendTwoDigits(text, row);
  text += " col=";
  AppendTwoDigits(text, col);
  text += " key=";
  // Only the low byte counts, so -1 matches as well as 255.
  if ((lastKeyCode & 0xFF) == 0xFF) {
    text += "\\n";
  } else {
    text += Hex(lastKeyCode >> 4);
    text += Hex(lastKeyCode);
  }
  return text;
}

std::string UsageText(int percent) {
  char s[16];
  std::snprintf(s, sizeof s, "%.2d%%", std::clamp(percent, 0, 99));
  return s;
}

std::string PasteLeftText(bool pasting, std::int64_t remaining) {
  if (!pasting) return "000000";
  char s[16];
  // Clamped before the cast, so a large 64-bit count cannot wrap and six digits suffice.
  std::snprintf(s, sizeof s, "[%.6d]", static_cast<int>(std::clamp<std::int64_t>(remaining, 0, 999999)));
  return s;
}

std::string ModemLinesText(int bits) { return ModemLinesText(bits, TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR); }

std::string ModemLinesText(int bits, int known) {
  struct Line {
    int bit;
    const char *on, *off;
  };
  static constexpr Line Lines[] = {{TIOCM_DTR, "DTR", "dtr"}, {TIOCM_RTS, "RTS", "rts"},
                                   {TIOCM_CTS, "CTS", "cts"}, {TIOCM_DSR, "DSR", "dsr"}};
  std::string s;
  for (const Line& l : Lines) {
    if (!s.empty()) s += ' ';
    // known is tested first: a line outside it shows "---" even if its bit is set.
    s += !(known & l.bit) ? "---" : (bits & l.bit) ? l.on : l.off;
  }
  return s;
}

}  // namespace quillet
