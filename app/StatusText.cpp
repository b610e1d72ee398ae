#include "StatusText.h"

#include <algorithm>
#include <cstdio>
#include <sys/ioctl.h>

namespace quillet {

std::string AgeText(std::int64_t t) {
  char s[32];
  if (t < 60000) {
    std::snprintf(s, sizeof s, "%.5d", static_cast<int>(std::max<std::int64_t>(t, 0)));
    return std::string{s[0], s[1], '.', s[2], 's'};
  }
  if (t < 3600000) {
    std::snprintf(s, sizeof s, "%.2d%.5d", static_cast<int>(t / 60000), static_cast<int>(t % 60000));
    return std::string{s[0], s[1], ':', s[2], s[3]};
  }
  return " >1h ";
}

std::string CursorStatusText(int lastShownChar, int row, int col, int lastKeyCode) {
  char s[64];
  std::snprintf(s, sizeof s, "%.2X row=%.2d col=%.2d key=%.2X", lastShownChar & 0xFF, row, col,
                lastKeyCode & 0xFF);
  std::string text = s;
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "FF") == 0) text.replace(text.size() - 2, 2, "\\n");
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
    s += !(known & l.bit) ? "---" : (bits & l.bit) ? l.on : l.off;
  }
  return s;
}

}  // namespace quillet
