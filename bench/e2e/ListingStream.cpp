/*
 * Generates a repeatable coloured listing and keeps, beside the bytes, a model of the text they
 * leave on the screen. Opening has to come first, since it fills the rows that Remember shifts for
 * each line from AppendLine. Every line is derived from its number alone, so two streams of the
 * same length are identical. MarkerBlock replaces the model with its own rows, and ExpectedScreen
 * returns whichever of the two applies.
 */
#include "ListingStream.h"

#include <cstdio>
#include <utility>

namespace quillet::bench {

namespace {

// Must stay above the colours: objects in one source file are initialised from top to bottom, and
// Sgr reads ESC while the colours are being built.
const std::string ESC = "\x1b";
std::string Sgr(const char* p) { return ESC + "[" + p + "m"; }

// Colours of a highlighted listing.
const std::string Number = Sgr("0;33"), Keyword = Sgr("1;36"), Plain = Sgr("0;37"),
                  Text = Sgr("32"), Value = Sgr("35"), Comment = Sgr("2;34"), Reset = Sgr("0");

// Scrambles a line number so that neighbouring lines look unlike. The products wrap modulo 2^64,
// which is well defined for unsigned types.
std::uint32_t Mix(std::uint64_t n) {
  std::uint64_t x = n * 0x9E3779B97F4A7C15ull;
  x ^= x >> 29;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 32;
  return static_cast<std::uint32_t>(x);
}

struct Piece {
  const std::string* colour;
  std::string text;
};

std::string Num(std::uint64_t v) { return std::to_string(v); }

// The statement of program line `line`, as coloured pieces.
std::vector<Piece> Statement(std::uint64_t line, std::uint32_t h) {
  // Operands come from different parts of the hash: a is 0 to 97 exclusive, b is 0 to 999, v is
  // one letter from A to Z. Three further bits pick the statement.
  const std::string a = Num(h % 97), b = Num((h >> 8) % 1000), v(1, static_cast<char>('A' + (h >> 16) % 26));
  switch ((h >> 20) % 8) {
    case 0: return {{&Keyword, "PRINT "}, {&Text, "\"TOTAL FOR ROW \""}, {&Plain, "; " + v + "; "},
                    {&Text, "\" IS \""}, {&Plain, "; T(" + v + ")"}};
    case 1: return {{&Keyword, "FOR "}, {&Plain, v + " = "}, {&Value, "1"}, {&Keyword, " TO "},
                    {&Value, b}, {&Keyword, " STEP "}, {&Value, a}};
    case 2: return {{&Keyword, "IF "}, {&Plain, v + " > "}, {&Value, b}, {&Keyword, " THEN GOTO "},
                    {&Value, Num(line * 10 + 500)}};
    case 3: return {{&Keyword, "LET "}, {&Plain, "A(" + v + ") = A(" + v + " - 1) * "}, {&Value, a},
                    {&Plain, " + "}, {&Value, b}};
    case 4: return {{&Keyword, "GOSUB "}, {&Value, Num(9000 + h % 900)}, {&Plain, " : "},
                    {&Keyword, "REM "}, {&Comment, "DRAW THE BOX AROUND THE TABLE"}};
    case 5: return {{&Keyword, "NEXT "}, {&Plain, v}};
    case 6: return {{&Keyword, "INPUT "}, {&Text, "\"HOW MANY ITEMS\""}, {&Plain, "; N" + v}};
    default: return {{&Keyword, "DATA "}, {&Value, a + ", " + b + ", " + Num(h % 4099) + ", " + Num(h % 31)}};
  }
}

}  // namespace

std::string ListingStream::Opening() {
  header_ = std::string(ProbeWidth, ' ') + " LISTING.BAS   Quillet receive benchmark";
  header_.resize(Columns, ' ');
  shown_.assign(Rows - 1, std::string(Columns, ' '));
  // Region 2-24 (ESC[r also homes the cursor), header on row 1, cursor to the bottom.
  return Reset + ESC + "[2J" + ESC + "[2;24r" + Probe(0) + ESC + "[1;" + std::to_string(ProbeWidth + 1) + "H" +
         Sgr("1;37") + header_.substr(ProbeWidth) + Reset + ESC + "[24;1H";
}

void ListingStream::AppendLine(std::string& out) {
  const std::uint64_t line = ++lines_;
  const std::uint32_t h = Mix(line);
  // 40 to 80 columns; an 80-column line leaves a pending wrap that the CR cancels.
  const std::size_t width = 40 + h % 41;
  std::vector<Piece> pieces{{&Number, Num(line * 10) + " "}};
  for (Piece& p : Statement(line, h)) pieces.push_back(std::move(p));
  pieces.push_back({&Comment, " : REM LINE " + Num(line * 10) + " OF THE BENCHMARK PROGRAM, KEEP IT TIDY AND SHORT"});

  std::string shown;
  for (const Piece& p : pieces) {
    // Only text counts towards the width, not the colour sequences. With width 40 and 38 cells
    // filled, the next piece gives its first 2 characters and the loop ends.
    if (shown.size() >= width) break;
    const std::string part = p.text.substr(0, width - shown.size());
    out += *p.colour;
    out += part;
    shown += part;
  }
  out += Reset;
  out += "\r\n";
  Remember(std::move(shown));
}

void ListingStream::Remember(std::string text) {
  text.resize(Columns, ' ');
  // The line was written on the bottom row; its LF scrolled it up by one.
  shown_.pop_front();
  // After the pop, the last entry is the blank bottom row the line was written on. The text takes
  // its place and a new blank row follows, so the count stays at 23.
  shown_.back() = std::move(text);
  shown_.push_back(std::string(Columns, ' '));
}

// Row 1 lies outside the scroll region, so the block stays put while the listing moves. Index 0
// gives background 41, index 5 gives 46, and index 6 is back at 41.
std::string ListingStream::Probe(int index) {
  return ESC + "7" + ESC + "[1;1H" + ESC + "[4" + std::to_string(ProbeColour(index)) + "m" +
         std::string(ProbeWidth, ' ') + ESC + "8";
}

std::string ListingStream::MarkerBlock() {
  // ESC[r gives the whole screen back to scrolling; then clear and home.
  std::string out = Reset + ESC + "[r" + ESC + "[2J" + ESC + "[H";
  marker_.clear();
  for (int row = 1; row <= Rows; ++row) {
    char text[Columns + 1];
    // The leading blanks keep the text clear of the cells a later probe paints on row 1.
    std::snprintf(text, sizeof text, "%*sMARKER %02d OF 24 -- ROW %02d, LISTING LINES SENT %llu", ProbeWidth, "",
                  row, row, static_cast<unsigned long long>(lines_));
    std::string line(text);
    // Row 1 ends in "a", row 3 in "ccc", so rows differ in length as well as in number. The resize
    // cuts what passes column 80.
    line.append(static_cast<std::size_t>(row), static_cast<char>('a' + row - 1));
    line.resize(Columns, ' ');
    out += Sgr(row % 2 ? "1;32" : "0;33") + line.substr(0, line.find_last_not_of(' ') + 1);
    // A line end after row 24 would scroll the block up and lose row 1.
    if (row < Rows) out += "\r\n";
    marker_.push_back(line);
  }
  return out + Reset;
}

std::vector<std::string> ListingStream::ExpectedScreen() const {
  // Once a marker block was sent it is the whole answer; lines appended after it would not show up
  // here.
  if (!marker_.empty()) return marker_;
  std::vector<std::string> screen{header_};
  screen.insert(screen.end(), shown_.begin(), shown_.end());
  return screen;
}

}  // namespace quillet::bench
