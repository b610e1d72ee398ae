/*
 * Builds the snapshot as one string, scrollback first and then the screen. The overload that takes
 * only a row callback does the screen part, and the other two end in it.
 */
#include "ScreenSnapshot.h"

namespace quillet {

std::string SnapshotText(const std::function<std::string_view(int row)>& rowText) {
  std::string text;
  text.reserve(SnapshotRows * 81);
  for (int row = 1; row <= SnapshotRows; ++row) {
    std::string_view line = rowText(row);
    // A blank row gives npos and becomes an empty line, so the number of lines stays fixed.
    const auto end = line.find_last_not_of(' ');
    line = (end == std::string_view::npos) ? std::string_view{} : line.substr(0, end + 1);
    text.append(line);
    // Joined, not terminated: the text ends with the last non-blank of row 24.
    if (row < SnapshotRows) text.push_back('\n');
  }
  return text;
}

std::string SnapshotText(const History& history, const std::function<std::string_view(int row)>& rowText) {
  std::string text;
  text.reserve(history.Size() * 41 + SnapshotRows * 81);
  char line[History::Columns];
  for (std::int64_t n = history.Oldest(); n < history.Added(); ++n) {
    const History::Line& cells = history.At(n);
    std::size_t end = 0;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      line[c] = static_cast<char>(TextByteOf(CodeByte(cells[c])));
      // One past the last non-blank so far: "A B  " gives 3, and a blank line gives 0, so only its
      // LF is added.
      if (line[c] != ' ') end = c + 1;
    }
    text.append(line, end);
    text.push_back('\n');
  }
  return text + SnapshotText(rowText);
}

std::string SnapshotText(const std::array<std::string, SnapshotRows>& rows) {
  // Row 1 is rows[0].
  return SnapshotText([&rows](int row) { return std::string_view(rows[row - 1]); });
}

}  // namespace quillet
