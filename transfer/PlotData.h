// The live plot's data: the last N lines that held numbers, each as one row of up to
// PlotMaxSeries values, with the series' names in the order they first appeared.
// Widget-free.  As the text layer's shown-text tap, the drain only copies the shown
// text's lines into a fixed set of line slots; they are read as numbers later, at most once a main tick
// (ReadPending), so that the receive path pays for a copy and no more.  Memory is
// bounded by the slots and the row capacity; a row costs no allocation (only a new
// series' name does).
#pragma once
#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CharSink.h"
#include "Clock.h"
#include "PlotLine.h"

namespace quillet {

struct PlotRow {
  std::uint64_t line = 0;  // count of lines read, from 1
  double seconds = 0;      // receive time since the first line read
  std::array<double, PlotMaxSeries> values{};
  std::uint8_t present = 0;  // bit i: values[i] was on this line
};

class PlotData : public ShownTextTap {
 public:
  static constexpr int kDefaultPoints = 500;
  static constexpr int kMinPoints = 10;
  static constexpr int kMaxPoints = 100000;
  static constexpr std::size_t kLineLimit = 512;  // longer lines are cut here
  static constexpr std::size_t kSlots = 256;      // lines held between two readings (150 a tick at 4 Mbaud)

  PlotData();

  // Keeps the newest rows that fit.
  void SetCapacity(int points);
  int Capacity() const { return static_cast<int>(rows_.size()); }

  // When the text now fed was received (the drain sets it once per tick).
  Stamp ReceiveTime = 0;
  // A character of the shown text (TAB, LF, CR, 32..126); a line end ends the line.
  void Feed(std::uint8_t ch) {
    if (ch == 10 || ch == 13) {
      if (pendingLength_ > 0) EndLine();
    } else if (pendingLength_ < kLineLimit) {
      line_[pendingLength_++] = static_cast<char>(ch);
    }
  }
  // What the text layer shows: a control byte alone, printable bytes in runs.
  void Shown(std::span<const std::uint8_t> bytes) override {
    if (bytes.size() != 1 || bytes[0] >= 0x20) {
      FeedRun(bytes);
    } else if (bytes[0] == 9 || bytes[0] == 10 || bytes[0] == 13) {
      Feed(bytes[0]);
    }
  }
  // A run of shown bytes of 32 and above, without a line end.
  void FeedRun(std::span<const std::uint8_t> run) {
    const std::size_t n = std::min(run.size(), kLineLimit - pendingLength_);
    char* to = line_ + pendingLength_;
    // Runs are often a word or two between colour changes: a plain loop beats a call.
    if (n >= 16) {
      std::memcpy(to, run.data(), n);
    } else {
      for (std::size_t i = 0; i < n; ++i) to[i] = static_cast<char>(run[i]);
    }
    pendingLength_ += n;
  }
  // Reads the lines fed since the last call as numbers.
  void ReadPending();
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
  void EndLine();

  std::vector<PlotRow> rows_;
  std::size_t first_ = 0, count_ = 0;
  std::array<std::string, PlotMaxSeries> names_{};
  std::size_t seriesCount_ = 0;
  std::uint64_t lines_ = 0;
  Stamp firstTime_ = 0;
  bool changed_ = false;
  // Line slots: slot (n % kSlots) holds line n; lines tail_ .. head_-1 wait to be read.
  std::vector<char> slotText_;
  std::vector<std::uint16_t> slotLength_;
  std::vector<Stamp> slotTime_;
  std::uint64_t head_ = 0, tail_ = 0;
  std::size_t pendingLength_ = 0;  // of the line being fed, in slot head_
  char* line_ = nullptr;           // slot head_'s text
  std::uint64_t lost_ = 0;         // lines that waited too long (counted, not read)
};

}  // namespace quillet
