#include "FloodFill.h"

namespace quillet::raster {

bool FloodFill(const PixelSurface& s, PixelCoord x, PixelCoord y, std::uint32_t value,
               std::vector<FillSpan>& work) {
  // Stored values are compared, so a filled pixel never qualifies again and the
  // fill always ends.
  if (!s.Contains(x, y) || s.Row(y)[x] == value) return false;

  const PixelCoord width = s.width;
  work.clear();
  work.push_back({x, x, y, 1});
  work.push_back({x, x, y - 1, -1});
  while (!work.empty()) {
    const FillSpan span = work.back();
    work.pop_back();
    const PixelCoord row = span.y, dy = span.dy, x2 = span.x2;
    if (row < 0 || row >= s.height) continue;
    std::uint32_t* line = s.Row(row);
    // Seeds lie on the surface (x1 >= 0, x2 < width): they come from filled runs.
    PixelCoord x1 = span.x1;
    PixelCoord px = x1;
    if (line[px] != value) {
      while (px > 0 && line[px - 1] != value) line[--px] = value;
      if (px < x1) work.push_back({px, x1 - 1, row - dy, -dy});
    }
    while (x1 <= x2) {
      while (x1 < width && line[x1] != value) line[x1++] = value;
      if (x1 > px) work.push_back({px, x1 - 1, row + dy, dy});
      if (x1 - 1 > x2) work.push_back({x2 + 1, x1 - 1, row - dy, -dy});
      ++x1;
      while (x1 < x2 && line[x1] == value) ++x1;
      px = x1;
    }
  }
  return true;
}

}  // namespace quillet::raster
