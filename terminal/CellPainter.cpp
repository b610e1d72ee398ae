#include "CellPainter.h"

#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUILLET_PAINT_AVX2 1
#endif

namespace quillet {

namespace {

// One cell, line by line.  W is the cell width when it is a common one, so that
// each line is a fixed-size move.
template <int W>
void CopyCell(std::uint32_t* d, std::size_t stride, int cellWidth, int cellHeight, const std::uint32_t* src) {
  const std::size_t cw = W > 0 ? W : static_cast<std::size_t>(cellWidth);
  for (int y = 0; y < cellHeight; ++y, d += stride, src += cw) std::memcpy(d, src, cw * sizeof(std::uint32_t));
}

#ifdef QUILLET_PAINT_AVX2
// Copying cell by cell costs three or more stores per cell line (40 bytes at the
// common width of 10 pixels), and the stores are what limits the painting.  G
// neighbouring cells of width W make whole 8-pixel pieces (G * W a multiple of 8):
// each piece is one load, or two loads and a blend where it straddles two cells,
// and one store.  At width 10 that is 5 stores for 4 cell lines instead of 12.
constexpr int GroupOf(int w) {
  int g = 1;
  while ((g * w) % 8 != 0) ++g;
  return g;
}

// Piece K of one pixel line of the group: pixels 8K .. 8K + 7 from the left.
template <int W, int K>
__attribute__((target("avx2"), always_inline)) inline void Piece(std::uint32_t* d, const std::uint32_t* const* src,
                                                                 std::size_t off) {
  constexpr int p = 8 * K, a = p / W, o = p % W;
  const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src[a] + off + o));
  if constexpr (o + 8 <= W) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + p), first);
  } else {
    // Lanes W - o .. 7 come from the next cell (W >= 8: never a third one).  Both
    // loads reach past their glyph's line, into the cache's slack at worst.
    constexpr int mask = (0xFF << (W - o)) & 0xFF;
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src[a + 1] + off + o - W));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + p), _mm256_blend_epi32(first, second, mask));
  }
}

template <int W, std::size_t... K>
__attribute__((target("avx2"), always_inline)) inline void Pieces(std::uint32_t* d, const std::uint32_t* const* src,
                                                                  std::size_t off, std::index_sequence<K...>) {
  (Piece<W, static_cast<int>(K)>(d, src, off), ...);
}

template <int W>
__attribute__((target("avx2"))) void PaintGroup(std::uint32_t* d, std::size_t stride, int cellHeight,
                                                const std::uint32_t* const* glyphs) {
  constexpr int G = GroupOf(W);
  const std::uint32_t* src[G];
  for (int i = 0; i < G; ++i) src[i] = glyphs[i];
  for (int y = 0; y < cellHeight; ++y, d += stride)
    Pieces<W>(d, src, static_cast<std::size_t>(y) * W, std::make_index_sequence<static_cast<std::size_t>(G * W / 8)>{});
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

template <int W>
void PaintRow(std::uint32_t* line, std::size_t stride, int cellWidth, int cellHeight, const int* columns,
              const std::uint32_t* const* glyphs, int n) {
  const std::size_t cw = W > 0 ? W : static_cast<std::size_t>(cellWidth);
  int j = 0;
#ifdef QUILLET_PAINT_AVX2
  if constexpr (W >= 8) {
    constexpr int G = GroupOf(W);
    if (HasAvx2()) {
      while (j < n) {
        // Columns rise, so G entries span G neighbouring cells exactly when
        // the last is G - 1 columns after the first.
        if (j + G <= n && columns[j + G - 1] == columns[j] + G - 1) {
          PaintGroup<W>(line + static_cast<std::size_t>(columns[j]) * cw, stride, cellHeight, glyphs + j);
          j += G;
        } else {
          CopyCell<W>(line + static_cast<std::size_t>(columns[j]) * cw, stride, cellWidth, cellHeight, glyphs[j]);
          ++j;
        }
      }
      return;
    }
  }
#endif
  for (; j < n; ++j)
    CopyCell<W>(line + static_cast<std::size_t>(columns[j]) * cw, stride, cellWidth, cellHeight, glyphs[j]);
}

}  // namespace

void PaintCells(std::uint32_t* line, std::size_t stride, int cellWidth, int cellHeight, const int* columns,
                const std::uint32_t* const* glyphs, int n) {
  switch (cellWidth) {
    case 8: PaintRow<8>(line, stride, cellWidth, cellHeight, columns, glyphs, n); break;
    case 9: PaintRow<9>(line, stride, cellWidth, cellHeight, columns, glyphs, n); break;
    case 10: PaintRow<10>(line, stride, cellWidth, cellHeight, columns, glyphs, n); break;
    case 11: PaintRow<11>(line, stride, cellWidth, cellHeight, columns, glyphs, n); break;
    case 12: PaintRow<12>(line, stride, cellWidth, cellHeight, columns, glyphs, n); break;
    case 14: PaintRow<14>(line, stride, cellWidth, cellHeight, columns, glyphs, n); break;
    case 16: PaintRow<16>(line, stride, cellWidth, cellHeight, columns, glyphs, n); break;
    case 18: PaintRow<18>(line, stride, cellWidth, cellHeight, columns, glyphs, n); break;
    case 20: PaintRow<20>(line, stride, cellWidth, cellHeight, columns, glyphs, n); break;
    case 22: PaintRow<22>(line, stride, cellWidth, cellHeight, columns, glyphs, n); break;
    default: PaintRow<0>(line, stride, cellWidth, cellHeight, columns, glyphs, n); break;
  }
}

void PaintCellsPlainly(std::uint32_t* line, std::size_t stride, int cellWidth, int cellHeight, const int* columns,
                       const std::uint32_t* const* glyphs, int n) {
  const auto cw = static_cast<std::size_t>(cellWidth);
  for (int j = 0; j < n; ++j) {
    const auto c = static_cast<std::size_t>(columns[j]);
    for (int y = 0; y < cellHeight; ++y)
      for (std::size_t x = 0; x < cw; ++x)
        line[static_cast<std::size_t>(y) * stride + c * cw + x] = glyphs[j][static_cast<std::size_t>(y) * cw + x];
  }
}

}  // namespace quillet
