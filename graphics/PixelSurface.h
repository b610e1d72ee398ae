// Raw view of the layer's pixels for the rasterisers, and the 64-bit box and
// clamping helpers they share.  Device coordinates may be anywhere in the 32-bit
// range, so all geometry is worked out in 64 bits or doubles and clipped here.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quillet::raster {

using PixelCoord = std::int64_t;

struct PixelSurface {
  std::uint32_t* bits = nullptr;
  PixelCoord stride = 0;  // pixels per line
  PixelCoord width = 0;
  PixelCoord height = 0;

  std::uint32_t* Row(PixelCoord y) const { return bits + y * stride; }
  bool Contains(PixelCoord x, PixelCoord y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  void FillSpan(PixelCoord y, PixelCoord x1, PixelCoord x2, std::uint32_t value) const {  // x2 exclusive
    std::fill(Row(y) + x1, Row(y) + x2, value);
  }
};

// Right and bottom edges exclusive.
struct PixelBox {
  PixelCoord left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return left >= right || top >= bottom; }
};

// The inclusive rectangle between two corners given in either order.
inline PixelBox InclusiveBox(PixelCoord x1, PixelCoord y1, PixelCoord x2, PixelCoord y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
}

inline PixelBox Intersect(PixelBox a, PixelBox b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

inline PixelBox ClipToSurface(PixelBox box, const PixelSurface& s) {
  return Intersect(box, {0, 0, s.width, s.height});
}

// floor / ceil of v limited to lo..hi; NaN gives lo.  Keeps every double-to-integer
// conversion defined however far outside the layer the geometry lies.
inline PixelCoord FloorClamped(long double v, PixelCoord lo, PixelCoord hi) {
  if (!(v > static_cast<long double>(lo))) return lo;
  if (!(v < static_cast<long double>(hi))) return hi;
  return static_cast<PixelCoord>(std::floor(v));
}
inline PixelCoord CeilClamped(long double v, PixelCoord lo, PixelCoord hi) {
  if (!(v > static_cast<long double>(lo))) return lo;
  if (!(v < static_cast<long double>(hi))) return hi;
  return static_cast<PixelCoord>(std::ceil(v));
}

// Wide strokes are sampled a hair above and left of the pixel centre, so that a
// stroke whose edge runs exactly through pixel centres covers exactly its width.
inline constexpr double kStrokeSampleBias = 1.0 / 128;

}  // namespace quillet::raster
