// The hex view: received bytes as offset, pairs and characters, nothing interpreted,
// and the terminal as it was once the view is left.
#include <gtest/gtest.h>

#include <string>

#include "CharSink.h"
#include "HexView.h"
#include "Rings.h"
#include "SerialState.h"
#include "TermTestSupport.h"
#include "Terminal.h"

namespace quillet {
namespace {

using testing::Padded;

// Checks the line format on its own, then the view inside a running terminal. The HexDrain fixture
// sends bytes through RxRing and Terminal::Drain, the path they also take with the view off, so
// the same input can be compared in both states. Start swaps the screen for an empty one and
// counts offsets from zero; Stop brings back the text, colours and cursor. The replies and the log
// are recorded to show that the view causes neither.
std::vector<std::uint8_t> B(std::string_view s) { return {s.begin(), s.end()}; }

TEST(HexViewLine, Layout) {
  struct Case {
    std::uint64_t offset;
    std::string bytes;
    const char* want;
  };
  // The offset has at least 8 hex digits and grows when it needs more, as 0x123456789 does with 9.
  // Short lines are padded so that the characters keep their column, and bytes such as ESC, CR,
  // NUL and 0xFF show as dots. The second case passes its length, 8, because the NUL would
  // otherwise end the string.
  const Case cases[] = {
      {0, "ABCDEFGHIJKLMNOP",
       "00000000  41 42 43 44 45 46 47 48  49 4A 4B 4C 4D 4E 4F 50  ABCDEFGHIJKLMNOP"},
      {16, std::string("\x1b[2J\r\n\0\xff", 8),
       "00000010  1B 5B 32 4A 0D 0A 00 FF                           .[2J...."},
      {0x123456789ull, "~", "123456789  7E                                                ~"},
  };
  for (const Case& c : cases) EXPECT_EQ(HexView::FormatLine(c.offset, B(c.bytes)), c.want) << c.want;
}

// Reports logging as on all the time, so whatever the terminal passes on for logging ends up in
// the string.
class LogRecorder : public CharSink {
 public:
  bool LoggingOn() const override { return true; }
  void LogChar(std::uint8_t ch) override { logged += static_cast<char>(ch); }
  std::string logged;
};

class HexDrain : public ::testing::Test {
 protected:
  void SetUp() override {
    RxDiscard();
    DisplayPaused = false;
    term.Text.SetLogSink(&log);
  }
  void TearDown() override { RxDiscard(); }
  void Receive(std::string_view s) {
    RxPut(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
    term.Drain(NowMs());
  }
  testing::RecordingReplies replies;
  Terminal term{&replies};
  LogRecorder log;
};

TEST_F(HexDrain, ShowsBytesInsteadOfInterpretingThemAndRestoresTheScreen) {
  Receive("\x1b[1;33mbefore\x1b[0m\r\nsecond");
  const std::string row1 = term.Text.ScreenLine(1), row2 = term.Text.ScreenLine(2);
  const CellCode colour = term.Text.CodeAt(1, 1);
  const std::string logged = log.logged;
  term.Hex.Start();
  EXPECT_EQ(term.Text.ScreenLine(1), Padded(""));
  // Arms the watch, so that the "XMODEM RECEIVE" line below would raise a start request if the
  // bytes were interpreted.
  term.XModemArmMs = 250;
  Receive("\x05\x1b[6n\x1b[2JXMODEM RECEIVE\r\n");  // 27 bytes
  EXPECT_EQ(term.Text.ScreenLine(1), Padded("00000000  05 1B 5B 36 6E 1B 5B 32  4A 58 4D 4F 44 45 4D 20  ..[6n.[2JXMODEM "));
  EXPECT_EQ(term.Text.ScreenLine(2), Padded("00000010  52 45 43 45 49 56 45 0D  0A                       RECEIVE.."));
  EXPECT_TRUE(replies.replies.empty()) << "no ACK, no cursor report";
  EXPECT_FALSE(term.XModemStartRequest);
  EXPECT_EQ(log.logged, logged) << "nothing logged";
  // Row 2 holds 9 bytes so far; these 7 make it 16. The open line is redrawn in place, and the
  // cursor moves on to row 3.
  Receive("0123456");  // completes the second line
  EXPECT_EQ(term.Text.ScreenLine(2), Padded("00000010  52 45 43 45 49 56 45 0D  0A 30 31 32 33 34 35 36  RECEIVE..0123456"));
  EXPECT_EQ(term.Text.CursorRow, 3);
  // Each call fills one line of 16 bytes, so 40 of them scroll the 24 rows.
  for (int i = 0; i < 40; ++i) Receive("................");
  EXPECT_EQ(term.Text.Scrollback.Added(), 0) << "hex lines do not go to the scrollback";
  term.Hex.Stop();
  EXPECT_EQ(term.Text.ScreenLine(1), row1);
  EXPECT_EQ(term.Text.ScreenLine(2), row2);
  EXPECT_EQ(term.Text.CodeAt(1, 1), colour);
  EXPECT_EQ(term.Text.CursorRow, 2);
  EXPECT_EQ(term.Text.CursorCol, 7);
  Receive(" after\r\n");
  EXPECT_EQ(term.Text.ScreenLine(2), Padded("second after"));
  EXPECT_EQ(log.logged, logged + " after\r\n");
}

// The ten digits received earlier do not count, and a second Start begins at zero again instead of
// going on from 3.
TEST_F(HexDrain, OffsetCountsFromWhenItWasTurnedOn) {
  Receive("0123456789");
  term.Hex.Start();
  Receive("xyz");
  EXPECT_EQ(term.Text.ScreenLine(1).substr(0, 19), "00000000  78 79 7A ");
  term.Hex.Stop();
  term.Hex.Start();
  Receive("q");
  EXPECT_EQ(term.Text.ScreenLine(1).substr(0, 13), "00000000  71 ");
  term.TerminalReset(false);
  EXPECT_FALSE(term.Hex.On()) << "a full reset leaves the hex view";
}

}  // namespace
}  // namespace quillet
