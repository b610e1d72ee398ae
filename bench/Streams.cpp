/*
 * Builds pseudo-random terminal input for the benchmark, one string per kind of work: a coloured
 * listing, screen editing and drawing commands. Each generator seeds its own mt19937 with a
 * constant, so one build produces the same bytes on every run and timings stay comparable. The
 * size is tested between complete lines, redraw rounds or command groups, so a stream does not
 * stop inside an escape sequence and may run past the requested size.
 */
#include "Streams.h"

#include <random>

namespace quillet::bench {

namespace {

const char* const kKeywords[] = {"PRINT", "IF", "THEN", "GOTO", "GOSUB", "FOR", "NEXT", "DIM", "LET", "INPUT", "RETURN", "POKE"};
const char* const kWords[] = {"A", "B$", "X(I)", "COUNT", "SUM", "N%", "Y*2", "(A+B)/3", "SIN(T)", "LEFT$(S$,4)", "42", "3.14159"};

std::string Num(unsigned v) { return std::to_string(v); }

}  // namespace

std::string ListingStream(std::size_t size) {
  std::mt19937 rng(1);
  std::string s;
  s.reserve(size + 200);
  unsigned line = 10;
  while (s.size() < size) {
    std::string text = "\x1b[33m" + Num(line) + "\x1b[37m ";
    std::size_t shown = Num(line).size() + 1;
    line += 10;
    // The limit is drawn anew at each test, from 60 to 80, so line lengths vary. shown counts
    // visible columns and leaves out the colour sequences.
    while (shown < 60 + rng() % 21) {
      std::string piece;
      std::string colour;
      switch (rng() % 4) {
        case 0: colour = "\x1b[1;36m"; piece = kKeywords[rng() % std::size(kKeywords)]; break;
        case 1: colour = "\x1b[32m"; piece = "\"HELLO, WORLD " + Num(rng() % 1000) + "\""; break;
        case 2: colour = "\x1b[0;37m"; piece = kWords[rng() % std::size(kWords)]; break;
        default: colour = "\x1b[2;35m"; piece = ": REM " + std::string(kWords[rng() % std::size(kWords)]); break;
      }
      piece += ' ';
      // Cuts the piece at column 80: with 75 columns shown, "RETURN " keeps 5 characters. shown
      // never passes 80, so the subtraction cannot wrap.
      if (shown + piece.size() > 80) piece.resize(80 - shown);
      text += colour + piece;
      shown += piece.size();
    }
    s += text + "\x1b[0m\r\n";
  }
  return s;
}

std::string EditorStream(std::size_t size) {
  std::mt19937 rng(2);
  auto below = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
  auto at = [](unsigned row, unsigned col) { return "\x1b[" + Num(row) + ";" + Num(col) + "H"; };
  std::string s;
  s.reserve(size + 4000);
  while (s.size() < size) {
    // Redraw the whole screen, then edit for a while.
    s += "\x1b[r\x1b[0m\x1b[2J\x1b[H";
    for (unsigned r = 1; r <= 23; ++r) {
      s += at(r, 1) + "\x1b[36m" + Num(r * 10) + " \x1b[37m";
      for (unsigned n = 10 + below(60); n > 0; --n) s += static_cast<char>('a' + below(26));
      s += "\x1b[K";
    }
    s += at(24, 1) + "\x1b[7m -- EDIT --  line 1  col 1" + std::string(52, ' ') + "\x1b[0m";
    for (unsigned step = 0; step < 200; ++step) {
      const unsigned row = 2 + below(20), col = 1 + below(70);
      switch (below(9)) {
        case 0: s += at(row, col) + "\x1b[K"; break;
        // No scroll region is in force here, so inserted lines push the status row down too; the
        // next full redraw restores it.
        case 1: s += at(row, 1) + "\x1b[" + Num(1 + below(3)) + "L"; break;
        case 2: s += at(row, 1) + "\x1b[" + Num(1 + below(3)) + "M"; break;
        case 3: s += at(row, col) + "\x1b[" + Num(1 + below(5)) + "P"; break;
        case 4: s += at(row, col) + "\x1b[4h" + "ins" + "\x1b[4l"; break;
        case 5:
          // Two indexes at the bottom margin, row 23, scroll the region up twice; a reverse index
          // at its top, row 2, scrolls it down once. The literals are split because D is a hex
          // digit and would otherwise be read as part of \x1b.
          s += "\x1b[2;23r" + at(23, 1) + "\x1b" "D\x1b" "D" + at(2, 1) + "\x1bM" + "\x1b[r";
          break;
        case 6: s += "\x1b" "7" + at(24, 15) + "\x1b[7m" + Num(row) + "  col " + Num(col) + "\x1b[0m\x1b" "8"; break;
        case 7: s += at(row, col) + "\x1b[1;33m" + "word" + "\x1b[0m"; break;
        default:
          s += at(row, col);
          for (unsigned n = 1 + below(12); n > 0; --n) s += static_cast<char>('a' + below(26));
          break;
      }
    }
  }
  return s;
}

std::string GraphicsStream(std::size_t size) {
  std::mt19937 rng(3);
  auto below = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
  std::string s;
  s.reserve(size + 200);
  while (s.size() < size) {
    const unsigned x = below(600), y = below(360);
    // On average, 20 draws give 1 ink change, 1 box, 5 plots and 13 lines.
    switch (below(20)) {
      case 0:
        s += "\x10INK " + Num(below(256)) + "," + Num(below(256)) + "," + Num(below(256)) + ",1\r\n";
        break;
      case 1: {
        // A small closed box in the current ink, then a fill inside it.
        const unsigned w = 4 + below(12), h = 4 + below(12);
        const std::string x1 = Num(x), y1 = Num(y), x2 = Num(x + w), y2 = Num(y + h);
        s += "\x10MOVETO " + x1 + "," + y1 + "\r\n\x10" "DRAWTO " + x2 + "," + y1 + "\r\n\x10" "DRAWTO " + x2 + "," + y2 +
             "\r\n\x10" "DRAWTO " + x1 + "," + y2 + "\r\n\x10" "DRAWTO " + x1 + "," + y1 + "\r\n";
        // w and h are at least 4, so the centre lies strictly inside the outline: a 4 by 4 box
        // from 100,50 ends at 104,54 and is filled from 102,52.
        s += "\x10" "FILL " + Num(x + w / 2) + "," + Num(y + h / 2) + "\r\n";
        break;
      }
      case 2:
      case 3:
      case 4:
      case 5:
      case 6:
        s += "\x10PLOT " + Num(x) + "," + Num(y) + "\r\n";
        break;
      default:
        s += "\x10LINE " + Num(x) + "," + Num(y) + "," + Num(x + below(40)) + "," + Num(y + below(40)) + "\r\n";
        break;
    }
  }
  return s;
}

}  // namespace quillet::bench
