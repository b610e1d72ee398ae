// The glyph painting joins neighbouring cells' pixels into wide pieces: whatever
// the cell width and whichever cells change, every pixel must be the one a plain
// cell-by-cell copy gives, and the pixels of cells left alone must stay.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "CellPainter.h"
#include "GlyphCache.h"
#include "TermTestSupport.h"
#include "TextLayer.h"

namespace quillet {
namespace {

constexpr int kColumns = TextLayer::Columns;

// Random screens of random glyphs, random cells left alone (runs of every length),
// over a picture holding random pixels: both paintings must agree pixel for pixel.
TEST(CellPainter, EqualsAPlainCopyForEveryWidth) {
  std::mt19937 rng(77);
  for (const int width : {1, 5, 7, 8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 22, 24, 30}) {
    SCOPED_TRACE(width);
    const int height = 3 + static_cast<int>(rng() % 17);
    const std::size_t cell = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    constexpr std::size_t kGlyphs = 12;
    // A pool laid out as the cache lays it out: slack, glyph after glyph, slack.
    std::vector<std::uint32_t> pool(GlyphCache::kSlack * 2 + kGlyphs * cell);
    for (auto& px : pool) px = rng() | 0xFF000000u;
    const std::uint32_t* first = pool.data() + GlyphCache::kSlack;
    const std::size_t stride = static_cast<std::size_t>(kColumns * width) + rng() % 9;
    std::vector<std::uint32_t> fast(stride * static_cast<std::size_t>(height));
    for (int round = 0; round < 60; ++round) {
      for (auto& px : fast) px = rng();
      std::vector<std::uint32_t> plain = fast;
      std::array<int, kColumns> columns;
      std::array<const std::uint32_t*, kColumns> glyphs;
      const unsigned leftAlone = rng() % 4;  // none, few, many or most
      int n = 0;
      for (int c = 0; c < kColumns; ++c) {
        if (rng() % 4 < leftAlone) continue;
        columns[static_cast<std::size_t>(n)] = c;
        glyphs[static_cast<std::size_t>(n++)] = first + (rng() % kGlyphs) * cell;
      }
      PaintCells(fast.data(), stride, width, height, columns.data(), glyphs.data(), n);
      PaintCellsPlainly(plain.data(), stride, width, height, columns.data(), glyphs.data(), n);
      ASSERT_EQ(fast, plain) << "round " << round;
    }
  }
}

// The text layer's own picture, after random text in random colours and with
// pictures taken in between, equals the cells' glyphs copied one by one.
TEST(CellPainter, TextPictureEqualsItsCellsGlyphs) {
  Palette = DefaultPalette;
  const testing::TestCell cell = testing::TestFont();
  std::mt19937 rng(5);
  for (const int ratio : {1, 2}) {
    SCOPED_TRACE(ratio);
    TextLayer text;
    text.SetFont(ScaledFont(cell.font, ratio), cell.width * ratio, cell.height * ratio, ratio);
    const int cw = text.CellWidth, ch = text.CellHeight;
    for (int screen = 0; screen < 12; ++screen) {
      for (int n = 0; n < 150; ++n) {
        text.CurrentForeground = static_cast<int>(rng() % 8);
        text.CurrentBackground = static_cast<int>(rng() % 3);
        text.FontStyle = static_cast<FontStyleSet>(rng() % 4);
        text.SetCursor(1 + static_cast<int>(rng() % 80), 1 + static_cast<int>(rng() % 24));
        std::vector<std::uint8_t> run(1 + rng() % 40);
        for (auto& b : run) b = static_cast<std::uint8_t>(rng() % 3 == 0 ? ' ' : 0x21 + rng() % 94);
        text.PutText(run);
      }
      const QImage& pic = text.Picture();
      const auto stride = static_cast<std::size_t>(pic.bytesPerLine()) / 4;
      const auto* px = reinterpret_cast<const std::uint32_t*>(pic.constBits());
      for (int row = 1; row <= TextLayer::Rows; ++row)
        for (int col = 1; col <= kColumns; ++col) {
          const std::uint32_t* glyph = text.Glyphs().Glyph(text.PaintAt(row, col));
          for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x)
              ASSERT_EQ(px[static_cast<std::size_t>((row - 1) * ch + y) * stride + static_cast<std::size_t>((col - 1) * cw + x)],
                        glyph[y * cw + x])
                  << "screen " << screen << " cell " << col << "," << row << " pixel " << x << "," << y;
        }
    }
  }
}

}  // namespace
}  // namespace quillet
