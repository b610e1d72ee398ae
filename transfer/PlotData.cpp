/*
 * Turns received text lines into rows of numbers for a plot, in two stages. EndLine closes a line
 * in a fixed ring of text slots without parsing it; ReadPending later takes the waiting slots in
 * order and passes them through AddLine into a second ring, of rows. Both rings give up their
 * oldest entry when full. Values find their series by name, and a row's present bits tell which
 * series it holds.
 */
#include "PlotData.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace quillet {

namespace {
constexpr std::string_view kPlaceNames[PlotMaxSeries] = {"1", "2", "3", "4", "5", "6", "7", "8"};

void AppendNumber(std::string& out, double v) {
  char buf[32];
  // The shortest text that reads back as the same double, whatever the locale, so a decimal comma
  // can't split a CSV field.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}
}  // namespace

void PlotData::SetCapacity(int points) {
  points = std::clamp(points, kMinPoints, kMaxPoints);
  std::vector<PlotRow> rows(static_cast<std::size_t>(points));
  const std::size_t keep = std::min(count_, rows.size());
  // The newest rows survive: with 500 held and room for 200, rows 300 to 499 are copied.
  for (std::size_t i = 0; i < keep; ++i) rows[i] = Row(count_ - keep + i);
  rows_ = std::move(rows);
  first_ = 0;
  count_ = keep;
  changed_ = true;
}

PlotData::PlotData()
    : slotText_(kSlots * kLineLimit), slotLength_(kSlots), slotTime_(kSlots), line_(slotText_.data()) {
  SetCapacity(kDefaultPoints);
}

void PlotData::EndLine() {
  // head_ and tail_ are running counts, reduced to a slot only by the modulo; their difference is
  // the number of unread lines.
  const std::size_t slot = head_ % kSlots;
  slotLength_[slot] = static_cast<std::uint16_t>(pendingLength_);
  slotTime_[slot] = ReceiveTime;
  pendingLength_ = 0;
  ++head_;
  line_ = slotText_.data() + (head_ % kSlots) * kLineLimit;
  if (head_ - tail_ == kSlots) {  // the next line needs the oldest unread slot
    ++tail_;
    ++lost_;
  }
}

void PlotData::ReadPending() {
  if (lost_ > 0 && !Paused) {
    lines_ += lost_;  // the count of lines read includes them
    changed_ = true;
  }
  lost_ = 0;
  // While Paused, AddLine returns at once, so waiting lines are used up and do not appear after
  // resuming.
  for (; tail_ < head_; ++tail_) {
    const std::size_t slot = tail_ % kSlots;
    AddLine(std::string_view(slotText_.data() + slot * kLineLimit, slotLength_[slot]), slotTime_[slot]);
  }
}

std::size_t PlotData::SeriesFor(const PlotValue& v, std::size_t place) {
  // An unnamed first value shares the series of a value named "1".
  const std::string_view name = v.name.empty() ? kPlaceNames[place] : v.name;
  for (std::size_t i = 0; i < seriesCount_; ++i)
    if (names_[i] == name) return i;
  if (seriesCount_ == PlotMaxSeries) return PlotMaxSeries;
  names_[seriesCount_] = std::string(name);
  return seriesCount_++;
}

void PlotData::AddLine(std::string_view line, Stamp now) {
  if (Paused) return;
  const PlotLine parsed = ParsePlotLine(line);
  if (parsed.count == 0) return;
  if (lines_ == 0) firstTime_ = now;
  PlotRow row;
  row.line = ++lines_;
  row.seconds = static_cast<double>(now - firstTime_) / 1000.0;
  for (std::size_t k = 0; k < parsed.count; ++k) {
    const std::size_t s = SeriesFor(parsed.values[k], k);
    if (s == PlotMaxSeries) continue;
    row.values[s] = parsed.values[k].value;
    row.present |= static_cast<std::uint8_t>(1u << s);
  }
  if (count_ < rows_.size()) {
    rows_[(first_ + count_++) % rows_.size()] = row;
  } else {
    rows_[first_] = row;
    first_ = (first_ + 1) % rows_.size();
  }
  changed_ = true;
}

void PlotData::Clear() {
  first_ = count_ = 0;
  seriesCount_ = 0;
  lines_ = 0;
  // Drops unread lines too; the line still being collected stays.
  tail_ = head_;
  lost_ = 0;
  changed_ = true;
}

bool PlotData::LastValue(std::size_t series, double& value) const {
  for (std::size_t i = count_; i-- > 0;) {
    const PlotRow& r = Row(i);
    if (r.present & (1u << series)) {
      value = r.values[series];
      return true;
    }
  }
  return false;
}

bool PlotData::TakeChanged() {
  const bool c = changed_;
  changed_ = false;
  return c;
}

std::string PlotData::Csv() const {
  std::string out = "line,seconds";
  for (std::size_t s = 0; s < seriesCount_; ++s) out += "," + names_[s];
  out += "\n";
  for (std::size_t i = 0; i < count_; ++i) {
    const PlotRow& r = Row(i);
    out += std::to_string(r.line) + ",";
    AppendNumber(out, r.seconds);
    for (std::size_t s = 0; s < seriesCount_; ++s) {
      // The comma goes out even without a value, keeping columns aligned: "7,1.5,,3".
      out += ",";
      if (r.present & (1u << s)) AppendNumber(out, r.values[s]);
    }
    out += "\n";
  }
  return out;
}

}  // namespace quillet
