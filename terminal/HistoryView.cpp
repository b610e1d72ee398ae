/*
 * Keeps a position in the scrollback as a line number and paints the lines from there into its own
 * picture. Moves change only top_, and Clamp brings it back in range before it is used, as the
 * scrollback may have dropped lines meanwhile. Painting compares each cell with shown_, redraws
 * the differing ones and collects their rows in dirty_ until TakeDirtyRows hands them out.
 */
#include "HistoryView.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "CellPainter.h"

namespace quillet {

void HistoryView::Clamp() {
  if (top_ == kLive) return;
  const History& h = text_.Scrollback;
  top_ = std::max(top_, h.Oldest());
  if (top_ >= h.Added()) top_ = kLive;  // nothing above the live screen any more
}

bool HistoryView::Shown() {
  Clamp();
  return top_ != kLive;
}

std::int64_t HistoryView::LinesBack() {
  Clamp();
  return top_ == kLive ? 0 : text_.Scrollback.Added() - top_;
}

void HistoryView::Oldest() {
  top_ = text_.Scrollback.Oldest();
  Clamp();
}

void HistoryView::Move(std::int64_t lines) {
  Clamp();
  const History& h = text_.Scrollback;
  const std::int64_t from = top_ == kLive ? h.Added() : top_;
  // The limit also keeps a move from landing on kLive by accident: with 23 lines added and none
  // dropped, a page up from live gives 23 - 24 = -1, which becomes 0.
  top_ = std::max(from + lines, h.Oldest());
  Clamp();
}

void HistoryView::Wheel(int delta) {
  if (delta == 0) return;
  // One notch (120) is WheelLines lines; finer wheels still move at least one.
  const std::int64_t lines = std::max<std::int64_t>(1, std::abs(delta) * WheelLines / 120);
  Move(delta > 0 ? -lines : lines);
}

const QImage& HistoryView::Picture() {
  std::bitset<Rows> rows;
  TakeDirtyRows(rows);
  // TakeDirtyRows has just cleared these, so without this the caller's next TakeDirtyRows would
  // miss them.
  dirty_ |= rows;  // still to be reported
  return picture_;
}

bool HistoryView::TakeDirtyRows(std::bitset<Rows>& rows) {
  const QImage& live = text_.Picture();  // also makes the glyphs ready
  if (picture_.size() != live.size() || picture_.format() != live.format() ||
      picture_.devicePixelRatio() != live.devicePixelRatio()) {
    picture_ = QImage(live.size(), live.format());
    picture_.setDevicePixelRatio(live.devicePixelRatio());
    picture_.fill(Qt::black);
    // The new picture holds none of the cells recorded for the old one.
    for (auto& strip : shown_) strip.fill(kPaintUnknown);
  }
  Clamp();
  if (top_ != kLive) {
    const History& h = text_.Scrollback;
    for (int r = 0; r < Rows; ++r) {
      const std::int64_t n = top_ + r;
      PaintRow(r, n < h.Added() ? h.At(n).data() : text_.RowCodes(static_cast<int>(n - h.Added()) + 1).data());
    }
  }
  rows = dirty_;
  dirty_.reset();
  return rows.any();
}

void HistoryView::PaintRow(int row, const CellCode* codes) {
  auto& shown = shown_[static_cast<std::size_t>(row)];
  const int cw = picture_.width() / Columns, ch = picture_.height() / Rows;
  if (cw <= 0 || ch <= 0) return;
  GlyphCache& cache = text_.Glyphs();
  // The row's glyph pointers are gathered first and painted together, so the cache must not start
  // over in between.
  cache.MakeRoom(Columns);
  const auto stride = static_cast<std::size_t>(picture_.bytesPerLine()) / 4;
  auto* bits = reinterpret_cast<std::uint32_t*>(picture_.bits()) + stride * static_cast<std::size_t>(row * ch);
  bool changed = false;
  std::array<int, Columns> columns;
  std::array<const std::uint32_t*, Columns> glyphs;
  int n = 0;
  for (std::size_t c = 0; c < Columns; ++c) {
    const CellPaint want = PaintOfCode(codes[c]);
    if (shown[c] == want) continue;
    shown[c] = want;
    changed = true;
    columns[static_cast<std::size_t>(n)] = static_cast<int>(c);
    glyphs[static_cast<std::size_t>(n++)] = cache.Glyph(want);
  }
  PaintCells(bits, stride, cw, ch, columns.data(), glyphs.data(), n);
  if (changed) dirty_.set(static_cast<std::size_t>(row));
}

}  // namespace quillet
