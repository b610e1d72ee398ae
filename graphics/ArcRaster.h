// Elliptical arcs on the layer's pixels.
#pragma once
#include "PixelSurface.h"

namespace quillet::raster {

// The outline of the ellipse inscribed in the inclusive box (x1, y1)-(x2, y2), from
// bearing1 clockwise to bearing2 (degrees clockwise from straight up; equal
// directions give the whole ellipse).  Only rows and columns on the surface are
// visited.  True if any pixel was set.
bool RasterArc(const PixelSurface& s, PixelCoord x1, PixelCoord y1, PixelCoord x2, PixelCoord y2, float bearing1,
               float bearing2, double width, std::uint32_t value);

}  // namespace quillet::raster
