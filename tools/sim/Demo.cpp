/*
 * Builds the byte strings for the colour table, the graphics picture and the editor demo; nothing
 * here writes to the line or waits. Small helpers wrap SGR codes, cursor moves and graphics
 * commands, and the larger functions join their results into one string. The picture's parts use
 * fixed design coordinates that a shared Scale converts to the real layer size. The editor demo
 * comes back as timed steps, and each step relies on the screen, scroll region and row contents
 * that the steps before it have left.
 */
#include "Demo.h"

#include <array>
#include <cmath>
#include <numbers>

namespace quillet {
namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::array<std::string_view, 8> kColourNames = {"black", "red",     "green", "yellow",
                                                          "blue",  "magenta", "cyan",  "white"};

std::string sgr(std::string_view params) { return "\x1b[" + std::string(params) + "m"; }

// Cuts or fills the text to exactly the given width, so a reverse-video bar covers the whole row
// and leaves nothing of a longer text before it.
std::string padded(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

// Designed on a 640 x 384 layer and scaled to the terminal's.
struct Scale {
  double sx, sy;
  // Rounds to the nearest pixel, halves away from zero. On a layer 320 wide sx is 0.5, so 637
  // becomes 318.5 and then 319, the last column.
  int x(double v) const { return static_cast<int>(std::lround(v * sx)); }
  int y(double v) const { return static_cast<int>(std::lround(v * sy)); }
};

std::string ink(int r, int g, int b, int width) { return graphicsCommand("INK", {r, g, b, width}); }

std::string label(int row, int col, std::string_view colour, std::string_view text) {
  return cursorTo(row, col) + sgr(colour) + std::string(text) + std::string(kReset);
}

// Draws 24 rays, 15 degrees apart, from one centre. The six inks repeat four times and the widths
// run 1, 2, 3. Ray 6 points at 90 degrees and ends at (110, 225) before scaling. As x and y scale
// separately, the rays fill an ellipse when the layer has other proportions.
std::string sunburst(const Scale& s) {
  static constexpr std::array<std::array<int, 3>, 6> kInks = {
      {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255}, {255, 0, 255}}};
  std::string out;
  const double cx = 110, cy = 140, r = 85;
  for (int i = 0; i < 24; ++i) {
    const auto& c = kInks[i % kInks.size()];
    const double a = i * std::numbers::pi / 12;
    out += ink(c[0], c[1], c[2], 1 + i % 3);
    out += graphicsCommand("LINE", {s.x(cx), s.y(cy), s.x(cx + r * std::cos(a)), s.y(cy + r * std::sin(a))});
  }
  return out;
}

std::string arcs(const Scale& s) {
  std::string out;
  // The four quarter arcs share this bounding box, so together they close one ellipse in four
  // colours.
  const int x1 = s.x(240), y1 = s.y(55), x2 = s.x(400), y2 = s.y(225);
  out += ink(255, 0, 0, 4) + graphicsCommand("ARC", {x1, y1, x2, y2, 0, 90});
  out += ink(0, 255, 0, 4) + graphicsCommand("ARC", {x1, y1, x2, y2, 90, 180});
  out += ink(0, 0, 255, 4) + graphicsCommand("ARC", {x1, y1, x2, y2, 180, 270});
  out += ink(255, 255, 0, 4) + graphicsCommand("ARC", {x1, y1, x2, y2, 270, 360});
  // Equal bearings draw the whole ellipse.
  out += ink(255, 0, 255, 1) + graphicsCommand("ARC", {s.x(270), s.y(100), s.x(370), s.y(180), 0, 0});
  return out;
}

std::string filledShapes(const Scale& s) {
  std::string out;
  // A triangle outlined in the ink and filled with it.
  out += ink(0, 255, 255, 2);
  out += graphicsCommand("MOVETO", {s.x(540), s.y(60)});
  out += graphicsCommand("DRAWTO", {s.x(615), s.y(220)});
  out += graphicsCommand("DRAWTO", {s.x(465), s.y(220)});
  // This returns to the MOVETO point and closes the outline. The FILL point lies inside it: at y =
  // 160 the sides stand near x = 493 and x = 587.
  out += graphicsCommand("DRAWTO", {s.x(540), s.y(60)});
  out += graphicsCommand("FILL", {s.x(540), s.y(160)});
  // A circle filled in another colour on top of it.
  out += ink(255, 128, 0, 1);
  out += graphicsCommand("ARC", {s.x(515), s.y(150), s.x(565), s.y(200), 0, 0});
  out += graphicsCommand("FILL", {s.x(540), s.y(175)});
  return out;
}

std::string sineDots(const Scale& s) {
  std::string out = ink(0, 255, 0, 1);
  // Gives 151 dots. The sine repeats every 150 units, so four waves fit between 20 and 620, and y
  // stays within 275 to 325, between the frame's divider at 262 and its edge at 362.
  for (int x = 20; x <= 620; x += 4) {
    const double y = 300 + 25 * std::sin((x - 20) * std::numbers::pi / 75);
    out += graphicsCommand("PLOT", {s.x(x), s.y(y)});
  }
  return out;
}

std::string frame(const Scale& s) {
  std::string out = ink(255, 255, 255, 1);
  out += graphicsCommand("MOVETO", {s.x(2), s.y(20)});
  out += graphicsCommand("DRAWTO", {s.x(637), s.y(20)});
  out += graphicsCommand("DRAWTO", {s.x(637), s.y(362)});
  out += graphicsCommand("DRAWTO", {s.x(2), s.y(362)});
  out += graphicsCommand("DRAWTO", {s.x(2), s.y(20)});
  out += graphicsCommand("LINE", {s.x(2), s.y(262), s.x(637), s.y(262)});
  return out;
}

// A statement of the editor demo with its keyword and strings coloured.
std::string colouredStatement(std::string_view keyword, std::string_view rest) {
  std::string s = sgr("1;36") + std::string(keyword) + std::string(kReset);
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '"') {
      const std::size_t end = rest.find('"', i + 1);
      // An unclosed quote colours everything up to the end of the text.
      const std::size_t stop = end == std::string_view::npos ? rest.size() : end + 1;
      s += sgr("32") + std::string(rest.substr(i, stop - i)) + std::string(kReset);
      // The loop's own increment then moves past the string. For a space followed by "HELLO" in
      // quotes, i is 1 and stop is 8, so i becomes 7 here and the loop ends at 8.
      i = stop - 1;
    } else {
      s += rest[i];
    }
  }
  return s;
}

std::string colouredLine(std::string_view number, std::string_view keyword, std::string_view rest) {
  return sgr("33") + std::string(number) + std::string(kReset) + " " + colouredStatement(keyword, rest);
}

std::string statusLine(std::string_view text) {
  return cursorTo(24, 1) + sgr("7") + padded(text, 80) + std::string(kReset);
}

}  // namespace

std::string graphicsCommand(std::string_view word, std::initializer_list<int> args) {
  std::string s = "\x10" + std::string(word);
  bool first = true;
  for (int a : args) {
    s += first ? " " : ",";
    s += std::to_string(a);
    first = false;
  }
  s += '\r';
  return s;
}

std::string cursorTo(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

std::string colorsText() {
  std::string out = "foreground 30-37:";
  for (int i = 0; i < 8; ++i)
    out += " " + sgr(std::to_string(30 + i)) + std::string(kColourNames[i]) + std::string(kReset);
  out += "\r\nbackground 40-47:";
  for (int i = 0; i < 8; ++i) {
    // Yellow, cyan and white backgrounds get black text and the others white, to keep the names
    // readable. Yellow, for example, gives "43;30".
    const std::string fg = i == 7 || i == 3 || i == 6 ? "30" : "37";
    out += " " + sgr(std::to_string(40 + i) + ";" + fg) + std::string(kColourNames[i]) + std::string(kReset);
  }
  out += "\r\nattributes: " + sgr("1") + "bold" + std::string(kReset) + " " + sgr("2") + "dim" +
         std::string(kReset) + " " + sgr("4") + "underline" + std::string(kReset) + " " + sgr("7") +
         "reverse" + std::string(kReset) + " " + sgr("1;31") + "bold red" + std::string(kReset) + " " +
         sgr("2;32") + "dim green" + std::string(kReset) + " " + sgr("7;34") + "reverse blue" +
         std::string(kReset) + "\r\n";
  return out;
}

std::string demoPicture(int width, int height) {
  // The division must be in floating point: 320 / 640 in integers would be 0 and collapse the
  // picture to a point.
  const Scale s{width / double(kDefaultLayerWidth), height / double(kDefaultLayerHeight)};
  std::string out = std::string(kReset) + "\x1b[2J";
  // Pixels count from 0, so the far corner is one less than the size.
  out += graphicsCommand("CLEAR", {0, 0, width - 1, height - 1});
  out += label(1, 30, "1;33", "QUILLET GRAPHICS DEMO");
  out += frame(s);
  out += sunburst(s);
  out += arcs(s);
  out += filledShapes(s);
  out += sineDots(s);
  out += label(16, 10, "1;31", "LINE");
  out += label(16, 37, "1;32", "ARC");
  out += label(16, 64, "1;36", "FILL");
  out += label(22, 4, "32", "PLOT");
  out += label(22, 30, "37", "MOVETO/DRAWTO frame, layer ") + std::to_string(width) + "x" +
         std::to_string(height);
  // The hint stands at the right so that the prompt on row 24 leaves it whole.
  out += cursorTo(24, 57) + "(CLS clears the picture)" + cursorTo(24, 1);
  // The last cursor move puts the prompt at column 1, while the 24-character hint fills columns 57
  // to 80.
  return out;
}

std::string clearScreenAndLayer() {
  // Coordinates beyond the layer are clipped, so this covers any layer size.
  return std::string(kReset) + "\x1b[2J\x1b[H" + graphicsCommand("CLEAR", {0, 0, 32767, 32767});
}

std::vector<ScriptStep> editorScript(Ms stepMs) {
  std::vector<ScriptStep> steps;
  // Screen, title, status, region and the program.
  std::string first = std::string(kReset) + "\x1b[2J" + cursorTo(1, 1) + sgr("7") +
                      padded(" QUILLET EDIT   DEMO.BAS", 80) + std::string(kReset) +
                      statusLine(" line 1   scroll region rows 2-23   Ctrl-C ends") + "\x1b[2;23r";
  static constexpr std::array<std::array<std::string_view, 3>, 6> kProgram = {{
      {"10", "REM", " editor demo"},
      {"20", "PRINT", " \"HELLO\""},
      {"30", "FOR", " I = 1 TO 10"},
      {"40", "PRINT", " I"},
      {"50", "NEXT", " I"},
      {"60", "END", ""},
  }};
  // Program lines stand on rows 2 to 7, inside the scroll region, while the title on row 1 and the
  // status on row 24 stay outside it.
  for (std::size_t i = 0; i < kProgram.size(); ++i)
    first += cursorTo(static_cast<int>(2 + i), 1) + colouredLine(kProgram[i][0], kProgram[i][1], kProgram[i][2]);
  first += cursorTo(2, 1);
  steps.push_back({0, first});

  // In this and the following steps the status line comes first, because writing it moves the
  // cursor to row 24. The action then sets its own position; here the cursor ends at column 5.
  steps.push_back({stepMs, statusLine(" ESC[5;1H ESC[4C: cursor addressing") + cursorTo(5, 1) + "\x1b[4C"});
  steps.push_back({stepMs, statusLine(" ESC[L: insert line") + cursorTo(5, 1) + "\x1b[L" +
                               colouredLine("35", "PRINT", " \"INSERTED\"") + cursorTo(5, 1)});
  steps.push_back({stepMs, statusLine(" ESC[M: delete line") + cursorTo(3, 1) + "\x1b[M"});
  // Column 4 is just after "30 ", so the number survives and only the statement is replaced.
  steps.push_back({stepMs, statusLine(" ESC[K: erase to end of line") + cursorTo(3, 4) + "\x1b[K" +
                               colouredStatement("PRINT", " \"CHANGED\"")});
  steps.push_back({stepMs, statusLine(" LF on row 23 scrolls rows 2-23 only") + cursorTo(23, 1) +
                               colouredLine("70", "REM", " scrolled") + "\r\n" +
                               colouredLine("80", "REM", " scrolled") + "\r\n" +
                               colouredLine("90", "REM", " scrolled")});
  steps.push_back({stepMs, statusLine(" ESC M on row 2 scrolls the region down") + cursorTo(2, 1) + "\x1bM" +
                               colouredLine("5", "REM", " top")});
  // Resetting the region also homes the cursor, so the move to row 24 has to follow it. The line
  // feed there then scrolls the whole screen.
  steps.push_back({stepMs, std::string(kReset) + "\x1b[r" + cursorTo(24, 1) + "\r\neditor demo done\r\n"});
  return steps;
}

}  // namespace quillet
