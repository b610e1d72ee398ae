#include "GlyphCache.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>

#include "HighCharGlyphs.h"

namespace quillet {

namespace {
// A big font must not make the cache eat memory: about 16 MB of glyphs at most.
constexpr std::size_t kPoolBytes = std::size_t{16} << 20;
constexpr std::size_t kMaxGlyphs = 4096;
constexpr std::size_t kMinGlyphs = 256;

}  // namespace

void GlyphCache::Reset(const QFont& font, int cellWidth, int cellHeight) {
  font_ = font;
  for (int s = 0; s < 4; ++s) {
    styled_[s] = font;
    styled_[s].setBold((s & 1) != 0);
    styled_[s].setUnderline((s & 2) != 0);
    styled_[s].setItalic(false);
    styled_[s].setStrikeOut(false);
  }
  cellWidth_ = std::max(cellWidth, 1);
  cellHeight_ = std::max(cellHeight, 1);
  ascent_ = QFontMetrics(styled_[0]).ascent();
  const std::size_t cellBytes = static_cast<std::size_t>(cellWidth_) * cellHeight_ * 4;
  maxGlyphs_ = std::clamp(kPoolBytes / cellBytes, kMinGlyphs, kMaxGlyphs);
  pixels_.clear();
  pixels_.shrink_to_fit();
  // Reserved once, so that adding glyphs never moves the ones handed out.
  pixels_.reserve(maxGlyphs_ * static_cast<std::size_t>(cellWidth_) * cellHeight_ + 2 * kSlack);
  Clear();
}

void GlyphCache::MakeRoom(std::size_t n) {
  if (count_ + n > maxGlyphs_) Clear();
}

void GlyphCache::Clear() {
  keys_.assign(kSlots, kEmpty);
  glyph_.assign(kSlots, nullptr);
  count_ = 0;
}

const std::uint32_t* GlyphCache::Lookup(CellPaint key, std::size_t slot) {
  for (;;) {
    if (keys_[slot] == key) return glyph_[slot];
    if (keys_[slot] == kEmpty) break;
    slot = (slot + 1) & (kSlots - 1);
  }
  if (count_ == maxGlyphs_) {
    // Full (only a stream cycling through thousands of colour pairs gets here):
    // start over rather than track ages.
    Clear();
    slot = SlotOf(key);
  }
  const std::size_t cellPixels = static_cast<std::size_t>(cellWidth_) * cellHeight_;
  // Within the reserved capacity, so earlier glyphs do not move.
  const std::size_t used = kSlack + (count_ + 1) * cellPixels + kSlack;
  if (pixels_.size() < used) pixels_.resize(used);
  std::uint32_t* out = pixels_.data() + kSlack + count_ * cellPixels;
  ++count_;
  keys_[slot] = key;
  glyph_[slot] = out;
  Render(key, out);
  return out;
}

void GlyphCache::Render(CellPaint key, std::uint32_t* out) {
  QImage cell(reinterpret_cast<uchar*>(out), cellWidth_, cellHeight_, cellWidth_ * 4,
              QImage::Format_RGB32);
  cell.fill(QColor::fromRgb(PaperOf(key)));
  if (!HasGlyph(key)) return;
  const int style = ((key & kPaintBold) ? 1 : 0) | ((key & kPaintUnderline) ? 2 : 0);
  QPainter painter(&cell);
  painter.setFont(styled_[style]);
  painter.setPen(QColor::fromRgb(InkOf(key)));
  // Drawn at the cell's top left like any text box; the cell picture clips it.
  painter.drawText(QPointF(0, ascent_), QString(QChar(GlyphFor(ByteOf(key)))));
}

}  // namespace quillet
