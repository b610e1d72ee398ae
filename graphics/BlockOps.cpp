#include "BlockOps.h"

#include <cstring>

namespace quillet::raster {

bool FillBlock(const PixelSurface& s, PixelBox box, std::uint32_t value) {
  box = ClipToSurface(box, s);
  if (box.Empty()) return false;
  for (PixelCoord y = box.top; y < box.bottom; ++y) s.FillSpan(y, box.left, box.right, value);
  return true;
}

bool ShiftBlock(const PixelSurface& s, PixelBox box, PixelCoord dx, PixelCoord dy) {
  if (dx == 0 && dy == 0) return false;
  // Only the on-layer part matters: anything shifted in from off the layer is black.
  const PixelBox clip = ClipToSurface(box, s);
  if (clip.Empty()) return false;
  const PixelBox dest =
      Intersect(clip, {clip.left + dx, clip.top + dy, clip.right + dx, clip.bottom + dy});
  if (dest.Empty()) return FillBlock(s, clip, 0);

  // Copy rows in the order that never reads a row already overwritten.
  const auto count = static_cast<std::size_t>(dest.right - dest.left);
  auto copyRow = [&](PixelCoord y) {
    std::memmove(s.Row(y) + dest.left, s.Row(y - dy) + dest.left - dx, count * sizeof(std::uint32_t));
  };
  if (dy > 0) {
    for (PixelCoord y = dest.bottom - 1; y >= dest.top; --y) copyRow(y);
  } else {
    for (PixelCoord y = dest.top; y < dest.bottom; ++y) copyRow(y);
  }

  // Clear whatever of the rectangle the copy did not cover.
  FillBlock(s, {clip.left, clip.top, clip.right, dest.top}, 0);
  FillBlock(s, {clip.left, dest.bottom, clip.right, clip.bottom}, 0);
  FillBlock(s, {clip.left, dest.top, dest.left, dest.bottom}, 0);
  FillBlock(s, {dest.right, dest.top, clip.right, dest.bottom}, 0);
  return true;
}

}  // namespace quillet::raster
