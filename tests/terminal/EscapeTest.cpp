// The escape-sequence interpreter through the whole receive pipeline: a table of
// (prefilled screen, setup bytes, input) -> ScreenText rows, cursor and region,
// each case fed byte by byte and as one batch.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CaptureStdout.h"
#include "Clock.h"
#include "Diag.h"
#include "SerialState.h"
#include "TermTestSupport.h"
#include "Terminal.h"

namespace quillet {
namespace {

using testing::FeedEach;
using testing::FeedWhole;
using testing::Prefill;
using testing::ScreenDiff;
using Rows = std::vector<std::pair<int, std::string>>;

// Feeds control sequences to a Terminal and compares the resulting text, cursor, scroll region,
// attributes, mouse flags and replies. The helpers below build expected screens as pairs of row
// number and text; the large table uses them, and its parameterised test runs each entry on a
// fresh terminal. The later tests cover colours, modes, reports, diagnostics and the parameter
// readers with small tables or direct calls. The constants are built at start-up in the order they
// are written, so those that the table uses must stand above it. DiagMode, LastEscSeqTime and the
// clock are shared with other tests, so a test that changes them restores them.
std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }
// Column c holds the digit (c - 1) % 10, so column 1 shows 0 and column 80 shows 9. A shift by a
// few cells becomes visible, which a row of equal letters would hide.
const std::string kDigits = [] {
  std::string s;
  for (int i = 0; i < 80; ++i) s += static_cast<char>('0' + i % 10);
  return s;
}();
std::string RowName(int r) { return "row" + std::to_string(r); }
// Gives the 24 rows different texts, so that a moved row can be recognised by its name.
Rows AllNamed() {
  Rows rows;
  for (int r = 1; r <= 24; ++r) rows.emplace_back(r, RowName(r));
  return rows;
}
// The named rows after a move: source(r) is the row whose text row r shows now, 0 blank.
Rows Moved(const std::function<int(int)>& source) {
  // A source of 0 adds no pair, which stands for a blank row. For ESC[2L on row 10 in region
  // 5..20, rows 10 and 11 are left out, row 12 shows "row10" and row 20 shows "row18"; "row19" and
  // "row20" are gone.
  Rows rows;
  for (int r = 1; r <= 24; ++r)
    if (const int s = source(r); s != 0) rows.emplace_back(r, RowName(s));
  return rows;
}
// Text written from (1, 1) on, wrapping at 80 columns.
Rows Flowed(const std::string& s) {
  // A text of 250 characters gives three full rows and 10 characters on row 4, so the cursor is
  // then expected in column 11.
  Rows rows;
  for (std::size_t i = 0; i < s.size(); i += 80) rows.emplace_back(static_cast<int>(i / 80) + 1, s.substr(i, 80));
  return rows;
}
// Both columns count from 1 and are included: Blanked(kDigits, 5, 7) replaces the characters at
// indexes 4 to 6. The columns must lie within the string.
std::string Blanked(std::string s, int col1, int col2) {
  for (int c = col1; c <= col2; ++c) s[static_cast<std::size_t>(c - 1)] = ' ';
  return s;
}

// Because setting the region also homes the cursor, a case that needs another position appends its
// own cursor move after this.
const std::string kRegion = "\x1b[5;20r";  // rows 5..20, cursor home

// One table entry. The cursor is given column first, the reverse of the order in ESC[row;colH. A
// col of 81 stands for a pending wrap: column 80 has been written and the next character would go
// to the following row.
struct EscCase {
  std::string name;
  Rows prefill;
  // The two are joined before feeding, so the split between preparation and tested bytes serves
  // the reader and has no effect on the terminal.
  std::string setup, input;
  Rows rows;
  int col, row;
  // The defaults are the full screen, so a case without these two values also checks that the
  // region was not changed.
  int top = 1, bottom = 24;
};

// Rows without any blanks, so an erase that reaches one cell too far or stops one too early
// changes the result.
const Rows kABC = {{1, Repeat('a', 80)}, {2, Repeat('b', 80)}, {3, Repeat('c', 80)}};

// A rejected sequence loses its ESC and the rest appears as text: ESC[1;2;3H shows the 7
// characters "[1;2;3H" and leaves the cursor in column 8. The length limit counts the ESC: ESC,
// "[", 247 digits and "m" make 250 bytes and are accepted, while one more digit gets the sequence
// rejected. Relative moves stop at the region's edge when they start inside it, and go on to the
// screen's edge when they start beyond it: from row 18, 10B ends on 20, but from row 22 on 24.
const std::vector<EscCase> kEscCases = {
    // Positioning.
    {"2J clears and the cursor stays", {}, "hello\r\nworld", "\x1b[2J", {}, 6, 2},
    {"H then homes", {}, "hello\r\nworld", "\x1b[2J\x1b[H", {}, 1, 1},
    {"5H goes to row 5", {}, "", "\x1b[5H", {}, 1, 5},
    {"semicolon 5H goes to column 5", {}, "", "\x1b[;5H", {}, 5, 1},
    {"5;10f", {}, "", "\x1b[5;10f", {}, 10, 5},
    {"0;0H is home", {}, "abc", "\x1b[0;0H", {{1, "abc"}}, 1, 1},
    {"99;999H clamps", {}, "", "\x1b[99;999H", {}, 80, 24},
    {"H ignores the region", {}, kRegion, "\x1b[22;3H", {}, 3, 22, 5, 20},
    {"1;2;3H is rejected and shown", {}, "", "\x1b[1;2;3H", {{1, "[1;2;3H"}}, 8, 1},
    {"?5H is rejected", {}, "", "\x1b[?5H", {{1, "[?5H"}}, 5, 1},
    // Rejections hand the bytes on.
    {"?5h is rejected and shown", {}, "", "\x1b[?5h", {{1, "[?5h"}}, 5, 1},
    {"5r is rejected and shown", {}, "", "\x1b[5r", {{1, "[5r"}}, 4, 1},
    {"1;2;3r is rejected", {}, "", "\x1b[1;2;3r", {{1, "[1;2;3r"}}, 8, 1},
    {"a second ESC rejects at once", {}, "", "\x1b[12\x1b[H", {{1, "[12[H"}}, 6, 1},
    {"ESC ESC is rejected, the next byte is text", {}, "", "\x1b\x1bx", {{1, "x"}}, 2, 1},
    {"2z is rejected", {}, "", "\x1b[2z", {{1, "[2z"}}, 4, 1},
    {"ESC c is rejected", {}, "", "\x1b" "c", {{1, "c"}}, 2, 1},
    {"s u and E finals are rejected", {}, "", "\x1b[s\x1b[u\x1b[2E", {{1, "[s[u[2E"}}, 8, 1},
    {"a 251-byte sequence is rejected at its last byte", {}, "", "\x1b[" + Repeat('1', 248) + "m",
     Flowed("[" + Repeat('1', 248) + "m"), 11, 4},
    {"a 250-byte sequence is accepted", {}, "", "\x1b[" + Repeat('1', 247) + "m", {}, 1, 1},
    {"251 bytes without a final", {}, "", "\x1b[" + Repeat('2', 249) + "H", Flowed("[" + Repeat('2', 249) + "H"), 12, 4},
    {"text and sequences mix", {}, "", "ab\x1b[31mcd\x1b[0m\x1b[1Ce", {{1, "abcd e"}}, 7, 1},
    // Relative moves.
    {"A above the region moves up", {}, kRegion + "\x1b[3;1H", "\x1b[A", {}, 1, 2, 5, 20},
    {"5A stops at Top", {}, kRegion + "\x1b[7;1H", "\x1b[5A", {}, 1, 5, 5, 20},
    {"3A above the region stops at row 1", {}, kRegion + "\x1b[2;1H", "\x1b[3A", {}, 1, 1, 5, 20},
    {"10B stops at Bottom", {}, kRegion + "\x1b[18;1H", "\x1b[10B", {}, 1, 20, 5, 20},
    {"10B below the region stops at 24", {}, kRegion + "\x1b[22;1H", "\x1b[10B", {}, 1, 24, 5, 20},
    {"0B moves one row", {}, "", "\x1b[0B", {}, 1, 2},
    {"4D from column 3 stops at 1", {}, "\x1b[1;3H", "\x1b[4D", {}, 1, 1},
    {"D moves one column", {}, "\x1b[1;3H", "\x1b[D", {}, 2, 1},
    {"999C stops at 80", {}, "", "\x1b[999C", {}, 80, 1},
    {"2147483647C stops at 80", {}, "\x1b[1;5H", "\x1b[2147483647C", {}, 80, 1},
    {"2147483648C does not fit and is rejected", {}, "", "\x1b[2147483648C", {{1, "[2147483648C"}}, 13, 1},
    {"2147483647B stops at 24", {}, "\x1b[3;1H", "\x1b[2147483647B", {}, 1, 24},
    {"2147483647A stops at 1", {}, "\x1b[24;1H", "\x1b[2147483647A", {}, 1, 1},
    {"C from a pending wrap lands on 80", {}, Repeat('a', 80), "\x1b[C", {{1, Repeat('a', 80)}}, 80, 1},
    // Erasing.
    {"J erases to the end", kABC, "\x1b[2;5H", "\x1b[J", {{1, Repeat('a', 80)}, {2, "bbbb"}}, 5, 2},
    {"0J is J", kABC, "\x1b[2;5H", "\x1b[0J", {{1, Repeat('a', 80)}, {2, "bbbb"}}, 5, 2},
    {"1J erases from the start", kABC, "\x1b[2;5H", "\x1b[1J", {{2, Repeat(' ', 5) + Repeat('b', 75)}, {3, Repeat('c', 80)}}, 5, 2},
    {"2J erases all", kABC, "\x1b[2;5H", "\x1b[2J", {}, 5, 2},
    {"3J is rejected", kABC, "\x1b[2;5H", "\x1b[3J",
     {{1, Repeat('a', 80)}, {2, "bbbb[3J" + Repeat('b', 73)}, {3, Repeat('c', 80)}}, 8, 2},
    {"K erases to the line end", kABC, "\x1b[2;5H", "\x1b[K", {{1, Repeat('a', 80)}, {2, "bbbb"}, {3, Repeat('c', 80)}}, 5, 2},
    {"1K erases to the cursor", kABC, "\x1b[2;5H", "\x1b[1K",
     {{1, Repeat('a', 80)}, {2, Repeat(' ', 5) + Repeat('b', 75)}, {3, Repeat('c', 80)}}, 5, 2},
    {"2K erases the line", kABC, "\x1b[2;5H", "\x1b[2K", {{1, Repeat('a', 80)}, {3, Repeat('c', 80)}}, 5, 2},
    {"K with a pending wrap erases column 80", kABC, "\x1b[1;80Hz", "\x1b[K",
     {{1, Repeat('a', 80 - 1) + " "}, {2, Repeat('b', 80)}, {3, Repeat('c', 80)}}, 81, 1},
    {"3X erases three cells", {{1, kDigits}}, "\x1b[1;5H", "\x1b[3X", {{1, Blanked(kDigits, 5, 7)}}, 5, 1},
    {"2147483647X erases to the line end", {{1, kDigits}}, "\x1b[1;5H", "\x1b[2147483647X", {{1, kDigits.substr(0, 4)}}, 5, 1},
    // Lines and characters.
    {"2L inside the region", AllNamed(), kRegion + "\x1b[10H", "\x1b[2L",
     Moved([](int r) { return r < 10 || r > 20 ? r : r < 12 ? 0 : r - 2; }), 1, 10, 5, 20},
    {"2M inside the region", AllNamed(), kRegion + "\x1b[10H", "\x1b[2M",
     Moved([](int r) { return r < 10 || r > 20 ? r : r > 18 ? 0 : r + 2; }), 1, 10, 5, 20},
    {"999999999L blanks the rest of the region", AllNamed(), kRegion + "\x1b[10H", "\x1b[999999999L",
     Moved([](int r) { return r < 10 || r > 20 ? r : 0; }), 1, 10, 5, 20},
    {"999999999M blanks the rest of the region", AllNamed(), kRegion + "\x1b[10H", "\x1b[999999999M",
     Moved([](int r) { return r < 10 || r > 20 ? r : 0; }), 1, 10, 5, 20},
    {"L outside the region does nothing", AllNamed(), kRegion + "\x1b[22H", "\x1b[L", AllNamed(), 1, 22, 5, 20},
    {"M outside the region does nothing, the next byte is text", AllNamed(), kRegion + "\x1b[22H", "\x1b[Mx",
     [] {
       Rows rows = AllNamed();
       // Index 21 is row 22, since the vector counts from 0. The ignored ESC[M leaves the cursor
       // in column 1, so the x replaces the r of "row22".
       rows[21].second = "xow22";
       return rows;
     }(),
     2, 22, 5, 20},
    {"3P deletes", {{1, kDigits}}, "\x1b[1;5H", "\x1b[3P", {{1, kDigits.substr(0, 4) + kDigits.substr(7)}}, 5, 1},
    {"3@ inserts", {{1, kDigits}}, "\x1b[1;5H", "\x1b[3@", {{1, kDigits.substr(0, 4) + "   " + kDigits.substr(4, 73)}}, 5, 1},
    {"999999999P blanks to the line end", {{1, kDigits}}, "\x1b[1;5H", "\x1b[999999999P", {{1, kDigits.substr(0, 4)}}, 5, 1},
    {"999999999@ blanks to the line end", {{1, kDigits}}, "\x1b[1;5H", "\x1b[999999999@", {{1, kDigits.substr(0, 4)}}, 5, 1},
    {"P with a pending wrap deletes cell 80", {{1, kDigits}}, "\x1b[1;80Hz", "\x1b[P", {{1, kDigits.substr(0, 79)}}, 81, 1},
    {"4h inserts typed text", {{1, kDigits}}, "\x1b[4h\x1b[1;10H", "Z",
     {{1, kDigits.substr(0, 9) + "Z" + kDigits.substr(9, 70)}}, 11, 1},
    {"4l ends insert mode", {{1, kDigits}}, "\x1b[4h\x1b[4l\x1b[1;10H", "Z", {{1, kDigits.substr(0, 9) + "Z" + kDigits.substr(10)}}, 11, 1},
    // Scroll region.
    {"5;20r sets the region and homes", {}, "\x1b[10;10H", "\x1b[5;20r", {}, 1, 1, 5, 20},
    {"20;5r keeps the region but homes", {}, "\x1b[10;10H", "\x1b[20;5r", {}, 1, 1},
    {"5;5r keeps the region but homes", {}, "\x1b[10;10H", "\x1b[5;5r", {}, 1, 1},
    {"r resets the region", {}, kRegion + "\x1b[3;3H", "\x1b[r", {}, 1, 1},
    {"0;99r is the whole screen", {}, kRegion, "\x1b[0;99r", {}, 1, 1},
    // Index, next line, reverse index.
    {"ESC D inside the region moves down", AllNamed(), kRegion + "\x1b[10;3H", "\x1b" "D", AllNamed(), 3, 11, 5, 20},
    {"ESC D on Bottom scrolls the region", AllNamed(), kRegion + "\x1b[20;3H", "\x1b" "D",
     Moved([](int r) { return r < 5 || r > 20 ? r : r == 20 ? 0 : r + 1; }), 3, 20, 5, 20},
    {"ESC D below the region scrolls the region", AllNamed(), kRegion + "\x1b[22;3H", "\x1b" "D",
     Moved([](int r) { return r < 5 || r > 20 ? r : r == 20 ? 0 : r + 1; }), 3, 22, 5, 20},
    {"ESC E inside the region", AllNamed(), kRegion + "\x1b[10;3H", "\x1b" "E", AllNamed(), 1, 11, 5, 20},
    {"ESC E on Bottom scrolls and goes to column 1", AllNamed(), kRegion + "\x1b[20;3H", "\x1b" "E",
     Moved([](int r) { return r < 5 || r > 20 ? r : r == 20 ? 0 : r + 1; }), 1, 20, 5, 20},
    {"ESC M inside the region moves up", AllNamed(), kRegion + "\x1b[10;3H", "\x1bM", AllNamed(), 3, 9, 5, 20},
    {"ESC M on Top scrolls the region down", AllNamed(), kRegion + "\x1b[5;3H", "\x1bM",
     Moved([](int r) { return r < 5 || r > 20 ? r : r == 5 ? 0 : r - 1; }), 3, 5, 5, 20},
    {"ESC M above the region scrolls the region down", AllNamed(), kRegion + "\x1b[2;3H", "\x1bM",
     Moved([](int r) { return r < 5 || r > 20 ? r : r == 5 ? 0 : r - 1; }), 3, 2, 5, 20},
    // Save and restore.
    {"ESC 7 and ESC 8 restore the position", {}, "\x1b[3;7H\x1b" "7\x1b[10;10H", "\x1b" "8", {}, 7, 3},
    {"a second ESC 8 does nothing", {}, "\x1b[3;7H\x1b" "7\x1b[10;10H\x1b" "8\x1b[12;12H", "\x1b" "8", {}, 12, 12},
    {"ESC 8 with nothing saved does nothing", {}, "\x1b[4;4H", "\x1b" "8", {}, 4, 4},
};

// GoogleTest finds this through the parameter's namespace and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const EscCase& c, std::ostream* os) { *os << c.name; }

// Empty on purpose: the terminal is created inside the test, because the two feeding passes must
// not share one.
class EscapeTable : public ::testing::TestWithParam<EscCase> {};

TEST_P(EscapeTable, Screen) {
  const EscCase& tc = GetParam();
  // The first pass makes the collector keep its state from one byte to the next; the second covers
  // the batched path. Both must give the same screen.
  for (const bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "one batch" : "byte by byte");
    testing::RecordingReplies replies;
    Terminal term(&replies);
    // The rows go into the text screen directly and not through the receive path, so prefilling
    // cannot leave a sequence open.
    for (const auto& [row, s] : tc.prefill) Prefill(term.Text, row, s);
    if (whole) {
      FeedWhole(term, tc.setup + tc.input);
    } else {
      FeedEach(term, tc.setup + tc.input);
    }
    EXPECT_EQ(ScreenDiff(term.Text, tc.rows), "");
    EXPECT_EQ(term.Text.CursorCol, tc.col);
    EXPECT_EQ(term.Text.CursorRow, tc.row);
    EXPECT_EQ(term.Text.ScrollTop, tc.top);
    EXPECT_EQ(term.Text.ScrollBottom, tc.bottom);
    // Holds for the whole table, so a new case must not end in the middle of a sequence; the line
    // after it likewise rules out cases that ask for a report.
    EXPECT_FALSE(term.Escape.InEscape());
    EXPECT_TRUE(replies.replies.empty());
  }
}

// GoogleTest allows no spaces or punctuation in test names, so they become underscores: "0;0H is
// home" turns into "0_0H_is_home". Two cases whose names differ in punctuation alone would get the
// same name, which GoogleTest refuses.
INSTANTIATE_TEST_SUITE_P(Cases, EscapeTable, ::testing::ValuesIn(kEscCases),
                         [](const ::testing::TestParamInfo<EscCase>& p) {
                           std::string n;
                           // The cast is needed because isalnum is undefined for negative values,
                           // which a plain char can have.
                           for (const char c : p.param.name) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

// One sequence and the attributes expected after it. Parameters act from left to right: in
// ESC[1;99999999999;4m the 1 sets bold, the number that is too large counts as 0 and resets
// everything, and the 4 sets underline, which leaves 7, 0 and underline alone. Codes without a
// meaning here, such as 5 or 90, are accepted and change nothing.
struct SgrCase {
  const char* sequence;
  int fg, bg;
  FontStyleSet style;
  bool dim, reverse;
  const char* shown;  // text on the screen afterwards ("" when accepted)
};

// Starting from foreground 3, background 5, plain style, default foreground 7.
const SgrCase kSgrCases[] = {
    {"\x1b[m", 7, 0, 0, false, false, ""},
    {"\x1b[0m", 7, 0, 0, false, false, ""},
    {"\x1b[1;31m", 1, 5, FontBold, false, false, ""},
    {"\x1b[22m", 3, 5, 0, false, false, ""},
    {"\x1b[;1m", 7, 0, FontBold, false, false, ""},
    {"\x1b[2m", 3, 5, 0, true, false, ""},
    {"\x1b[4m", 3, 5, FontUnderline, false, false, ""},
    {"\x1b[7m", 3, 5, 0, false, true, ""},
    {"\x1b[39;49m", 7, 0, 0, false, false, ""},
    {"\x1b[36;41m", 6, 1, 0, false, false, ""},
    {"\x1b[30;47m", 0, 7, 0, false, false, ""},
    {"\x1b[5;24;27;38;48;90;97;100m", 3, 5, 0, false, false, ""},
    {"\x1b[1;4;7;2;33;42m", 3, 2, FontBold | FontUnderline, true, true, ""},
    {"\x1b[99999999999m", 7, 0, 0, false, false, ""},
    {"\x1b[1;99999999999;4m", 7, 0, FontUnderline, false, false, ""},
    {"\x1b[?1m", 3, 5, 0, false, false, "[?1m"},
};

TEST(Escape, SelectGraphicRendition) {
  for (const SgrCase& c : kSgrCases) {
    // Skips the ESC, so that the trace does not send a control character to the console.
    SCOPED_TRACE(c.sequence + 1);
    Terminal term(nullptr);
    // Foreground 3 and background 5 differ from the reset values 7 and 0, so "unchanged" and
    // "reset" cannot be confused.
    term.Text.CurrentForeground = 3;
    term.Text.CurrentBackground = 5;
    FeedEach(term, c.sequence);
    EXPECT_EQ(term.Text.CurrentForeground, c.fg);
    EXPECT_EQ(term.Text.CurrentBackground, c.bg);
    EXPECT_EQ(term.Text.FontStyle, c.style);
    EXPECT_EQ(term.Text.DimAttr, c.dim);
    EXPECT_EQ(term.Text.ReverseAttr, c.reverse);
    EXPECT_EQ(term.Text.ScreenLine(1), testing::Padded(c.shown));
  }
}

TEST(Escape, ResetsGoToTheDefaultForeground) {
  Terminal term(nullptr);
  term.Text.DefaultForeground = 2;
  // The 31 first moves the colour away from the default; without it the test would pass even if 39
  // did nothing.
  FeedEach(term, "\x1b[31m\x1b[39m");
  EXPECT_EQ(term.Text.CurrentForeground, 2);
  FeedEach(term, "\x1b[31m\x1b[m");
  EXPECT_EQ(term.Text.CurrentForeground, 2);
}

TEST(Escape, SaveAndRestoreAttributes) {
  Terminal term(nullptr);
  // Saves bold, dim, reverse and colours 2 and 3 at row 3, column 7, then changes the attributes,
  // colours and position before ESC 8. The underline set after the save must be gone again, which
  // is why FontStyle is compared with FontBold alone.
  FeedEach(term, "\x1b[1;2;7;32;43m\x1b[3;7H\x1b" "7\x1b[0;35;46m\x1b[4m\x1b[20;1H\x1b" "8");
  EXPECT_EQ(term.Text.CursorCol, 7);
  EXPECT_EQ(term.Text.CursorRow, 3);
  EXPECT_EQ(term.Text.CurrentForeground, 2);
  EXPECT_EQ(term.Text.CurrentBackground, 3);
  EXPECT_EQ(term.Text.FontStyle, FontBold);
  EXPECT_TRUE(term.Text.DimAttr);
  EXPECT_TRUE(term.Text.ReverseAttr);
  // A restore uses up the saved state, and -1 marks that nothing is saved. That is what makes the
  // second ESC 8 below do nothing.
  EXPECT_EQ(term.Escape.SavedCursor.Col, -1);
  EXPECT_EQ(term.Escape.SavedCursor.Row, -1);
  // A second restore changes nothing.
  FeedEach(term, "\x1b[0m\x1b[9;9H\x1b" "8");
  EXPECT_EQ(term.Text.CursorRow, 9);
  EXPECT_EQ(term.Text.CurrentForeground, 7);
}

// MouseMode before and after one sequence. The modes 9, 1000, 1006 and 1015 own the flags 0x0001,
// 0x0010, 0x0100 and 0x1000. Setting one of the first two clears the other and leaves the upper
// pair alone, and the same holds the other way round: ?9h turns 0x1010 into 0x1001. Resetting a
// mode clears its own flag and no other, so ?9l turns 0x1111 into 0x1110.
struct ModeCase {
  const char* sequence;
  std::uint16_t before, after;
  bool accepted;
};

const ModeCase kModeCases[] = {
    {"\x1b[?9h", 0x0000, 0x0001, true},   {"\x1b[?9h", 0x1010, 0x1001, true},
    {"\x1b[?1000h", 0x0101, 0x0110, true}, {"\x1b[?1006h", 0x1011, 0x0111, true},
    {"\x1b[?1015h", 0x0100, 0x1000, true}, {"\x1b[?9l", 0x1111, 0x1110, true},
    {"\x1b[?1000l", 0x1111, 0x1101, true}, {"\x1b[?1006l", 0x1111, 0x1011, true},
    {"\x1b[?1015l", 0x1111, 0x0111, true}, {"\x1b[?1001h", 0x0001, 0x0001, false},
    {"\x1b[?25;9h", 0x0000, 0x0000, false}, {"\x1b[9h", 0x0000, 0x0000, false},
    {"\x1b[?4h", 0x0000, 0x0000, false},
};

TEST(Escape, ModesSetAndResetMouseFlags) {
  for (const ModeCase& c : kModeCases) {
    SCOPED_TRACE(c.sequence + 1);
    Terminal term(nullptr);
    // Written directly, so that a case can also start from a mix such as 0x1111, which setting the
    // modes one after another would not produce.
    term.Escape.MouseMode = c.before;
    FeedEach(term, c.sequence);
    EXPECT_EQ(term.Escape.MouseMode, c.after);
    // A rejected sequence shows up as text without its ESC, so the expected row is the sequence
    // from its second character on.
    EXPECT_EQ(term.Text.ScreenLine(1), testing::Padded(c.accepted ? "" : c.sequence + 1));
  }
}

TEST(Escape, CursorVisibility) {
  Terminal term(nullptr);
  FeedEach(term, "\x1b[?25l");
  EXPECT_FALSE(term.Text.CursorVisible);
  FeedEach(term, "\x1b[?25h");
  EXPECT_TRUE(term.Text.CursorVisible);
  // Without the question mark this is a different, unknown mode: it must be shown as text and must
  // not hide the cursor.
  FeedEach(term, "\x1b[25l");
  EXPECT_TRUE(term.Text.CursorVisible);
  EXPECT_EQ(term.Text.ScreenLine(1), testing::Padded("[25l"));
}

TEST(Escape, CursorReportGoesToTheSink) {
  testing::RecordingReplies replies;
  Terminal term(&replies);
  FeedEach(term, "\x1b[3;7H\x1b[6n");
  FeedEach(term, "\x1b[24;80Hx\x1b[6n");  // a pending wrap reports column 81
  // ASSERT rather than EXPECT, because the next two lines index the list and must not run when it
  // is shorter.
  ASSERT_EQ(replies.replies.size(), 2u);
  EXPECT_EQ(replies.replies[0], "\x1b[3;7R");
  EXPECT_EQ(replies.replies[1], "\x1b[24;81R");
  Terminal other(&replies);
  // The recorder already holds two replies, and of these three requests just the last is answered,
  // which gives 3. The other two are rejected and appear on the screen.
  FeedEach(other, "\x1b[5n\x1b[?6n\x1b[06n");  // only 6 asks; a leading zero is still 6
  EXPECT_EQ(replies.replies.size(), 3u);
  EXPECT_EQ(other.Text.ScreenLine(1), testing::Padded("[5n[?6n"));
  Terminal silent(nullptr);  // no sink: accepted all the same
  FeedEach(silent, "\x1b[6n");
  EXPECT_EQ(silent.Text.ScreenLine(1), testing::Padded(""));
}

// A constant time that differs from the 7 stored beforehand, so a stamp can be recognised exactly.
Stamp FixedClock() { return 12345; }

TEST(Escape, AcceptedSequencesStampLastEscSeqTime) {
  SetClockForTesting(FixedClock);
  Terminal term(nullptr);
  LastEscSeqTime = 7;
  // A rejected sequence and then an unfinished one must both leave the 7 in place; the stamp comes
  // with the J that completes ESC[2J.
  FeedEach(term, "\x1b[2z");
  EXPECT_EQ(LastEscSeqTime.load(), 7);
  FeedEach(term, "\x1b[2");
  EXPECT_EQ(LastEscSeqTime.load(), 7);
  FeedEach(term, "J");
  EXPECT_EQ(LastEscSeqTime.load(), 12345);
  // The clock and LastEscSeqTime live outside the terminal, so they are put back by hand.
  SetClockForTesting(nullptr);
  LastEscSeqTime = 0;
}

TEST(Escape, DiagnosticLinesInModeTwo) {
  Terminal term(nullptr);
  DiagMode = 2;
  // The four sequences cover the two outcomes with and without parameters. The last is ended by a
  // second ESC, which counts as part of the rejected sequence and is therefore printed too.
  const std::string out = testing::CaptureStdout([&] { FeedEach(term, "\x1b[2J\x1b[2z\x1b" "7\x1b[1\x1b"); });
  DiagMode = 1;
  const std::string quiet = testing::CaptureStdout([&] { FeedEach(term, "\x1b[2J\x1b[2z"); });
  // Set back before the comparisons, which run outside the capture so that their failure messages
  // reach the real output.
  DiagMode = 0;
  EXPECT_EQ(out, "PASS: <ESC>[2J\nFAIL: <ESC>[2z\nPASS: <ESC>7\nFAIL: <ESC>[1<ESC>\n");
  EXPECT_EQ(quiet, "");
}

TEST(Escape, ParameterReaders) {
  auto p = [](const char* s) { return ParamText(reinterpret_cast<const std::uint8_t*>(s), std::strlen(s)); };
  EXPECT_EQ(SingleValue(p("")), 0);
  EXPECT_EQ(SingleValue(p("0042")), 42);
  EXPECT_EQ(SingleValue(p("2147483647")), 2147483647);
  // 2147483647 is the largest 32-bit signed value and is still read; one more is refused, as are a
  // list and a text with a question mark.
  EXPECT_FALSE(SingleValue(p("2147483648")));
  EXPECT_FALSE(SingleValue(p("1;2")));
  EXPECT_FALSE(SingleValue(p("?5")));
  EXPECT_EQ(ParamCount(p("")), 0);
  // Counts the fields around the separators, so a lone semicolon gives two empty ones, while an
  // empty text gives 0. A question mark makes the text no plain list, which is reported as -1.
  EXPECT_EQ(ParamCount(p(";")), 2);
  EXPECT_EQ(ParamCount(p("1;2;3")), 3);
  EXPECT_EQ(ParamCount(p("?25")), -1);
  EXPECT_EQ(ParamValue(p("5;20"), 1), 5);
  EXPECT_EQ(ParamValue(p("5;20"), 2), 20);
  // Positions count from 1. A missing, empty or oversized field reads as 0, unlike SingleValue,
  // which refuses an oversized number.
  EXPECT_EQ(ParamValue(p("5;20"), 3), 0);
  EXPECT_EQ(ParamValue(p(";7"), 1), 0);
  EXPECT_EQ(ParamValue(p(";7"), 2), 7);
  EXPECT_EQ(ParamValue(p("1;;3"), 3), 3);
  EXPECT_EQ(ParamValue(p("99999999999;4"), 1), 0);
  std::vector<int> all;
  // The empty and the oversized field are passed on as 0 and not skipped, so the values keep their
  // positions.
  ForEachParamValue(p("1;;99999999999;4"), [&](std::int32_t v) { all.push_back(v); });
  EXPECT_EQ(all, (std::vector<int>{1, 0, 0, 4}));
}

// Hostile counts act at once and paint the same as their small equivalents.
TEST(Escape, HugeCountsPaintLikeSmallOnes) {
  // A cell font is set so that the terminals paint a picture that can be compared.
  const testing::TestCell cell = testing::TestFont();
  // The small counts are exactly what is left from row 10, column 5: rows 10 to 24 are 15 lines,
  // columns 5 to 80 are 76 cells, and column 80 is 75 steps away.
  struct {
    const char* huge;
    const char* small;
  } const cases[] = {{"\x1b[999999999L", "\x1b[15L"}, {"\x1b[999999999M", "\x1b[15M"},
                     {"\x1b[999999999P", "\x1b[76P"}, {"\x1b[999999999@", "\x1b[76@"},
                     {"\x1b[2147483647C", "\x1b[75C"}, {"\x1b[2147483647X", "\x1b[76X"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.huge + 1);
    Terminal a(nullptr), b(nullptr);
    for (Terminal* t : {&a, &b}) {
      t->SetCell(cell.font, cell.width, cell.height);
      FeedEach(*t, "\x1b[41;33m");
      for (int r = 1; r <= 24; ++r) FeedEach(*t, "\x1b[" + std::to_string(r) + "H" + RowName(r) + Repeat('=', 70));
      // Changes the background after the rows are written, so that cells painted in the current
      // colour afterwards stand out from the old ones.
      FeedEach(*t, "\x1b[44m\x1b[10;5H");
    }
    FeedEach(a, c.huge);
    FeedEach(b, c.small);
    for (int r = 1; r <= 24; ++r) EXPECT_EQ(a.Text.ScreenLine(r), b.Text.ScreenLine(r));
    EXPECT_EQ(a.Text.CursorCol, b.Text.CursorCol);
    // Compares the painted pixels too, since equal text does not prove that blanked cells got the
    // same colours.
    EXPECT_TRUE(a.Text.Picture() == b.Text.Picture());
  }
}

}  // namespace
}  // namespace quillet
