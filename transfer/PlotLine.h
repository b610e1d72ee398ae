// Reads one line of text as numbers for the live plot: values separated by commas,
// blanks or tabs; "name:value" or "name=value" names a value's series; other values
// are named by their place among the line's values ("1", "2", ...).  Words that are
// not numbers are skipped; a line with no number gives nothing.  At most
// PlotMaxSeries values a line.  No allocation: names point into the line.
#pragma once
#include <array>
#include <cstddef>
#include <string_view>

namespace quillet {

inline constexpr std::size_t PlotMaxSeries = 8;

struct PlotValue {
  std::string_view name;  // empty: unnamed (named by its place)
  double value = 0;
};

struct PlotLine {
  std::array<PlotValue, PlotMaxSeries> values{};
  std::size_t count = 0;
};

PlotLine ParsePlotLine(std::string_view line);

}  // namespace quillet
