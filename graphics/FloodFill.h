// Border flood fill on the layer's pixels.
#pragma once
#include <vector>

#include "PixelSurface.h"

namespace quillet::raster {

struct FillSpan {
  PixelCoord x1, x2, y, dy;
};

// Sets every pixel 4-connected to (x, y) through pixels not equal to value to value.
// Iterative scanline fill; `work` is reused between calls so a fill allocates only
// while it grows past every earlier one.  A start outside the surface or already of
// value changes nothing.  True if any pixel was set.
bool FloodFill(const PixelSurface& s, PixelCoord x, PixelCoord y, std::uint32_t value,
               std::vector<FillSpan>& work);

}  // namespace quillet::raster
