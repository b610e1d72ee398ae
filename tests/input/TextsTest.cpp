// Pure helpers: control-string conversion, FormatDuration, the volume panel and the
// status report texts.
#include <gtest/gtest.h>

#include "ControlString.h"
#include "FakeContexts.h"
#include "FormatDuration.h"
#include "HotKeyTexts.h"

namespace quillet {
namespace {

using testing::Show;

// When `ok` is false, `bytes` is empty, because a failed conversion must not hand back the part it
// had already converted.
struct ControlCase {
  std::string text;
  bool ok;
  std::string bytes;
};

TEST(ControlStringToBytes, Table) {
  // A slash takes up to three digits and the value is reduced modulo 256, so 256 gives 0 and 300
  // gives 44, a comma. Slashes pair up from the left: "///65" is a literal slash followed by code
  // 65, while "///" leaves a lone slash at the end and fails.
  const ControlCase cases[] = {
      {"", true, ""},
      {"AT", true, "AT"},
      {"AT/13/10", true, "AT\r\n"},
      {"1//2", true, "1/2"},
      {"//", true, "/"},
      {"///65", true, "/A"},
      {"/0065", true, std::string("\x06") + "5"},
      {"/1234", true, std::string("\x7B") + "4"},
      {"/256", true, std::string(1, '\0')},
      {"/300", true, ","},
      {"/999", true, std::string(1, static_cast<char>(999 % 256))},
      {"/0", true, std::string(1, '\0')},
      {"/7x", true, "\ax"},
      {"/27[A", true, "\x1b[A"},
      {"a/1b/22c/333", true, std::string("a\x01") + "b\x16" + "c" + std::string(1, static_cast<char>(333 % 256))},
      {"/", false, ""},
      {"abc/", false, ""},
      {"/x", false, ""},
      {"AT/13/", false, ""},
      {"/ 5", false, ""},
      {"///", false, ""},
  };
  for (const ControlCase& c : cases) {
    // Filled beforehand to show that the output is replaced in every case, also for empty text and
    // on failure.
    std::string bytes = "stale";
    EXPECT_EQ(ControlStringToBytes(c.text, bytes), c.ok) << c.text;
    EXPECT_EQ(Show(bytes), Show(c.bytes)) << c.text;
  }
}

TEST(FormatDuration, Table) {
  // Values are cut off, never rounded up, so 1999 is still 1 second and 59999 is 59 seconds. The
  // form changes at one second, one minute, one hour and one day. In the last row the braces make
  // the product 64-bit, since 86400000 * 400 would overflow a 32-bit int.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0 ms"},
      {1, "1 ms"},
      {999, "999 ms"},
      {1000, "1 second"},
      {1999, "1 second"},
      {2000, "2 seconds"},
      {59999, "59 seconds"},
      {60000, "1m 00s"},
      {61000, "1m 01s"},
      {3599999, "59m 59s"},
      {3600000, "1h 00m 00s"},
      {3661000, "1h 01m 01s"},
      {86399999, "23h 59m 59s"},
      {86400000, "1 day, 00h 00m 00s"},
      {86400000 + 3723000, "1 day, 01h 02m 03s"},
      {172800000, "2 days, 00h 00m 00s"},
      {172799999, "1 day, 23h 59m 59s"},
      {std::int64_t{86400000} * 400 + 5000, "400 days, 00h 00m 05s"},
  };
  for (const auto& [ms, text] : cases) EXPECT_EQ(FormatDuration(ms), text) << ms;
}

TEST(BellVolumeText, TwentyMarks) {
  // Each bar stands for five units, rounded down, so 4 shows none. 255 / 5 would be 51 bars, but
  // the count stops at twenty.
  const std::pair<int, const char*> cases[] = {
      {0, "BELL volume:\r--------------------"},
      {4, "BELL volume:\r--------------------"},
      {5, "BELL volume:\r|-------------------"},
      {50, "BELL volume:\r||||||||||----------"},
      {100, "BELL volume:\r||||||||||||||||||||"},
      {255, "BELL volume:\r||||||||||||||||||||"},
  };
  for (const auto& [volume, text] : cases) EXPECT_EQ(BellVolumeText(volume), text) << volume;
}

TEST(StatusReportText, OfflineShowsFontAndCellOnly) {
  StatusFacts f;
  f.FontName = "DejaVu Sans Mono";
  f.CellWidth = 10;
  f.CellHeight = 19;
  // Set although the report is offline, to show that the device line is left out even when a name
  // is known.
  f.TtyName = "/dev/ttyUSB0";
  EXPECT_EQ(StatusReportText(f, 123456),
            "\r      DejaVu Sans Mono      \r\r      (10 x 19)      \r");
}

TEST(StatusReportText, OnlineAddsTimesPasteAndDevice) {
  StatusFacts f;
  f.FontName = "Monospace";
  f.CellWidth = 8;
  f.CellHeight = 16;
  f.Connected = true;
  const std::int64_t now = 100000000;
  // 3723000 ms is 3600000 + 120000 + 3000, which is 1h 02m 03s.
  f.ConnectTime = now - 3723000;
  f.LastRxTime = now - 250;
  f.LastTxTime = now - 61000;
  // The paste time is the difference of the two stamps and does not involve `now`: 12345 ms is cut
  // to 12.3 seconds.
  f.PasteStartTime = 5000;
  f.PasteEndTime = 5000 + 12345;
  f.TtyName = "/dev/ttyUSB0";
  EXPECT_EQ(StatusReportText(f, now),
            "\r      Monospace      \r\r"
            "      (8 x 16)      \r"
            "\r      connected for 1h 02m 03s      \r"
            "      last RxD was 250 ms ago      \r"
            "      last TxD was 1m 01s ago      \r"
            "\r      last paste took 12.3 seconds      \r"
            "\r      TTYname :  /dev/ttyUSB0      \r");
}

TEST(StatusReportText, PasteLineBeforeAnyPasteAndWithBackwardStamps) {
  StatusFacts f;
  f.Connected = true;
  // The first pair is the state before any paste. In the second the end lies before the start,
  // which must show 0.0 and not a negative time.
  for (const auto& [start, end] : {std::pair<std::int64_t, std::int64_t>{0, 0}, {9000, 2000}}) {
    f.PasteStartTime = start;
    f.PasteEndTime = end;
    const std::string text = StatusReportText(f, 0);
    EXPECT_NE(text.find("\r      last paste took 0.0 seconds      \r"), std::string::npos) << text;
  }
  f.PasteStartTime = 0;
  // 999 ms must show as 0.9: tenths are cut off, so 1.0 appears only from 1000 ms on.
  f.PasteEndTime = 999;
  EXPECT_NE(StatusReportText(f, 0).find("took 0.9 seconds"), std::string::npos);
  f.PasteEndTime = 1000;
  EXPECT_NE(StatusReportText(f, 0).find("took 1.0 seconds"), std::string::npos);
  f.TtyName.clear();
  // With no name the line still appears, and its spacing on both sides of the name runs together
  // into eight spaces.
  EXPECT_NE(StatusReportText(f, 0).find("\r      TTYname :        \r"), std::string::npos);
}

}  // namespace
}  // namespace quillet
