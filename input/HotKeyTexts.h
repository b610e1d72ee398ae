// Texts the hot keys show: the bell volume panel and the Ctrl+8 status report, plus
// the fixed message texts.  Lines are framed the terminal's way (CR, six blanks).
#pragma once
#include <cstdint>
#include <string>

namespace quillet {

inline constexpr const char* DoubleBufferingOnText = "\r      Double Buffering is ON      \r";
inline constexpr const char* DoubleBufferingOffText = "\r      Double Buffering is OFF      \r";
inline constexpr const char* LampTestOnText = "\r      lamp test is ON      \r";
inline constexpr const char* LampTestOffText = "\r      lamp test is OFF      \r";

// "BELL volume:" and a CR, then one "|" per 5 of the volume and "-" for the rest of
// the 20 marks.
std::string BellVolumeText(int volume);

// What the status report tells; times are millisecond stamps.
struct StatusFacts {
  std::string FontName;
  int CellWidth = 0, CellHeight = 0;
  bool Connected = false;
  std::int64_t ConnectTime = 0, LastRxTime = 0, LastTxTime = 0;
  std::int64_t PasteStartTime = 0, PasteEndTime = 0;
  std::string TtyName;  // terminal device name of the open port ("" when unknown)
};

// The framed text of the Ctrl+8 message box at time `now`.  Offline it holds only the
// font name and the cell size.
std::string StatusReportText(const StatusFacts& facts, std::int64_t now);

}  // namespace quillet
