// The drain's batched ways through a stream (runs of text stored at once, whole
// control sequences carried out at once) against the byte-by-byte pipeline: a
// table of streams, each received whole and cut in two at every position, under
// several attribute settings, must leave the same cells, cursor, modes,
// attributes, replies and diagnostic lines as FeedByte over every byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaptureStdout.h"
#include "Clock.h"
#include "Diag.h"
#include "TermTestSupport.h"
#include "Terminal.h"

namespace quillet {
namespace {

std::string Digits(int n) { return std::string(static_cast<std::size_t>(n), '1'); }

// One coloured listing line as a BASIC board sends it.
const std::string kListingLine =
    "\x1b[33m10\x1b[37m \x1b[1;36mPRINT \x1b[32m\"HELLO, WORLD 7\" \x1b[0;37mX(I) \x1b[2;35m: REM B$ \x1b[0m\r\n";

const std::vector<std::string> kStreams = {
    kListingLine + kListingLine + kListingLine,
    // Renditions: empty fields, leading zeros, values past 32 bits, every attribute.
    "a\x1b[mb\x1b[;mc\x1b[;;1md\x1b[0000000000000000000031me\x1b[4294967327mf\x1b[2147483647mg",
    "\x1b[7;4;1;2mX\x1b[39;49mY\x1b[45;30mZ\x1b[47;7m \x1b[4m \xff\x1b[24;27;22m~\x1b[0m\x7f\x80",
    // Colour changes that start alike, seen again (they are kept once read).
    "\x1b[1;36mA\x1b[1;31mB\x1b[1;36mC\x1b[1;3mD\x1b[1;36;4mE\x1b[1;36mF\x1b[1;31mG\x1b[0;37mH\x1b[0;3mI\x1b[0;37mJ"
    "\x1b[mK\x1b[m\x1b[mL\x1b[0m\x1b[00mM\x1b[000mN\x1b[1;2;4;7mO\x1b[0m\x1b[1;2;4;7mP\x1b[1;2;4;37mQ\x1b[1;2;4;37mR"
    "\x1b[39;49mS\x1b[44;33mT\x1b[39;49mU\x1b[44;33mV and some text after the last one",
    "\x1b[?1mrejected\x1b[1?mtoo\x1b[1;?;5mthree",
    // Around the longest sequence: 249 and 250 bytes are taken, 251 are not.
    "\x1b[" + Digits(246) + "mA\x1b[" + Digits(247) + "mB\x1b[" + Digits(248) + "mC",
    "\x1b[" + Digits(246) + "HA\x1b[" + Digits(247) + "KB\x1b[" + Digits(248) + "JC",
    // Cursor, erase, insert, delete, region, modes, report.
    "\x1b[5;10Hhere\x1b[Hhome\x1b[12;70Hwrapping past the end\x1b[3;3f\x1b[;5H.\x1b[7;H.",
    "\x1b[2J\x1b[10;1Hline\x1b[K\x1b[1K\x1b[2K\x1b[0J\x1b[1J\x1b[3J\x1b[3K",
    "\x1b[4;4Habcdefgh\x1b[4;5H\x1b[3P\x1b[2@\x1b[5X\x1b[0X\x1b[4h123\x1b[4l456",
    "\x1b[2;20r\x1b[20;1H\n\n\n\x1b[2L\x1b[3M\x1b[r\x1b[5;5r\x1b[9;3r\x1b[1;2;3r",
    "\x1b[?25l\x1b[?25h\x1b[?9h\x1b[?1000h\x1b[?1006h\x1b[?1015h\x1b[?1000l\x1b[?7h\x1b[4;5h",
    "\x1b[6n\x1b[5n\x1b[10A\x1b[B\x1b[0C\x1b[3D\x1b[99999999999A\x1b[2147483647C\x1b[6n",
    // Rejected and unknown finals, and finals that are not letters.
    "\x1b[2zone\x1b[1;2;3Htwo\x1b[?5Jthree\x1b[~four\x1b[1 qfive\x1b[1\x1b[2Jsix",
    "\x1b[1\x05m\x05\x1b[3\x05" "2mgreen\x1b\x05[0m",
    "\x1b[12\x10LINE 1,2,3,4\r\nafter\x1b[3\x10PLOT 5,5\r\n\x1b[31m",
    // Two-byte sequences and DLE commands between renditions.
    "\x1b" "7\x1b[1;31msaved\x1b" "8back\x1b" "D\x1b" "M\x1b" "E\x1bZ\x1b[32m",
    "\x1b[35m\x10PLOT 1,1\r\n\x1b[36mtext\x10INK 0,255,0,1\r\x1b[0m\ttab\x08\x07",
    // A sequence left open at the end, and one cut by an ESC.
    "open\x1b[1;3",
    "\x1b[3\x1b[33myellow\x1b[",
};

struct Setting {
  int dimMode;
  int defaultForeground;
  bool insert;
  bool backlog;
};
const Setting kSettings[] = {{0, 7, false, false}, {1, 3, false, false}, {2, 7, false, true}, {0, 5, true, false}};

void Prepare(Terminal& t, const Setting& s) {
  t.Text.Scrollback.SetCapacity(40);
  t.Text.DimMode = s.dimMode;
  t.Text.DefaultForeground = s.defaultForeground;
  t.Text.CurrentForeground = s.defaultForeground;
  t.Text.InsertMode = s.insert;
  t.Text.RxBacklogHigh = s.backlog;
}

// What the drain does with each byte, one at a time: ENQ is answered, the rest fed.
void FeedLikeTheDrain(Terminal& t, testing::RecordingReplies& replies, std::string_view s) {
  for (const char c : s) {
    if (c == '\x05') {
      replies.Reply("\x06");
    } else {
      t.FeedByte(static_cast<std::uint8_t>(c));
    }
  }
}

std::span<const std::uint8_t> SpanOf(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

void ExpectSame(const Terminal& got, const Terminal& want, const std::string& what) {
  SCOPED_TRACE(what);
  const TextLayer &g = got.Text, &w = want.Text;
  for (int r = 1; r <= TextLayer::Rows; ++r) {
    ASSERT_EQ(g.ScreenLine(r), w.ScreenLine(r)) << "row " << r;
    for (int c = 1; c <= TextLayer::Columns; ++c) {
      ASSERT_EQ(g.CodeAt(r, c), w.CodeAt(r, c)) << "row " << r << " col " << c;
      ASSERT_EQ(g.PaintAt(r, c), w.PaintAt(r, c)) << "row " << r << " col " << c;
    }
  }
  EXPECT_EQ(g.CursorCol, w.CursorCol);
  EXPECT_EQ(g.CursorRow, w.CursorRow);
  EXPECT_EQ(g.ScrollTop, w.ScrollTop);
  EXPECT_EQ(g.ScrollBottom, w.ScrollBottom);
  EXPECT_EQ(g.InsertMode, w.InsertMode);
  EXPECT_EQ(g.CursorVisible, w.CursorVisible);
  EXPECT_EQ(g.CurrentForeground, w.CurrentForeground);
  EXPECT_EQ(g.CurrentBackground, w.CurrentBackground);
  EXPECT_EQ(g.FontStyle, w.FontStyle);
  EXPECT_EQ(g.DimAttr, w.DimAttr);
  EXPECT_EQ(g.ReverseAttr, w.ReverseAttr);
  EXPECT_EQ(g.LastShownChar, w.LastShownChar);
  EXPECT_EQ(g.Scrollback.Added(), w.Scrollback.Added());
  EXPECT_EQ(got.Escape.MouseMode, want.Escape.MouseMode);
  EXPECT_EQ(got.Escape.InEscape(), want.Escape.InEscape());
  const auto gb = got.Escape.EscBuffer(), wb = want.Escape.EscBuffer();
  EXPECT_TRUE(std::equal(gb.begin(), gb.end(), wb.begin(), wb.end()));
  EXPECT_EQ(got.Escape.SavedCursor.Col, want.Escape.SavedCursor.Col);
  EXPECT_EQ(got.Escape.SavedCursor.Foreground, want.Escape.SavedCursor.Foreground);
  EXPECT_EQ(got.Gfx.InGraphicsCommand(), want.Gfx.InGraphicsCommand());
  EXPECT_EQ(got.Graphics.PenPos(), want.Graphics.PenPos());
}

TEST(BatchedReceive, EqualsByteByByteWholeAndCutAnywhere) {
  for (const Setting& setting : kSettings) {
    for (const std::string& stream : kStreams) {
      testing::RecordingReplies wantReplies;
      Terminal want(&wantReplies);
      Prepare(want, setting);
      FeedLikeTheDrain(want, wantReplies, stream);
      for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        testing::RecordingReplies gotReplies;
        Terminal got(&gotReplies);
        Prepare(got, setting);
        const std::string_view s(stream);
        ASSERT_EQ(got.Receive(SpanOf(s.substr(0, cut))), cut);
        ASSERT_EQ(got.Receive(SpanOf(s.substr(cut))), stream.size() - cut);
        const std::string what = "dim mode " + std::to_string(setting.dimMode) + ", stream \"" + stream +
                                 "\", cut at " + std::to_string(cut);
        ExpectSame(got, want, what);
        EXPECT_EQ(gotReplies.replies, wantReplies.replies) << what;
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

// The diagnostic lines of accepted and rejected sequences come out alike.
TEST(BatchedReceive, DiagnosticLinesAsByteByByte) {
  std::string all;
  for (const std::string& stream : kStreams) all += stream;
  DiagMode = 2;
  const std::string batched = testing::CaptureStdout([&] {
    Terminal t(nullptr);
    t.Receive(SpanOf(all));
  });
  const std::string single = testing::CaptureStdout([&] {
    testing::RecordingReplies replies;
    Terminal t(&replies);
    FeedLikeTheDrain(t, replies, all);
  });
  DiagMode = 0;
  EXPECT_NE(batched.find("PASS: <ESC>[1;36m\n"), std::string::npos);
  EXPECT_NE(batched.find("FAIL: <ESC>[2z"), std::string::npos);
  EXPECT_EQ(batched, single);
}

}  // namespace
}  // namespace quillet
