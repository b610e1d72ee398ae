/*
 * Builds the framed texts for the bell volume panel and the status report from plain values,
 * without touching any state. Ages in the report are the difference between the caller's `now` and
 * a stamp, worded by FormatDuration.
 */
#include "HotKeyTexts.h"

#include <algorithm>

#include "FormatDuration.h"

namespace quillet {

namespace {

const std::string Margin = "      ";

std::string Line(const std::string& text) { return Margin + text + Margin + "\r"; }

}  // namespace

std::string BellVolumeText(int volume) {
  // A volume beyond 0..100 (a hand-edited settings file) must not ask for a negative
  // run of marks.
  const int bars = std::clamp(volume / 5, 0, 20);
  // Volume 37 gives 37 / 5 = 7 bars and 13 dashes, so the row stays 20 wide.
  return "BELL volume:\r" + std::string(static_cast<std::size_t>(bars), '|') +
         std::string(static_cast<std::size_t>(20 - bars), '-');
}

std::string StatusReportText(const StatusFacts& f, std::int64_t now) {
  std::string text = "\r" + Line(f.FontName) + "\r";
  text += Line("(" + std::to_string(f.CellWidth) + " x " + std::to_string(f.CellHeight) + ")");
  if (f.Connected) {
    text += "\r" + Line("connected for " + FormatDuration(now - f.ConnectTime));
    text += Line("last RxD was " + FormatDuration(now - f.LastRxTime) + " ago");
    text += Line("last TxD was " + FormatDuration(now - f.LastTxTime) + " ago");
    const std::int64_t d = std::max<std::int64_t>(f.PasteEndTime - f.PasteStartTime, 0);
    // Tenths are cut, not rounded: 1290 ms gives 1 and 290 / 100 = 2, shown as 1.2.
    text += "\r" + Line("last paste took " + std::to_string(d / 1000) + "." +
                        std::to_string(d % 1000 / 100) + " seconds");
    text += "\r" + Line("TTYname :  " + f.TtyName);
  }
  return text;
}

}  // namespace quillet
