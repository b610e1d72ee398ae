#include "ScreenSnapshot.h"

namespace quillet {

std::string SnapshotText(const std::function<std::string_view(int row)>& rowText) {
  std::string text;
  text.reserve(SnapshotRows * 81);
  for (int row = 1; row <= SnapshotRows; ++row) {
    std::string_view line = rowText(row);
    const auto end = line.find_last_not_of(' ');
    line = (end == std::string_view::npos) ? std::string_view{} : line.substr(0, end + 1);
    text.append(line);
    // Joined, not terminated: the text ends with the last non-blank of row 24.
    if (row < SnapshotRows) text.push_back('\n');
  }
  return text;
}

std::string SnapshotText(const std::array<std::string, SnapshotRows>& rows) {
  return SnapshotText([&rows](int row) { return std::string_view(rows[row - 1]); });
}

}  // namespace quillet
