// Paging back through the scrollback.  The view shows 24 lines numbered as the
// scrollback numbers them (the live rows follow its newest line), so it stays on
// the lines it shows while new ones arrive and clamps when they are evicted.  It
// paints them into a picture of its own with the text layer's glyphs; the live
// picture and its dirty tracking are left as they are.
#pragma once
#include <QImage>
#include <array>
#include <bitset>
#include <cstdint>

#include "CellPaint.h"
#include "TextLayer.h"

namespace quillet {

class HistoryView {
 public:
  static constexpr int Rows = TextLayer::Rows;
  static constexpr int Columns = TextLayer::Columns;
  static constexpr int WheelLines = 3;  // per wheel notch

  explicit HistoryView(TextLayer& text) : text_(text) {}

  // True while paged back (the live screen is hidden).
  bool Shown();
  // How many lines above the live screen's top line the view's top line is (0 live).
  std::int64_t LinesBack();

  // Shift+PageUp / PageDown / Home / End.
  void PageUp() { Move(-Rows); }
  void PageDown() { Move(Rows); }
  void Oldest();
  void Live() { top_ = kLive; }
  // Lines back (negative) or forward; forward past the live screen returns to it.
  void Move(std::int64_t lines);
  // A wheel turn (angle delta, positive away from the user) while shown.
  void Wheel(int delta);

  // Paints the rows whose cells changed and reports them; false when none did.
  bool TakeDirtyRows(std::bitset<Rows>& rows);
  // The picture (brought up to date); the same object for the life of the view.
  const QImage& Picture();

 private:
  static constexpr std::int64_t kLive = -1;
  void Clamp();
  void PaintRow(int row, const CellCode* codes);

  TextLayer& text_;
  std::int64_t top_ = kLive;  // number of the top line shown
  QImage picture_;
  std::array<std::array<CellPaint, Columns>, Rows> shown_{};
  std::bitset<Rows> dirty_;
};

}  // namespace quillet
