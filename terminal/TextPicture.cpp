// The text layer's pixels: brought up to date from the cell records when asked.
#include <QFontDatabase>
#include <algorithm>
#include <cstring>

#include "CellPainter.h"
#include "TextLayer.h"

namespace quillet {

namespace {
constexpr int kMoveGain = 48;  // cells a strip move must save

int Matches(const std::array<CellPaint, TextLayer::Columns>& a,
            const std::array<CellPaint, TextLayer::Columns>& b) {
  int n = 0;
  for (std::size_t c = 0; c < a.size(); ++c) n += a[c] == b[c] ? 1 : 0;
  return n;
}

// Matches(a, b) >= least, given up as soon as too many cells differ: a row that
// scrolled far is new text, and its old strip shows little of it.
bool MatchesAtLeast(const std::array<CellPaint, TextLayer::Columns>& a,
                    const std::array<CellPaint, TextLayer::Columns>& b, int least) {
  int misses = static_cast<int>(a.size()) - least;  // allowed before it cannot be reached
  for (std::size_t c = 0; c < a.size(); ++c)
    if (a[c] != b[c] && --misses < 0) return false;
  return true;
}
}  // namespace

void TextLayer::ResetPicture() {
  picture_ = QImage(Columns * CellWidth, Rows * CellHeight, QImage::Format_ARGB32_Premultiplied);
  picture_.setDevicePixelRatio(pixelRatio_);
  picture_.fill(Qt::black);
  for (auto& strip : shown_) strip.fill(kPaintUnknown);
  for (auto& strip : reported_) strip.fill(kPaintUnknown);
  for (auto& r : rows_) r.paintedAt = -1;
  pending_ = true;
  glyphsReady_ = false;
}

QFont ScaledFont(QFont font, int ratio) {
  if (ratio <= 1) return font;
  if (font.pixelSize() > 0)
    font.setPixelSize(font.pixelSize() * ratio);
  else
    font.setPointSizeF(font.pointSizeF() * ratio);
  return font;
}

void TextLayer::SetFont(const QFont& font, int cellWidth, int cellHeight, int pixelRatio) {
  cellWidth = std::max(cellWidth, 1);
  cellHeight = std::max(cellHeight, 1);
  const bool sameGlyphs = glyphsReady_ && font_ && *font_ == font && cellWidth == CellWidth && cellHeight == CellHeight;
  font_ = font;
  CellWidth = cellWidth;
  CellHeight = cellHeight;
  pixelRatio_ = std::max(pixelRatio, 1);
  ResetPicture();
  glyphsReady_ = sameGlyphs;  // the same font again keeps its rendered glyphs
}

void TextLayer::ReadyGlyphs() {
  if (glyphsReady_) return;
  if (!font_) {
    QFont f(QStringLiteral("Monospace"));
    f.setStyleHint(QFont::TypeWriter);
    f.setPixelSize(std::max(CellHeight - 3, 1));
    font_ = f;
  }
  glyphs_.Reset(*font_, CellWidth, CellHeight);
  glyphsReady_ = true;
}

const QImage& TextLayer::Picture() {
  if (!pending_) return picture_;
  pending_ = false;
  ReadyGlyphs();
  MoveStrips();
  auto* bits = reinterpret_cast<std::uint32_t*>(picture_.bits());
  const auto stride = static_cast<std::size_t>(picture_.bytesPerLine()) / 4;
  for (int strip = 0; strip < Rows; ++strip) PaintStrip(strip, bits, stride);
  return picture_;
}

bool TextLayer::TakeChangedCells(std::array<ColumnSpan, Rows>& spans) {
  bool any = false;
  for (std::size_t r = 0; r < Rows; ++r) {
    const auto& now = rows_[order_[r]].paint;
    auto& reported = reported_[r];
    spans[r] = ColumnSpan{};
    if (reported == now) continue;
    int first = 0, last = Columns - 1;
    while (reported[static_cast<std::size_t>(first)] == now[static_cast<std::size_t>(first)]) ++first;
    while (reported[static_cast<std::size_t>(last)] == now[static_cast<std::size_t>(last)]) --last;
    spans[r] = ColumnSpan{first, last};
    reported = now;
    any = true;
  }
  return any;
}

void TextLayer::PaintCellsAt(std::uint32_t* origin, std::size_t stride, int row1, int row2, int col1, int col2) {
  row1 = std::max(row1, 0);
  row2 = std::min(row2, Rows - 1);
  col1 = std::max(col1, 0);
  col2 = std::min(col2, Columns - 1);
  if (row1 > row2 || col1 > col2) return;
  ReadyGlyphs();
  std::array<int, Columns> columns;
  std::array<const std::uint32_t*, Columns> glyphs;
  for (int r = row1; r <= row2; ++r) {
    const RowCells& rec = rows_[order_[static_cast<std::size_t>(r)]];
    glyphs_.MakeRoom(Columns);  // keeps every glyph pointer of this row valid
    int n = 0;
    for (int c = col1; c <= col2; ++c) {
      columns[static_cast<std::size_t>(n)] = c;
      glyphs[static_cast<std::size_t>(n++)] = glyphs_.Glyph(rec.paint[static_cast<std::size_t>(c)]);
    }
    PaintCells(origin + stride * static_cast<std::size_t>(r * CellHeight), stride, CellWidth, CellHeight,
               columns.data(), glyphs.data(), n);
  }
}

// Rows that scrolled since the last picture still have their pixels, one or more
// strips away: move those strips instead of painting their cells again.
void TextLayer::MoveStrips() {
  std::array<int, Rows> source;
  source.fill(-1);
  bool any = false;
  for (int r = 0; r < Rows; ++r) {
    const RowCells& rec = rows_[order_[static_cast<std::size_t>(r)]];
    const int s = rec.paintedAt;
    if (s < 0 || s == r) continue;
    const auto& here = shown_[static_cast<std::size_t>(r)];
    if (here == rec.paint) continue;
    // Moving a strip costs about as much as painting most of its cells, so only
    // a strip that still shows (nearly) the whole row is worth it.
    if (MatchesAtLeast(shown_[static_cast<std::size_t>(s)], rec.paint, kMoveGain) &&
        Matches(shown_[static_cast<std::size_t>(s)], rec.paint) >= Matches(here, rec.paint) + kMoveGain) {
      source[static_cast<std::size_t>(r)] = s;
      any = true;
    }
  }
  if (!any) return;
  auto* bits = picture_.bits();
  const std::size_t stripBytes = static_cast<std::size_t>(picture_.bytesPerLine()) * CellHeight;
  std::bitset<Rows> written;
  for (int a = 0; a < Rows;) {
    if (source[static_cast<std::size_t>(a)] < 0) {
      ++a;
      continue;
    }
    // A run of rows that all moved by the same distance moves as one block.
    const int d = source[static_cast<std::size_t>(a)] - a;
    int b = a;
    while (b + 1 < Rows && source[static_cast<std::size_t>(b + 1)] == b + 1 + d) ++b;
    bool clean = true;  // its sources must not have been overwritten by an earlier move
    for (int s = a + d; s <= b + d; ++s) clean = clean && !written[static_cast<std::size_t>(s)];
    if (clean) {
      std::memmove(bits + stripBytes * static_cast<std::size_t>(a),
                   bits + stripBytes * static_cast<std::size_t>(a + d),
                   stripBytes * static_cast<std::size_t>(b - a + 1));
      std::memmove(&shown_[static_cast<std::size_t>(a)], &shown_[static_cast<std::size_t>(a + d)],
                   sizeof(shown_[0]) * static_cast<std::size_t>(b - a + 1));
      for (int r = a; r <= b; ++r) written.set(static_cast<std::size_t>(r));
    }
    a = b + 1;
  }
}

void TextLayer::PaintStrip(int strip, std::uint32_t* bits, std::size_t stride) {
  RowCells& rec = rows_[order_[static_cast<std::size_t>(strip)]];
  auto& shown = shown_[static_cast<std::size_t>(strip)];
  rec.paintedAt = strip;
  if (shown == rec.paint) return;
  const int cw = CellWidth, ch = CellHeight;
  glyphs_.MakeRoom(Columns);  // keeps every glyph pointer of this strip valid
  // Plain fills come from the cache too: copies of glyph lines are cheaper than
  // filling runs of varying length.
  std::array<int, Columns> columns;
  std::array<const std::uint32_t*, Columns> glyphs;
  int n = 0;
  for (std::size_t c = 0; c < Columns; ++c) {
    const CellPaint want = rec.paint[c];
    if (shown[c] == want) continue;
    shown[c] = want;
    columns[static_cast<std::size_t>(n)] = static_cast<int>(c);
    glyphs[static_cast<std::size_t>(n++)] = glyphs_.Glyph(want);
  }
  PaintCells(bits + stride * static_cast<std::size_t>(strip * ch), stride, cw, ch, columns.data(), glyphs.data(), n);
}

}  // namespace quillet
