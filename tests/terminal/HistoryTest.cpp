// The scrollback: what leaves the top row by scrolling is kept with its colours,
// within its capacity; the paged view stays on its lines and paints them as the
// live screen painted them.
#include <gtest/gtest.h>

#include <string>

#include "History.h"
#include "HistoryView.h"
#include "TermTestSupport.h"
#include "Terminal.h"

namespace quillet {
namespace {

using testing::FeedWhole;
using testing::Padded;

// A kept line as text ("?" for bytes outside printable ASCII), trailing blanks kept.
std::string LineText(const History::Line& line) {
  std::string s;
  for (const CellCode c : line) s += static_cast<char>(TextByteOf(CodeByte(c)));
  return s;
}

std::string Numbered(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += "line " + std::to_string(i) + "\r\n";
  return s;
}

class Scrollback : public ::testing::Test {
 protected:
  void SetUp() override {
    const testing::TestCell cell = testing::TestFont();
    term.SetCell(cell.font, cell.width, cell.height);
  }
  History& h() { return term.Text.Scrollback; }
  testing::RecordingReplies replies;
  Terminal term{&replies};
};

TEST_F(Scrollback, LinesKeepTheirTextColoursAndStyle) {
  FeedWhole(term, "\x1b[1;31mRed\x1b[0m \x1b[7;32mrev\x1b[0m \x1b[2;4mdim\x1b[0m\r\n");
  FeedWhole(term, std::string(23, '\n'));  // row 1 leaves the screen
  ASSERT_EQ(h().Size(), 1u);
  const History::Line& line = h().At(h().Oldest());
  EXPECT_EQ(LineText(line), Padded("Red rev dim"));
  // Red: bright red (9) on black, bold.
  EXPECT_EQ(CodeInk(line[0]), 9);
  EXPECT_EQ(CodePaper(line[0]), 0);
  EXPECT_TRUE(line[0] & kCodeBold);
  // Reverse: the bright green ink becomes the paper.
  EXPECT_EQ(CodeInk(line[4]), 0);
  EXPECT_EQ(CodePaper(line[4]), 10);
  // Dim and underlined: the dimmed white (7).
  EXPECT_EQ(CodeInk(line[8]), 7);
  EXPECT_TRUE(line[8] & kCodeUnderline);
  EXPECT_FALSE(line[8] & kCodeBold);
}

TEST_F(Scrollback, HoldsItsCapacityAndEvictsTheOldest) {
  h().SetCapacity(100);
  FeedWhole(term, Numbered(1, 273));
  // 273 lines and the cursor on the empty row 24: rows holding lines 1..250 left.
  EXPECT_EQ(h().Added(), 250);
  EXPECT_EQ(h().Size(), 100u);
  EXPECT_EQ(LineText(h().At(h().Oldest())), Padded("line 151"));
  EXPECT_EQ(LineText(h().At(h().Added() - 1)), Padded("line 250"));
  EXPECT_EQ(term.Text.ScreenLine(1), Padded("line 251"));
}

TEST_F(Scrollback, TenThousandLinesByDefault) {
  FeedWhole(term, Numbered(1, 12023));
  EXPECT_GE(h().Capacity(), 10000u);
  EXPECT_EQ(h().Size(), h().Capacity());
  EXPECT_EQ(LineText(h().At(h().Added() - 1)), Padded("line 12000"));
}

// What feeds the scrollback and what does not.
TEST_F(Scrollback, OnlyScrollsOfARegionFromRowOneFeedIt) {
  struct Case {
    const char* what;
    std::string bytes;
    std::int64_t kept;
  };
  const Case cases[] = {
      {"line feeds at the bottom", "top\r\n" + std::string(23, '\n'), 1},
      {"a wrap at the bottom", "\x1b[24;80Hxy", 1},
      {"index at the bottom", "\x1b[24H\x1b" "D\x1b" "D", 2},
      {"next line at the bottom", "\x1b[24H\x1b" "E", 1},
      {"region 1..10", "\x1b[1;10r\x1b[10H\n\n\n", 3},
      {"region 5..20", "\x1b[5;20r\x1b[20H\n\n\n", 0},
      {"erase display", "abc\x1b[2J\x1b[J\x1b[1J", 0},
      {"delete lines at row 1", "\x1b[H\x1b[5M", 0},
      {"reverse index at the top", "\x1b[H\x1bM", 0},
      {"line feeds below a region 1..10", "\x1b[1;10r\x1b[24H\n\n", 0},
  };
  for (const Case& c : cases) {
    Terminal t(&replies);
    FeedWhole(t, c.bytes);
    EXPECT_EQ(t.Text.Scrollback.Added(), c.kept) << c.what;
  }
}

TEST_F(Scrollback, RollUpFeedsItAndAFullResetForgetsIt) {
  FeedWhole(term, "\x1b[5Hfive");
  term.Text.ScrollUp(1, 24);
  EXPECT_EQ(h().Added(), 1);
  term.TerminalReset(true);
  EXPECT_EQ(h().Size(), 1u) << "a screen-only reset keeps it";
  term.TerminalReset(false);
  EXPECT_EQ(h().Size(), 0u);
}

TEST_F(Scrollback, PagingMovesByScreensAndReturnsLive) {
  FeedWhole(term, Numbered(1, 123));  // lines 1..100 kept
  HistoryView& v = term.History;
  EXPECT_FALSE(v.Shown());
  v.PageUp();
  EXPECT_TRUE(v.Shown());
  EXPECT_EQ(v.LinesBack(), 24);
  v.PageUp();
  EXPECT_EQ(v.LinesBack(), 48);
  v.PageDown();
  EXPECT_EQ(v.LinesBack(), 24);
  v.Oldest();
  EXPECT_EQ(v.LinesBack(), 100);
  v.PageUp();
  EXPECT_EQ(v.LinesBack(), 100) << "clamped at the oldest line";
  v.Move(99);
  EXPECT_EQ(v.LinesBack(), 1);
  v.PageDown();
  EXPECT_FALSE(v.Shown());
  v.Wheel(120);
  EXPECT_EQ(v.LinesBack(), HistoryView::WheelLines);
  v.Live();
  EXPECT_FALSE(v.Shown());
}

TEST_F(Scrollback, TheViewStaysOnItsLinesAndClampsWhenTheyGo) {
  h().SetCapacity(200);
  FeedWhole(term, Numbered(1, 123));
  HistoryView& v = term.History;
  v.PageUp();  // top line shown: line 77
  ASSERT_EQ(v.LinesBack(), 24);
  FeedWhole(term, Numbered(124, 173));  // 50 more lines arrive meanwhile
  EXPECT_EQ(v.LinesBack(), 74) << "anchored on the same lines";
  EXPECT_EQ(term.Text.ScreenLine(1), Padded("line 151")) << "the live screen went on";
  FeedWhole(term, Numbered(174, 400));  // line 77 is evicted
  EXPECT_TRUE(v.Shown());
  EXPECT_EQ(v.LinesBack(), 200) << "clamped to the oldest line kept";
  h().Clear();
  EXPECT_FALSE(v.Shown());
}

// The view's picture holds the pixels the live picture had for the same lines.
TEST_F(Scrollback, ViewPaintsLinesAsTheLiveScreenDid) {
  std::string screen;
  for (int i = 1; i <= 24; ++i)
    screen += "\x1b[" + std::to_string(30 + i % 8) + ";" + std::to_string(40 + (i * 3) % 8) + "m" +
              (i % 3 == 0 ? "\x1b[1m" : "") + "row " + std::to_string(i) + " \xB0\xDB text" +
              (i < 24 ? "\x1b[0m\r\n" : "\x1b[0m");
  FeedWhole(term, screen);
  const QImage before = term.Text.Picture().copy();
  FeedWhole(term, std::string(24, '\n'));  // all 24 rows go to the scrollback
  ASSERT_EQ(h().Added(), 24);
  term.History.PageUp();
  std::bitset<24> rows;
  EXPECT_TRUE(term.History.TakeDirtyRows(rows));
  EXPECT_TRUE(rows.all());
  EXPECT_EQ(term.History.Picture(), before);
  // Paged halfway: the top 12 kept lines over the live rows.
  term.History.Move(12);
  term.History.TakeDirtyRows(rows);
  const QImage& pic = term.History.Picture();
  const int ch = pic.height() / 24;
  EXPECT_EQ(pic.copy(0, 0, pic.width(), 12 * ch), before.copy(0, 12 * ch, pic.width(), 12 * ch));
  EXPECT_EQ(pic.copy(0, 12 * ch, pic.width(), 12 * ch), term.Text.Picture().copy(0, 0, pic.width(), 12 * ch));
}

TEST_F(Scrollback, NothingKeptWithCapacityZero) {
  h().SetCapacity(0);
  FeedWhole(term, Numbered(1, 60));
  EXPECT_EQ(h().Size(), 0u);
  term.History.PageUp();
  EXPECT_FALSE(term.History.Shown());
}

}  // namespace
}  // namespace quillet
