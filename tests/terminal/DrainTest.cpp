// The main tick's drain of RxRing (ENQ, the XModem watch, pause and transfer
// flags, the time limit) and the terminal reset.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Clock.h"
#include "Rings.h"
#include "SerialState.h"
#include "TermTestSupport.h"
#include "Terminal.h"

namespace quillet {
namespace {

using testing::Padded;

// Puts bytes into the global RxRing, calls Terminal::Drain with a tick start time, then checks
// what reached the screen, the replies and the transfer flags. The ring, the pause flag and the
// clock outlive a single test, so the fixture resets the first two before each test, and empties
// the ring and drops any test clock afterwards. The Reset fixture builds on this one: it puts a
// terminal into a state far from the defaults, leaves bytes waiting in both directions, and checks
// which parts each kind of TerminalReset clears.
class Drain : public ::testing::Test {
 protected:
  void SetUp() override {
    RxDiscard();
    DisplayPaused = false;
  }
  void TearDown() override {
    RxDiscard();
    SetClockForTesting(nullptr);
  }
  static void Put(std::string_view s) {
    RxPut(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
  }
  // Takes the bytes out of the ring while reading them, so a second call returns an empty string.
  static std::string Pending() {
    std::string s;
    std::uint8_t b;
    while (RxGet(b, 0)) s += static_cast<char>(b);
    return s;
  }
  testing::RecordingReplies replies;
  Terminal term{&replies};
};

TEST_F(Drain, EnqIsAnsweredAndGoesNoFurther) {
  // The literal is split because a hex escape takes every hex digit that follows: "\x05b" would be
  // one escape, not ENQ and 'b'.
  Put("a\x05" "b");
  term.Drain(NowMs());
  ASSERT_EQ(replies.replies.size(), 1u);
  EXPECT_EQ(replies.replies[0], "\x06");
  EXPECT_EQ(term.Text.ScreenLine(1), Padded("ab"));
  EXPECT_EQ(term.Text.CursorCol, 3);
  EXPECT_EQ(term.Text.LastShownChar, 'b');
  EXPECT_TRUE(RxRing.Empty());
}

// The ENQ sits between "ESC [" and "2J". It is answered, yet the collector must still see ESC [ 2
// J, which erases "xy" and ends the sequence.
TEST_F(Drain, EnqInsideASequenceLeavesItWhole) {
  Put("xy\x1b[\x05" "2J");
  term.Drain(NowMs());
  EXPECT_EQ(replies.replies.size(), 1u);
  EXPECT_EQ(term.Text.ScreenLine(1), Padded(""));
  EXPECT_FALSE(term.Escape.InEscape());
}

// The start line is cut after "XMODEM REC", so the match works only if XModemWatchText survives
// from one drain to the next.
TEST_F(Drain, XModemWatchAcrossTwoDrains) {
  term.XModemArmMs = 250;
  Put("XMODEM REC");
  term.Drain(NowMs());
  EXPECT_FALSE(term.XModemLoadActive);
  EXPECT_EQ(term.XModemWatchText, "XMODEM REC");
  Put("EIVE\r\nfirst block");
  term.Drain(NowMs());
  EXPECT_TRUE(term.XModemLoadActive);
  EXPECT_FALSE(term.XModemSaveActive);
  EXPECT_TRUE(term.XModemStartRequest);
  EXPECT_EQ(term.XModemWatchText, "");
  // The drain stopped right after the LF: the rest is the transfer's.
  EXPECT_EQ(term.Text.ScreenLine(1), Padded("XMODEM RECEIVE"));
  EXPECT_EQ(term.Text.CursorRow, 2);
  // While the transfer runs nothing is drained.
  term.Drain(NowMs());
  EXPECT_EQ(Pending(), "first block");
}

// The watch also holds the "[2J[H" left from the sequences ahead of the words, so a start line
// must be found without standing first in the watched text.
TEST_F(Drain, XModemSendRaisesSave) {
  term.XModemArmMs = 250;
  Put("\x1b[2J\x1b[HXMODEM SEND\r\n");
  term.Drain(NowMs());
  EXPECT_TRUE(term.XModemSaveActive);
  EXPECT_FALSE(term.XModemLoadActive);
  EXPECT_TRUE(term.XModemStartRequest);
}

TEST_F(Drain, NoWatchWhileNotArmed) {
  Put("XMODEM SEND\r\nmore");
  term.Drain(NowMs());
  EXPECT_FALSE(term.XModemSaveActive);
  EXPECT_FALSE(term.XModemStartRequest);
  EXPECT_EQ(term.XModemWatchText, "");
  // With no start line recognised the drain does not stop at the LF, so "more" reaches row 2.
  EXPECT_EQ(term.Text.ScreenLine(2), Padded("more"));
}

TEST_F(Drain, WatchKeepsTheLast31PrintableCrLf) {
  term.XModemArmMs = 100;
  Put("0123456789\x1b[1m\x05\x07\x80" "abcdefghij\tABCDEFGHIJ\r\nKLM");
  term.Drain(NowMs());
  const std::string watched = "0123456789[1mabcdefghijABCDEFGHIJ\r\nKLM";  // ESC, ENQ, BEL, 0x80, TAB dropped
  // The watched text is 38 characters long, so the first 7 fall out and the kept part begins at
  // "789[1m".
  EXPECT_EQ(term.XModemWatchText, watched.substr(watched.size() - 31));
  EXPECT_FALSE(term.XModemStartRequest);
}

TEST_F(Drain, UnwatchedBytesDoNotBreakAStartLine) {
  term.XModemArmMs = 100;
  Put("XMODEM SEND\r\x07\n");  // the BEL is not watched, so the line still matches
  term.Drain(NowMs());
  EXPECT_TRUE(term.XModemSaveActive);
}

// Skipped bytes stay in the ring: the same "held" appears once both flags are down.
TEST_F(Drain, SkippedWhilePausedOrTransferring) {
  Put("held");
  DisplayPaused = true;
  term.Drain(NowMs());
  EXPECT_EQ(term.Text.ScreenLine(1), Padded(""));
  DisplayPaused = false;
  term.XModemSaveActive = true;
  term.Drain(NowMs());
  EXPECT_EQ(term.Text.ScreenLine(1), Padded(""));
  term.XModemSaveActive = false;
  term.Drain(NowMs());
  EXPECT_EQ(term.Text.ScreenLine(1), Padded("held"));
}

Stamp Frozen() { return 1000; }

// With the clock fixed at 1000 the argument alone sets the elapsed time: 970 gives 30 ms, which is
// too late, and 971 gives 29 ms, which still drains.
TEST_F(Drain, TimeLimitCountsFromTheTickStart) {
  SetClockForTesting(Frozen);
  Put("late");
  term.Drain(1000 - 30);  // 30 ms already gone: nothing is drained
  EXPECT_EQ(term.Text.ScreenLine(1), Padded(""));
  term.Drain(1000 - 29);
  EXPECT_EQ(term.Text.ScreenLine(1), Padded("late"));
}

TEST_F(Drain, WrapsAroundTheRingEnd) {
  // Equal indexes mean an empty ring. From here the first 7 bytes, the colour sequence and "wr",
  // lie before the end of the ring and the other 17 after it, so one word is split by the wrap.
  RxRing.read.store(RxRingSize - 7);
  RxRing.write.store(RxRingSize - 7);
  Put("\x1b[31mwrapped around\x1b[0m!");
  term.Drain(NowMs());
  EXPECT_EQ(term.Text.ScreenLine(1), Padded("wrapped around!"));
  EXPECT_TRUE(RxRing.Empty());
  EXPECT_EQ(term.Text.CurrentForeground, 7);
}

// The batched drain acts exactly like FeedByte over every byte (with ENQ taken out).
// The clock stands still, so a slow machine cannot end a drain at its time limit.
TEST_F(Drain, DrainEqualsBytewiseFeed) {
  SetClockForTesting(Frozen);
  std::mt19937 rng(99);
  std::string stream;
  const char* pieces[] = {"\x1b[", "\x1b[1;31m", "\x1b[2J", "\x1b[5;20r", "\x1b[H", "\x1b" "D", "\x1b" "M", "\r\n", "\t",
                          "\x10LINE 1,2,30,40\r\n", "\x10PLOT 5,5\r", "\x10XYZ\r\n", "\x1b[4h", "\x1b[4l", "\x1b[3P",
                          "\x1b[2L", "\x07", "\x08", "\xb0\xdb", "hello world ", "\x1b" "7", "\x1b" "8", "\x1b[?25l"};
  // About a third of the steps add one random byte, which may cut a sequence or command short; the
  // others add a whole piece.
  for (int i = 0; i < 20000; ++i) {
    if (rng() % 3 == 0) {
      stream += static_cast<char>(rng() % 256);
    } else {
      stream += pieces[rng() % std::size(pieces)];
    }
  }
  Terminal bytewise(nullptr);
  for (std::size_t at = 0; at < stream.size();) {
    // Batches of 1 to 9000 bytes end anywhere, so sequences and graphics commands are also split
    // between drains.
    const std::size_t n = std::min<std::size_t>(stream.size() - at, 1 + rng() % 9000);
    Put(std::string_view(stream).substr(at, n));
    term.Drain(Frozen());
    // One drain must take the whole batch; leftovers would pile up in the ring under the next Put.
    ASSERT_TRUE(RxRing.Empty());
    at += n;
  }
  for (const char c : stream)
    if (c != '\x05') bytewise.FeedByte(static_cast<std::uint8_t>(c));
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(term.Text.ScreenLine(r), bytewise.Text.ScreenLine(r));
  EXPECT_EQ(term.Text.CursorCol, bytewise.Text.CursorCol);
  EXPECT_EQ(term.Text.CursorRow, bytewise.Text.CursorRow);
  // Equal text is not enough: PaintAt selects the glyph of a cell, so this also catches
  // differences in how the cells are painted.
  for (int r = 1; r <= 24; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(term.Text.PaintAt(r, c), bytewise.Text.PaintAt(r, c));
  EXPECT_EQ(term.Graphics.PenPos(), bytewise.Graphics.PenPos());
}

// Both hooks append to one string, so a single comparison checks that each was called once and in
// which order.
class RecordingHooks : public ResetHooks {
 public:
  void StopLogging() override { calls += "log "; }
  void CancelPaste() override { calls += "paste "; }
  std::string calls;
};

class Reset : public Drain {
 protected:
  void SetUp() override {
    // Runs first because it empties the ring, which must hold nothing but "queued" when the test
    // starts.
    Drain::SetUp();
    term.SetResetHooks(&hooks);
    const testing::TestCell cell = testing::TestFont();
    term.SetCell(cell.font, cell.width, cell.height);
    term.Text.DefaultForeground = 3;
    testing::FeedEach(term, "\x1b[1;4;2;7;32;45m\x1b[4h\x1b[5;20r\x1b[?25l\x1b[?1000h\x1b[?1006h");
    // Leaves something for each check: a cursor saved on row 7, a green pen of width 3, a line
    // through pixel 10,10, and a sequence broken off after "ESC [ 12". FeedEach hands the bytes to
    // the terminal directly, so the ring is not involved.
    testing::FeedEach(term, "\x1b[7;7Hsome text\x1b" "7\x10INK 0,255,0,3\r\x10LINE 0,0,50,50\r\x1b[12");
    Put("queued");
    TxPut(std::string_view("out"));
    // Cleared last, so that a true value seen in a test can only come from the reset.
    term.Text.CursorMoved = false;
  }
  RecordingHooks hooks;
};

TEST_F(Reset, FullResetRestoresModesAndEmptiesRings) {
  term.TerminalReset(false);
  EXPECT_EQ(hooks.calls, "log paste ");
  EXPECT_TRUE(RxRing.Empty());
  EXPECT_TRUE(TxQueue.Empty());
  EXPECT_FALSE(term.Text.DimAttr);
  EXPECT_FALSE(term.Text.ReverseAttr);
  EXPECT_EQ(term.Text.FontStyle, 0);
  // The colour comes from DefaultForeground, which SetUp set to 3, and not from a fixed 7.
  EXPECT_EQ(term.Text.CurrentForeground, 3);
  EXPECT_EQ(term.Text.CurrentBackground, 0);
  EXPECT_FALSE(term.Text.InsertMode);
  EXPECT_TRUE(term.Text.CursorVisible);
  EXPECT_EQ(term.Text.ScrollTop, 1);
  EXPECT_EQ(term.Text.ScrollBottom, 24);
  EXPECT_EQ(term.Escape.MouseMode, 0);
  EXPECT_EQ(term.Graphics.InkColour(), 0x0000FFu);
  EXPECT_EQ(term.Graphics.PenWidth(), 1);
  EXPECT_FALSE(term.Graphics.Visible());
  EXPECT_EQ(term.Graphics.PixelAt(10, 10), 0u);
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(term.Text.ScreenLine(r), Padded(""));
  EXPECT_EQ(term.Text.CursorCol, 1);
  EXPECT_EQ(term.Text.CursorRow, 1);
  EXPECT_TRUE(term.Text.CursorMoved);
  EXPECT_EQ(term.Text.Picture().pixel(5, 5), testing::Rgb(0));
  // The collector, the saved cursor and DefaultForeground are left alone.
  EXPECT_TRUE(term.Escape.InEscape());
  EXPECT_EQ(term.Escape.SavedCursor.Row, 7);
  // The "H" completes the "ESC [ 12" begun in SetUp, which moves the cursor to row 12 and proves
  // that the collector kept its parameter.
  testing::FeedEach(term, "H");
  EXPECT_EQ(term.Text.CursorRow, 12);
}

TEST_F(Reset, ScreenOnlyResetKeepsModes) {
  term.TerminalReset(true);
  EXPECT_EQ(hooks.calls, "");
  EXPECT_FALSE(RxRing.Empty());
  EXPECT_FALSE(TxQueue.Empty());
  EXPECT_TRUE(term.Text.DimAttr);
  EXPECT_TRUE(term.Text.ReverseAttr);
  EXPECT_EQ(term.Text.FontStyle, FontBold | FontUnderline);
  EXPECT_EQ(term.Text.CurrentForeground, 2);
  EXPECT_EQ(term.Text.CurrentBackground, 5);
  EXPECT_TRUE(term.Text.InsertMode);
  EXPECT_FALSE(term.Text.CursorVisible);
  EXPECT_EQ(term.Text.ScrollTop, 5);
  EXPECT_EQ(term.Text.ScrollBottom, 20);
  EXPECT_EQ(term.Escape.MouseMode, 0x0110);
  EXPECT_EQ(term.Graphics.InkColour(), 0x00FF00u);
  EXPECT_EQ(term.Graphics.PenWidth(), 3);
  EXPECT_FALSE(term.Graphics.Visible());
  EXPECT_EQ(term.Graphics.PixelAt(10, 10), 0u);
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(term.Text.ScreenLine(r), Padded(""));
  // The cursor goes to the screen's corner even though the region 5..20 is still in force.
  EXPECT_EQ(term.Text.CursorCol, 1);
  EXPECT_EQ(term.Text.CursorRow, 1);
  EXPECT_TRUE(term.Text.CursorMoved);
  // Cleared with the background as it is: the dimmed magenta.
  EXPECT_EQ(term.Text.Picture().pixel(5, 5), testing::Rgb(5));
  // This reset keeps both queues filled. TearDown empties only RxRing, so the "out" in TxQueue is
  // dropped here by moving the read index up to the write index; otherwise it would be left for
  // later tests.
  RxDiscard();
  TxQueue.read.store(TxQueue.write.load());
}

}  // namespace
}  // namespace quillet
