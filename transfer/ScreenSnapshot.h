// The text of the select/copy view: a snapshot of the scrollback and the 24 screen rows.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "History.h"

namespace quillet {

inline constexpr int SnapshotRows = 24;

// Each row with its trailing blanks removed, rows joined by LF, no LF after row 24.
// Always 24 lines, empty ones included.
std::string SnapshotText(const std::array<std::string, SnapshotRows>& rows);
// The same, asking for each row 1..24 in turn (e.g. the text layer's ScreenLine).
std::string SnapshotText(const std::function<std::string_view(int row)>& rowText);
// The lines of the scrollback (oldest first, trailing blanks removed, each followed
// by LF), then the 24 rows as above.
std::string SnapshotText(const History& history, const std::function<std::string_view(int row)>& rowText);

}  // namespace quillet
