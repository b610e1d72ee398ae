// Small helpers for reading a GraphicsLayer's pixels in tests.
#pragma once
#include <QImage>
#include <set>
#include <string>
#include <utility>

#include "GraphicsLayer.h"

namespace quillet::test {

using PixelSet = std::set<std::pair<int, int>>;

inline constexpr Colour kRed = 0x0000FF;

// Every pixel that is not transparent.
inline PixelSet InkedPixels(const GraphicsLayer& layer) {
  PixelSet out;
  for (int y = 0; y < layer.GraphicsHeight(); ++y)
    for (int x = 0; x < layer.GraphicsWidth(); ++x)
      if (layer.PixelAt(x, y) != 0) out.insert({x, y});
  return out;
}

// True if all pixels of the set are 8-connected to each other.
inline bool EightConnected(const PixelSet& pixels) {
  if (pixels.empty()) return true;
  PixelSet seen{*pixels.begin()};
  std::vector<std::pair<int, int>> todo{*pixels.begin()};
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        std::pair<int, int> n{x + dx, y + dy};
        if (pixels.count(n) && seen.insert(n).second) todo.push_back(n);
      }
  }
  return seen.size() == pixels.size();
}

// A whole-layer fill in the current ink (the layer must be one region).
inline void FloodAll(GraphicsLayer& layer) { layer.FillAt(0, 0); }

inline bool AllPixels(const GraphicsLayer& layer, Colour c) {
  for (int y = 0; y < layer.GraphicsHeight(); ++y)
    for (int x = 0; x < layer.GraphicsWidth(); ++x)
      if (layer.PixelAt(x, y) != c) return false;
  return true;
}

}  // namespace quillet::test
