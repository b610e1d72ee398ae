// Copies glyphs from the glyph cache into one strip of a picture (one row of cells).
#pragma once
#include <cstddef>
#include <cstdint>

namespace quillet {

// Paints n cells: cell columns[j] (0-based, rising) gets glyphs[j], the cell's
// pixels as the GlyphCache hands them out (cellWidth * cellHeight, row by row);
// the other cells keep their pixels.  line is the strip's top pixel line, stride
// the picture's pixels per line.
//
// Runs of neighbouring cells are written in whole 32-byte pieces where the
// processor has AVX2 (a piece may take its pixels from two glyphs); such reads
// go up to a few pixels beyond a glyph, which the cache's slack keeps inside
// its pool.  Every pixel ends up as a plain copy of its glyph's pixel.
void PaintCells(std::uint32_t* line, std::size_t stride, int cellWidth, int cellHeight,
                const int* columns, const std::uint32_t* const* glyphs, int n);

// The same, cell by cell and line by line with no piecing together: what the
// tests hold the fast painting against.
void PaintCellsPlainly(std::uint32_t* line, std::size_t stride, int cellWidth, int cellHeight,
                       const int* columns, const std::uint32_t* const* glyphs, int n);

}  // namespace quillet
