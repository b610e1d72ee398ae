// Straight lines on the layer's pixels.  Endpoints may lie anywhere in the 64-bit
// range; only the part of the line on the surface is visited.
#pragma once
#include "PixelSurface.h"

namespace quillet::raster {

// A one-pixel Bresenham line, both end pixels set.  True if any pixel was set.
bool RasterThinLine(const PixelSurface& s, PixelCoord x0, PixelCoord y0, PixelCoord x1, PixelCoord y1,
                    std::uint32_t value);

// A line of the given width with round caps: every pixel whose centre lies within
// width/2 of the segment.  True if any pixel was set.
bool RasterWideLine(const PixelSurface& s, PixelCoord x0, PixelCoord y0, PixelCoord x1, PixelCoord y1,
                    double width, std::uint32_t value);

}  // namespace quillet::raster
