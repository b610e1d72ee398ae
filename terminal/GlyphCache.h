// Pre-rendered cells: one small picture per (byte, style, ink, paper), rendered
// once with QPainter and then copied into the screen picture line by line.
#pragma once
#include <QFont>
#include <cstdint>
#include <vector>

#include "CellPaint.h"

namespace quillet {

class GlyphCache {
 public:
  GlyphCache() { Clear(); }
  // Forgets every glyph; new ones are rendered with this font into cw x ch cells.
  void Reset(const QFont& font, int cellWidth, int cellHeight);
  // The cell's pixels, cellWidth * cellHeight opaque 0xFFRRGGBB values, row by row.
  // Stays valid until the cache starts over (see MakeRoom).
  const std::uint32_t* Glyph(CellPaint key) {
    const std::size_t slot = SlotOf(key);
    if (keys_[slot] == key) return glyph_[slot];
    return Lookup(key, slot);
  }
  // Makes sure the next n Glyph() calls keep every pointer they return valid.
  void MakeRoom(std::size_t n);
  // Pixels that may be read (and are never shown) before and after each glyph:
  // painting reads a few beyond a cell's line when it joins two cells' pixels.
  static constexpr std::size_t kSlack = 16;

 private:
  static constexpr std::size_t kSlots = 8192;  // power of two, at most half used
  static constexpr CellPaint kEmpty = ~CellPaint{0};

  static std::size_t SlotOf(CellPaint key) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 51);  // 13 bits
  }
  const std::uint32_t* Lookup(CellPaint key, std::size_t slot);
  void Render(CellPaint key, std::uint32_t* out);
  void Clear();

  QFont font_;
  QFont styled_[4];  // regular, bold, underline, bold + underline
  int cellWidth_ = 0, cellHeight_ = 0, ascent_ = 0;
  std::size_t maxGlyphs_ = 0, count_ = 0;
  std::vector<CellPaint> keys_;
  std::vector<const std::uint32_t*> glyph_;  // the glyph's pixels in pixels_
  std::vector<std::uint32_t> pixels_;
};

}  // namespace quillet
