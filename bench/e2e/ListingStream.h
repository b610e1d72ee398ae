// The byte stream the benchmark sends: a coloured BASIC program listing that scrolls
// under a fixed header row, with "probe" blocks painted into the header now and then
// so that a watcher can see how far behind the picture is.  The stream keeps track of
// what the terminal's screen text must be, so the last screen can be checked.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace quillet::bench {

class ListingStream {
 public:
  static constexpr int Columns = 80, Rows = 24;
  static constexpr int ProbeColours = 6;  // background colours 1..6, cycled
  static constexpr int ProbeWidth = 6;    // cells of the header row the probe paints

  // Screen cleared, rows 2-24 made the scroll region, the header row written with
  // probe colour 1, the cursor on the bottom row.
  std::string Opening();
  // One numbered program line with its colour changes, ending in CR LF.
  void AppendLine(std::string& out);
  // Paints the probe cells in colour 1 + (index mod 6) and puts the cursor and the
  // attributes back (save / restore cursor).  The screen text does not change.
  static std::string Probe(int index);
  static int ProbeColour(int index) { return 1 + index % ProbeColours; }

  // A clear screen and 24 distinct lines, the last without a line end: its screen is
  // known whatever came before.
  std::string MarkerBlock();

  // The screen text (24 lines of 80) the terminal must show after everything so far.
  std::vector<std::string> ExpectedScreen() const;
  std::uint64_t LinesWritten() const { return lines_; }

 private:
  void Remember(std::string text);

  std::uint64_t lines_ = 0;
  std::string header_;
  std::deque<std::string> shown_;  // rows 2..24 of the scroll region, oldest first
  std::vector<std::string> marker_;  // set once the marker block was sent
};

}  // namespace quillet::bench
