// Rectangle fill and shift on the layer's pixels, clipped to the layer.
#pragma once
#include "PixelSurface.h"

namespace quillet::raster {

// Fills the part of box that lies on the surface; true if any pixel was touched.
bool FillBlock(const PixelSurface& s, PixelBox box, std::uint32_t value);

// Shifts the picture inside box by (dx, dy); vacated pixels and pixels whose source
// lies off the surface become 0.  Pixels outside box never change.
bool ShiftBlock(const PixelSurface& s, PixelBox box, PixelCoord dx, PixelCoord dy);

}  // namespace quillet::raster
