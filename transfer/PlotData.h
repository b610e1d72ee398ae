// The live plot's data: the last N lines that held numbers, each as one row of up to
// PlotMaxSeries values, with the series' names in the order they first appeared.
// Widget-free; fed with the shown text a character at a time (PlotFeed) while the
// plot window is open.  Memory is bounded by the row capacity; a row costs no
// allocation (only a new series' name does).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Clock.h"
#include "PlotLine.h"

namespace quillet {

struct PlotRow {
  std::uint64_t line = 0;  // count of lines read, from 1
  double seconds = 0;      // receive time since the first line read
  std::array<double, PlotMaxSeries> values{};
  std::uint8_t present = 0;  // bit i: values[i] was on this line
};

class PlotData {
 public:
  static constexpr int kDefaultPoints = 500;
  static constexpr int kMinPoints = 10;
  static constexpr int kMaxPoints = 100000;
  static constexpr std::size_t kLineLimit = 512;  // longer lines are cut here

  PlotData() { SetCapacity(kDefaultPoints); }

  // Keeps the newest rows that fit.
  void SetCapacity(int points);
  int Capacity() const { return static_cast<int>(rows_.size()); }

  // A character of the shown text (TAB, LF, CR, 32..126); a line end reads the line,
  // received at `now` (or, when not given, at NowMs()).
  void Feed(std::uint8_t ch, Stamp now = -1);
  // One line of text; ignored while paused or when it holds no number.
  void AddLine(std::string_view line, Stamp now);
  void Clear();

  bool Paused = false;

  std::size_t Rows() const { return count_; }
  const PlotRow& Row(std::size_t i) const { return rows_[(first_ + i) % rows_.size()]; }  // 0 = oldest
  std::size_t SeriesCount() const { return seriesCount_; }
  const std::string& SeriesName(std::size_t i) const { return names_[i]; }
  // The newest value of a series, if any row holds one.
  bool LastValue(std::size_t series, double& value) const;

  // True once after the data changed.
  bool TakeChanged();

  // "line,seconds,<names>" and one row per line read; missing values are empty.
  std::string Csv() const;

 private:
  std::size_t SeriesFor(const PlotValue& v, std::size_t place);  // PlotMaxSeries: no room

  std::vector<PlotRow> rows_;
  std::size_t first_ = 0, count_ = 0;
  std::array<std::string, PlotMaxSeries> names_{};
  std::size_t seriesCount_ = 0;
  std::uint64_t lines_ = 0;
  Stamp firstTime_ = 0;
  bool changed_ = false;
  std::array<char, kLineLimit> pending_{};
  std::size_t pendingLength_ = 0;
};

}  // namespace quillet
