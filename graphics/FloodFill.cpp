#include "FloodFill.h"

namespace quillet {

bool FloodFill(const PixelSurface& s, PixelCoord x, PixelCoord y, std::uint32_t value,
               std::vector<FillSpan>& work) {
  // Stored values are compared, so a filled pixel never qualifies again and the
  // fill always ends.
  auto inside = [&](PixelCoord px, PixelCoord py) { return s.Contains(px, py) && s.Row(py)[px] != value; };
  if (!inside(x, y)) return false;

  work.clear();
  work.push_back({x, x, y, 1});
  work.push_back({x, x, y - 1, -1});
  while (!work.empty()) {
    FillSpan span = work.back();
    work.pop_back();
    PixelCoord x1 = span.x1;
    const PixelCoord x2 = span.x2, row = span.y, dy = span.dy;
    if (row < 0 || row >= s.height) continue;
    std::uint32_t* line = s.Row(row);
    PixelCoord px = x1;
    if (inside(px, row)) {
      while (inside(px - 1, row)) line[--px] = value;
      if (px < x1) work.push_back({px, x1 - 1, row - dy, -dy});
    }
    while (x1 <= x2) {
      while (inside(x1, row)) line[x1++] = value;
      if (x1 > px) work.push_back({px, x1 - 1, row + dy, dy});
      if (x1 - 1 > x2) work.push_back({x2 + 1, x1 - 1, row - dy, -dy});
      ++x1;
      while (x1 < x2 && !inside(x1, row)) ++x1;
      px = x1;
    }
  }
  return true;
}

}  // namespace quillet
