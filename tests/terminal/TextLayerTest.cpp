// The text layer as a table: prefilled rows, cursor, region and modes, then bytes
// fed through PutChar (one call per byte) and through PutText (one call for all),
// then the expected ScreenText rows (all others blank) and cursor.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "BellState.h"
#include "TermTestSupport.h"
#include "TextLayer.h"

namespace quillet {
namespace {

using testing::Padded;
using testing::Prefill;
using testing::ScreenDiff;

std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }
// Digit (c - 1) % 10 stands in column c: column 1 holds 0, column 10 holds 9, column 11 holds 0
// again. Neighbouring cells differ everywhere, so a row moved by a single column can't pass for
// the original.
const std::string kDigits80 = [] {
  std::string s;
  for (int i = 0; i < 80; ++i) s += static_cast<char>('0' + i % 10);
  return s;
}();

// The table fills the fields by position, so their order here is the order of the values in each
// case. Columns and rows count from 1. A row left out of prefill starts blank, and a row left out
// of rows must end blank.
struct TextCase {
  const char* name;
  std::vector<std::pair<int, std::string>> prefill;
  int startCol, startRow, top, bottom;
  bool insert;
  std::string input;
  std::vector<std::pair<int, std::string>> rows;
  // Column 81 means that column 80 has been written and the wrap is still pending; the row changes
  // only when the next character needs a cell.
  int col, row;
};

// Must stay below kDigits80, since globals in one source file are initialised in order and the
// cases copy from it. A worked tab case: "ab" leaves the cursor on 3, the tab blanks 3 to 8, "c"
// lands on 9, the next tab blanks 10 to 16, "d" lands on 17 and the cursor ends on 18. Literals
// such as "b\x0c" "c" are split because a hex escape would swallow a following hex digit, and the
// input with a zero byte gives its length so that it isn't cut short there.
const std::vector<TextCase> kTextCases = {
    {"80 characters leave a pending wrap", {}, 1, 1, 1, 24, false, Repeat('a', 80), {{1, Repeat('a', 80)}}, 81, 1},
    {"the 81st character lands on the next row", {}, 1, 1, 1, 24, false, Repeat('a', 80) + "b",
     {{1, Repeat('a', 80)}, {2, "b"}}, 2, 2},
    {"the 81st character on ScrollBottom scrolls the region first", {}, 1, 1, 1, 3, false,
     "L1\r\nL2\r\n" + Repeat('x', 80) + "y", {{1, "L2"}, {2, Repeat('x', 80)}, {3, "y"}}, 2, 3},
    {"CR with a pending wrap goes to column 1 of the same row", {}, 1, 1, 1, 24, false, Repeat('a', 80) + "\rb",
     {{1, "b" + Repeat('a', 79)}}, 2, 1},
    {"BS with a pending wrap goes to column 80", {}, 1, 1, 1, 24, false, Repeat('a', 80) + "\bb",
     {{1, Repeat('a', 79) + "b"}}, 81, 1},
    {"BS on column 1 stays and erases nothing", {{1, "abc"}}, 1, 1, 1, 24, false, "\b", {{1, "abc"}}, 1, 1},
    {"BS moves left without erasing", {}, 1, 1, 1, 24, false, "abc\b\b", {{1, "abc"}}, 2, 1},
    {"TAB from column 1 writes 8 blanks", {{1, "abcdefghijk"}}, 1, 1, 1, 24, false, "\tx", {{1, "        xjk"}}, 10, 1},
    {"TAB stops are every 8 columns", {}, 1, 1, 1, 24, false, "ab\tc\td", {{1, "ab      c       d"}}, 18, 1},
    {"TAB on column 80 writes one blank and leaves a pending wrap", {{1, kDigits80}}, 80, 1, 1, 24, false, "\t",
     {{1, kDigits80.substr(0, 79) + " "}}, 81, 1},
    {"TAB with a pending wrap on ScrollBottom scrolls first", {}, 1, 1, 1, 2, false, "L1\r\n" + Repeat('a', 80) + "\t",
     {{1, Repeat('a', 80)}}, 9, 2},
    {"TAB ignores insert mode", {{1, "abcdefghij"}}, 1, 1, 1, 24, true, "\t", {{1, "        ij"}}, 9, 1},
    {"LF keeps the column", {}, 1, 1, 1, 24, false, "ab\ncd", {{1, "ab"}, {2, "  cd"}}, 5, 2},
    {"VT and FF act like LF", {}, 1, 1, 1, 24, false, "a\x0b" "b\x0c" "c", {{1, "a"}, {2, " b"}, {3, "  c"}}, 4, 3},
    {"LF on row 24 below the region scrolls nothing", {{23, "r23"}, {24, "r24"}}, 5, 24, 1, 20, false, "\nx",
     {{23, "r23"}, {24, "r24 x"}}, 6, 24},
    {"LF on the region's bottom scrolls only the region",
     {{4, "r4"}, {5, "r5"}, {6, "r6"}, {20, "r20"}, {21, "keep21"}, {24, "keep24"}}, 1, 20, 5, 20, false, "\nX",
     {{4, "r4"}, {5, "r6"}, {19, "r20"}, {20, "X"}, {21, "keep21"}, {24, "keep24"}}, 2, 20},
    {"LF on row 24 with the full region scrolls the screen", {{1, "top"}, {24, "bottom"}}, 1, 24, 1, 24, false, "\nz",
     {{23, "bottom"}, {24, "z"}}, 2, 24},
    {"LF above the region moves down freely into it", {{1, "r1"}}, 1, 2, 5, 20, false, "\n\n\nq", {{1, "r1"}, {5, "q"}},
     2, 5},
    {"a wrap below the region stays on row 24", {}, 1, 24, 1, 20, false, Repeat('w', 80) + "v", {{24, "v" + Repeat('w', 79)}},
     2, 24},
    {"insert mode on column 10 pushes the row right", {{1, kDigits80}}, 10, 1, 1, 24, true, "Z",
     {{1, kDigits80.substr(0, 9) + "Z" + kDigits80.substr(9, 70)}}, 11, 1},
    {"insert mode on column 80 only overwrites", {{1, kDigits80}}, 80, 1, 1, 24, true, "Z",
     {{1, kDigits80.substr(0, 79) + "Z"}}, 81, 1},
    {"insert mode after a pending wrap inserts on the next row", {{2, kDigits80}}, 81, 1, 1, 24, true, "Z",
     {{2, "Z" + kDigits80.substr(0, 79)}}, 2, 2},
    {"ignored controls change nothing", {{3, "abc"}}, 5, 3, 1, 24, false, std::string("\x00\x1b\x10\x01\x1f", 5),
     {{3, "abc"}}, 5, 3},
    {"bytes outside printable ASCII show as ?", {}, 1, 1, 1, 24, false, "a\x7f\x80\xb0\xfe\xff" "b",
     {{1, "a?????b"}}, 8, 1},
    {"BEL draws nothing", {}, 1, 1, 1, 24, false, "a\x07" "b", {{1, "ab"}}, 3, 1},
};

// GoogleTest finds this by argument type and prints the case name in a failure instead of the raw
// bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextLayerTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextLayerTable, PutCharAndPutTextGiveTheScreen) {
  const TextCase& tc = GetParam();
  // Each pass builds its own layer from the same start state, so both ways of feeding are held to
  // one expected result and neither sees what the other left behind.
  for (const bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "PutText" : "PutChar");
    TextLayer text;
    // The text goes in before the region and insert mode are set, so those settings act on the
    // input alone.
    for (const auto& [row, s] : tc.prefill) Prefill(text, row, s);
    text.CursorCol = tc.startCol;
    text.CursorRow = tc.startRow;
    text.ScrollTop = tc.top;
    text.ScrollBottom = tc.bottom;
    text.InsertMode = tc.insert;
    const auto bytes = testing::Bytes(tc.input);
    if (whole) {
      text.PutText(bytes);
    } else {
      for (const std::uint8_t b : bytes) text.PutChar(b);
    }
    // ScreenDiff returns an empty string when all 24 rows match; otherwise the failure message
    // shows each wrong row with what was wanted.
    EXPECT_EQ(ScreenDiff(text, tc.rows), "");
    EXPECT_EQ(text.CursorCol, tc.col);
    EXPECT_EQ(text.CursorRow, tc.row);
    // No input in the table may alter the scroll region, even when it scrolls or wraps outside it.
    EXPECT_EQ(text.ScrollTop, tc.top);
    EXPECT_EQ(text.ScrollBottom, tc.bottom);
    // back() on an empty vector is undefined, so a case without input skips this check. The last
    // byte counts even if it drew nothing: the ignored-controls case must end with 0x1f here.
    if (!bytes.empty()) {
      EXPECT_EQ(text.LastShownChar, bytes.back());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TextLayerTable, ::testing::ValuesIn(kTextCases),
                         [](const ::testing::TestParamInfo<TextCase>& p) {
                           std::string n;
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "LF keeps the column" becomes LF_keeps_the_column. Names
                           // must stay unique after this, so two cases may not differ in
                           // punctuation alone. The cast is there because isalnum is undefined for
                           // negative char values.
                           for (const char c : std::string(p.param.name)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

TEST(TextLayer, IgnoredControlsLeaveCursorMovedDown) {
  TextLayer text;
  // Lowered by hand so that the flag can only be up again if one of the following bytes raised it.
  text.CursorMoved = false;
  for (const std::uint8_t b : {0x00, 0x1b, 0x10}) text.PutChar(b);
  EXPECT_FALSE(text.CursorMoved);
  // An ignored byte is still remembered as the last one, although it moves and draws nothing.
  EXPECT_EQ(text.LastShownChar, 0x10);
  text.PutChar('a');
  EXPECT_TRUE(text.CursorMoved);
}

TEST(TextLayer, TwentyBellsCountSixteen) {
  // BellCount is shared by all layers, so the test sets it before counting and puts it back to 0
  // at the end for whatever runs next.
  BellCount = 0;
  TextLayer text;
  for (int i = 0; i < 20; ++i) text.PutChar(7);
  // The count stops at 16 and the last four bells add nothing. Below that limit PutText adds one
  // for each bell byte: 3 + 2 = 5.
  EXPECT_EQ(BellCount.load(), 16);
  BellCount = 3;
  text.PutText(testing::Bytes("\x07\x07"));
  EXPECT_EQ(BellCount.load(), 5);
  BellCount = 0;
}

// Only -1 means "keep this coordinate". Other values are clamped to 1..80 and 1..24, so -5 becomes
// 1 and 99 becomes 24.
TEST(TextLayer, SetCursorClampsAndKeepsMinusOne) {
  TextLayer text;
  text.CursorMoved = false;
  text.SetCursor(-1, -1);
  EXPECT_TRUE(text.CursorMoved);  // raised even when nothing changed
  EXPECT_EQ(text.CursorCol, 1);
  text.SetCursor(200, 0);
  EXPECT_EQ(text.CursorCol, 80);
  EXPECT_EQ(text.CursorRow, 1);
  text.SetCursor(-5, 99);
  EXPECT_EQ(text.CursorCol, 1);
  EXPECT_EQ(text.CursorRow, 24);
  // Assigned directly, because SetCursor limits the column to 80 and so can't set up a pending
  // wrap.
  text.CursorCol = 81;
  text.SetCursor(-1, 3);  // moving only the row keeps a pending wrap
  EXPECT_EQ(text.CursorCol, 81);
  EXPECT_EQ(text.CursorRow, 3);
}

// act is a plain function pointer, so the lambdas in the table can't capture anything. As in
// TextCase, rows not listed must be blank.
struct AreaCase {
  const char* name;
  void (*act)(TextLayer&);
  std::vector<std::pair<int, std::string>> rows;
};

// Rows 1..5 hold letters that differ from row to row and column to column.
std::string RowText(int r) {
  std::string s;
  // Row 1 starts with 'I' (7 + 1 = 8) and row 2 with 'P' (14 + 1 = 15). Within rows 1 to 5 no two
  // rows share a letter in the same column, so a cell taken from the wrong row or column shows up.
  for (int c = 1; c <= 80; ++c) s += static_cast<char>('A' + (r * 7 + c) % 26);
  return s;
}
void FillFive(TextLayer& t) {
  for (int r = 1; r <= 5; ++r) Prefill(t, r, RowText(r));
}
// Both columns count from 1 and are included.
std::string WithBlanks(std::string s, int col1, int col2) {
  for (int c = col1; c <= col2; ++c) s[static_cast<std::size_t>(c - 1)] = ' ';
  return s;
}
// Cells(3, 10, 20, 2) is row 2 after an upward scroll of columns 10 to 20: those eleven cells come
// from row 3, the rest stay.
std::string Cells(int fromRow, int col1, int col2, int intoRow) {  // row intoRow with cells taken from fromRow
  std::string s = RowText(intoRow);
  const std::string from = RowText(fromRow);
  for (int c = col1; c <= col2; ++c) s[static_cast<std::size_t>(c - 1)] = from[static_cast<std::size_t>(c - 1)];
  return s;
}
// The erase leaves 79 characters and the added blank restores 80, which ScreenDiff would otherwise
// hide by padding.
std::string Deleted(int row, int col) {  // cell col removed, a blank comes in at 80
  std::string s = RowText(row);
  s.erase(static_cast<std::size_t>(col - 1), 1);
  return s + " ";
}
std::string Inserted(int row, int col1, int col2) {  // a blank at col1, cells up to col2 pushed right
  std::string s = RowText(row);
  s.insert(static_cast<std::size_t>(col1 - 1), " ");
  // The insert made the row 81 long, so index col2 now holds the cell that was in column col2.
  // With columns 3 to 10, old cells 3 to 9 move to 4 to 10, old cell 10 is dropped and 11 to 80
  // stay in place.
  s.erase(static_cast<std::size_t>(col2), 1);
  return s;
}

// Corners may come in either order and are clamped to the screen: ClearArea(-5, 2, 3, 3) blanks
// columns 1 to 3 of rows 2 and 3, and ShiftLine(80, 99, 1, +1) is left with the single cell in
// column 80. Scrolling rows 2 to 4 up puts row 3 into 2 and row 4 into 3, and row 4 turns blank,
// which is why it is absent from the expected rows.
const std::vector<AreaCase> kAreaCases = {
    {"ClearArea reversed corners clears all", [](TextLayer& t) { t.ClearArea(80, 24, 1, 1); }, {}},
    {"ClearArea clamps", [](TextLayer& t) { t.ClearArea(-5, 2, 3, 3); },
     {{1, RowText(1)}, {2, WithBlanks(RowText(2), 1, 3)}, {3, WithBlanks(RowText(3), 1, 3)}, {4, RowText(4)}, {5, RowText(5)}}},
    {"ScrollArea up over full rows", [](TextLayer& t) { t.ScrollArea(1, 2, 80, 4, +1); },
     {{1, RowText(1)}, {2, RowText(3)}, {3, RowText(4)}, {5, RowText(5)}}},
    {"ScrollArea down over full rows", [](TextLayer& t) { t.ScrollArea(1, 4, 80, 2, -1); },
     {{1, RowText(1)}, {3, RowText(2)}, {4, RowText(3)}, {5, RowText(5)}}},
    {"ScrollArea up over part of the width", [](TextLayer& t) { t.ScrollArea(20, 2, 10, 4, +1); },
     {{1, RowText(1)}, {2, Cells(3, 10, 20, 2)}, {3, Cells(4, 10, 20, 3)}, {4, WithBlanks(RowText(4), 10, 20)}, {5, RowText(5)}}},
    {"ScrollArea down over part of the width", [](TextLayer& t) { t.ScrollArea(10, 2, 20, 4, -1); },
     {{1, RowText(1)}, {2, WithBlanks(RowText(2), 10, 20)}, {3, Cells(2, 10, 20, 3)}, {4, Cells(3, 10, 20, 4)}, {5, RowText(5)}}},
    {"ScrollArea of one row blanks it", [](TextLayer& t) { t.ScrollArea(1, 3, 80, 3, +1); },
     {{1, RowText(1)}, {2, RowText(2)}, {4, RowText(4)}, {5, RowText(5)}}},
    {"ShiftLine left deletes a cell", [](TextLayer& t) { t.ShiftLine(3, 80, 1, -1); },
     {{1, Deleted(1, 3)}, {2, RowText(2)}, {3, RowText(3)}, {4, RowText(4)}, {5, RowText(5)}}},
    {"ShiftLine right inserts a blank", [](TextLayer& t) { t.ShiftLine(10, 3, 2, +1); },
     {{1, RowText(1)}, {2, Inserted(2, 3, 10)}, {3, RowText(3)}, {4, RowText(4)}, {5, RowText(5)}}},
    {"ShiftLine of one cell blanks it", [](TextLayer& t) { t.ShiftLine(80, 99, 1, +1); },
     {{1, WithBlanks(RowText(1), 80, 80)}, {2, RowText(2)}, {3, RowText(3)}, {4, RowText(4)}, {5, RowText(5)}}},
};

void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.name; }

class AreaTable : public ::testing::TestWithParam<AreaCase> {};

TEST_P(AreaTable, MovesAndBlanksCells) {
  TextLayer text;
  FillFive(text);
  // A position away from the top left corner, so that an operation that sent the cursor home would
  // be noticed.
  text.CursorCol = 7;
  text.CursorRow = 9;
  GetParam().act(text);
  EXPECT_EQ(ScreenDiff(text, GetParam().rows), "");
  EXPECT_EQ(text.CursorCol, 7);
  EXPECT_EQ(text.CursorRow, 9);
}

INSTANTIATE_TEST_SUITE_P(Cases, AreaTable, ::testing::ValuesIn(kAreaCases));

// A count of passes done at once equals that many single passes.
TEST(TextLayer, CountedScrollsAndShiftsEqualRepeatedOnes) {
  // The fixed seed repeats the same rounds on every run with the same library, so a failing round
  // can be reproduced.
  std::mt19937 rng(42);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 400; ++round) {
    TextLayer once, repeated;
    for (TextLayer* t : {&once, &repeated}) {
      // r % 5 and r % 7 together repeat only after 35 rows, so all 24 rows differ. Cutting up to
      // six characters from the front also leaves blanks at the right end.
      for (int r = 1; r <= 24; ++r) Prefill(*t, r, RowText(r % 5 + 1).substr(static_cast<std::size_t>(r % 7)));
      // Set after the text is drawn, so this colour can only reach cells that the scrolls and
      // shifts write.
      t->CurrentBackground = round % 8;
    }
    // The ranges reach past both screen edges and the corners come in any order. A count of 0 must
    // do nothing, and counts above 24 exceed the height of the tallest area.
    const int a = pick(-3, 84), b = pick(-3, 84), c = pick(-3, 27), d = pick(-3, 27), dir = pick(0, 1) ? 1 : -1;
    const int count = pick(0, 30);
    SCOPED_TRACE(::testing::Message() << a << "," << c << " " << b << "," << d << " dir " << dir << " x" << count);
    if (round % 2 == 0) {
      // a and b are columns, c and d are rows; ScrollArea takes them as two corners, ShiftLine
      // takes both columns and then the row. Leaving out the count means one pass.
      once.ScrollArea(a, c, b, d, dir, count);
      for (int i = 0; i < count; ++i) repeated.ScrollArea(a, c, b, d, dir);
    } else {
      once.ShiftLine(a, b, c, dir, count);
      for (int i = 0; i < count; ++i) repeated.ShiftLine(a, b, c, dir);
    }
    for (int r = 1; r <= 24; ++r) {
      ASSERT_EQ(once.ScreenLine(r), repeated.ScreenLine(r)) << "row " << r;
      // PaintAt takes the row first, unlike DrawCell. Comparing it catches cells that read the
      // same but are painted differently.
      for (int col = 1; col <= 80; ++col) ASSERT_EQ(once.PaintAt(r, col), repeated.PaintAt(r, col));
    }
  }
}

TEST(TextLayer, PutTextStoresTheSameCellsAsPutChar) {
  std::vector<std::uint8_t> all;
  // Starting at 0x20 leaves out the control bytes, so each of the 224 bytes fills one cell: rows 1
  // and 2 completely and row 3 up to column 64. Row 4 must stay untouched in both layers.
  for (int b = 0x20; b <= 0xFF; ++b) all.push_back(static_cast<std::uint8_t>(b));
  for (int style = 0; style < 4; ++style) {
    for (const bool reverse : {false, true}) {
      TextLayer one, run;
      for (TextLayer* t : {&one, &run}) {
        t->FontStyle = static_cast<FontStyleSet>(style);
        t->ReverseAttr = reverse;
        t->CurrentForeground = 3;
        t->CurrentBackground = 4;
      }
      for (const std::uint8_t b : all) one.PutChar(b);
      run.PutText(all);
      for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 80; ++c) ASSERT_EQ(one.PaintAt(r, c), run.PaintAt(r, c)) << style << reverse << " " << r << "," << c;
    }
  }
}

TEST(TextLayer, InvalidDirectionsAreReportedAndChangeNothing) {
  TextLayer text;
  FillFive(text);
  std::vector<std::string> messages;
  // The text is copied into strings because the test reads it after the calls that produced it
  // have returned.
  text.SetMessageHook([&](std::string_view m) { messages.emplace_back(m); });
  text.ScrollArea(1, 1, 80, 24, 0);
  text.ShiftLine(1, 80, 1, 2);
  // Each bad call reports exactly once. ASSERT rather than EXPECT, because the lines below index
  // into the vector.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "invalid area scroll value (+1,-1 required)");
  EXPECT_EQ(messages[1], "invalid line scroll value (+1,-1 required)");
  EXPECT_EQ(text.ScreenLine(1), RowText(1));
  EXPECT_EQ(text.ScreenLine(5), RowText(5));
}

class RecordingSink : public CharSink {
 public:
  bool LoggingOn() const override { return on; }
  void LogChar(std::uint8_t ch) override {
    logged += static_cast<char>(ch);
    // The character that reaches the limit is still recorded before logging goes off: with
    // failAfter 3, "abc" is kept. A limit of 0 never turns logging off.
    if (failAfter > 0 && static_cast<int>(logged.size()) >= failAfter) on = false;  // a write error
  }
  bool on = true;
  int failAfter = 0;
  std::string logged;
};

TEST(TextLayer, LogsPrintableTabLfCrOnly) {
  // Bytes 0x7f, 0x80 and 0xff appear on the screen as ? but stay out of the log. The final z shows
  // that logging carries on after the bytes it skips.
  const std::string stream = std::string("OK\r\n\tx\x07\x08\x0b\x0c\x7f\x80\xff\x1b\x10", 15) + "z";
  for (const bool whole : {false, true}) {
    TextLayer text;
    RecordingSink sink;
    text.SetLogSink(&sink);
    const auto bytes = testing::Bytes(stream);
    if (whole) {
      text.PutText(bytes);
    } else {
      for (const std::uint8_t b : bytes) text.PutChar(b);
    }
    // The tab is logged as the one byte received, not as the blanks it draws.
    EXPECT_EQ(sink.logged, "OK\r\n\txz");
  }
}

TEST(TextLayer, LoggingStopsWhenTheWriterTurnsItOff) {
  for (const bool whole : {false, true}) {
    TextLayer text;
    RecordingSink sink;
    // The sink switches itself off in the middle of a PutText call, so the layer has to ask
    // LoggingOn again between characters; asking once for the whole run would log more than "abc".
    // The screen must still get all six letters.
    sink.failAfter = 3;
    text.SetLogSink(&sink);
    const auto bytes = testing::Bytes("abcdef\r\n");
    if (whole) {
      text.PutText(bytes);
    } else {
      for (const std::uint8_t b : bytes) text.PutChar(b);
    }
    EXPECT_EQ(sink.logged, "abc");
    EXPECT_EQ(text.ScreenLine(1), Padded("abcdef"));
  }
}

TEST(TextLayer, NothingIsLoggedWhileLoggingIsOff) {
  TextLayer text;
  RecordingSink sink;
  sink.on = false;
  text.SetLogSink(&sink);
  text.PutText(testing::Bytes("abc\r\n"));
  // Both entry points have to respect the switch, so one byte goes through PutChar as well.
  text.PutChar('d');
  EXPECT_EQ(sink.logged, "");
}

TEST(TextLayer, BacklogKeepsScreenTextExact) {
  TextLayer text;
  // Under a backlog the picture may keep old pixels, but the stored text and the cursor may not
  // lag behind.
  text.RxBacklogHigh = true;
  text.PutText(testing::Bytes("fast\r\nlane"));
  EXPECT_EQ(text.ScreenLine(1), Padded("fast"));
  EXPECT_EQ(text.ScreenLine(2), Padded("lane"));
  EXPECT_EQ(text.CursorCol, 5);
}

// "LF also returns": a board sending bare LF draws straight lines; CR LF is unchanged.
TEST(TextLayer, LfAlsoReturnsAsCrLf) {
  for (const bool option : {false, true}) {
    TextLayer text;
    text.LfAlsoReturns = option;
    text.PutText(testing::Bytes("one\ntwo\r\nthree\n"));
    EXPECT_EQ(text.ScreenLine(1), Padded("one")) << option;
    // With the option off, the bare LF after "one" leaves the cursor on column 4, so "two" gets
    // three blanks in front. The CR before the second LF returns it, so "three" starts at column 1
    // either way, and its own LF then leaves column 6, or 1 with the option on.
    EXPECT_EQ(text.ScreenLine(2), Padded(option ? "two" : "   two")) << option;
    EXPECT_EQ(text.ScreenLine(3), Padded("three")) << option;
    EXPECT_EQ(text.CursorCol, option ? 1 : 6);
    EXPECT_EQ(text.CursorRow, 4);
  }
}

// The shown-text tap sees the bytes that reached the text layer, in order, whatever
// the log does with them.
TEST(TextLayer, ShownTextTapSeesEveryByteInOrder) {
  struct Tap : ShownTextTap {
    // Appending makes the test independent of how many pieces PutText hands over; only the bytes
    // and their order count. They are copied here since the span doesn't own them.
    void Shown(std::span<const std::uint8_t> b) override { seen.append(b.begin(), b.end()); }
    std::string seen;
  } tap;
  TextLayer text;
  text.SetShownTap(&tap);
  // The literal is split after \x1b because the a of "after" is a hex digit and would become part
  // of the escape.
  const std::string bytes = "plain \xB0text\r\n\x07\x1b" "after";
  text.PutText(testing::Bytes(bytes));
  text.PutChar('!');
  EXPECT_EQ(tap.seen, bytes + "!");
}

}  // namespace
}  // namespace quillet
