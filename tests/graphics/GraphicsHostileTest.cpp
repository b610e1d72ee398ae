// Coordinates near the 32-bit limits or far off the layer: every primitive must
// finish at once and draw exactly what lies on the layer.
#include <gtest/gtest.h>

#include <climits>

#include "GraphicsInput.h"
#include "LayerProbe.h"

namespace quillet {
namespace {

using test::AllPixels;
using test::InkedPixels;
using test::kRed;
using test::PixelSet;

constexpr int kMin = INT_MIN, kMax = INT_MAX;

TEST(GraphicsHostile, ClearOfHugeOrFarRectangles) {
  GraphicsLayer layer;
  test::FloodAll(layer);
  for (auto r : {std::array{kMax, kMax, kMax - 5, kMax - 5}, {kMin, kMin, kMin, kMin},
                 {kMin, 400, kMax, kMax}, {640, kMin, kMax, kMax}, {kMin, kMin, -1, kMax}}) {
    layer.ClearRect(r[0], r[1], r[2], r[3]);
  }
  EXPECT_TRUE(AllPixels(layer, kRed));
  layer.ClearRect(kMin, kMin, 5, 5);
  EXPECT_EQ(layer.PixelAt(5, 5), 0u);
  EXPECT_EQ(layer.PixelAt(6, 5), kRed);
  EXPECT_EQ(layer.PixelAt(5, 6), kRed);
  layer.ClearRect(kMax, kMax, kMin, kMin);
  EXPECT_TRUE(InkedPixels(layer).empty());
}

TEST(GraphicsHostile, ScrollOfHugeRectanglesAndShifts) {
  GraphicsLayer layer;
  layer.DrawLine(300, 0, 300, 383);
  layer.ScrollRect(kMin, kMin, kMax, kMax, 10, 0);  // the whole layer moves right
  PixelSet want;
  for (int y = 0; y < 384; ++y) want.insert({310, y});
  EXPECT_EQ(InkedPixels(layer), want);

  layer.ScrollRect(kMax, kMax, kMax - 100, kMax - 100, 5, 5);  // nowhere near the layer
  layer.ScrollRect(0, 0, 639, 383, kMin, 0);
  EXPECT_EQ(InkedPixels(layer), PixelSet{}) << "a shift past the box clears it";

  test::FloodAll(layer);
  layer.ScrollRect(kMin, kMin, kMax, kMax, kMax, kMax);
  EXPECT_TRUE(InkedPixels(layer).empty());
  test::FloodAll(layer);
  layer.ScrollRect(kMin, 0, kMax, 0, kMin, kMin);  // one row only
  for (int x : {0, 639}) {
    EXPECT_EQ(layer.PixelAt(x, 0), 0u);
    EXPECT_EQ(layer.PixelAt(x, 1), kRed);
  }
}

TEST(GraphicsHostile, LinesAcrossTheWholeRange) {
  struct Case {
    int x1, y1, x2, y2;
    bool (*on)(int x, int y);
  } cases[] = {
      {kMin, 100, kMax, 100, [](int, int y) { return y == 100; }},
      {kMax, 100, kMin, 100, [](int, int y) { return y == 100; }},
      {100, kMin, 100, kMax, [](int x, int) { return x == 100; }},
      {kMin, kMin, kMax, kMax, [](int x, int y) { return x == y; }},
      {kMax, kMax, kMin, kMin, [](int x, int y) { return x == y; }},
      {kMax - 10, 0, kMax, 10, [](int, int) { return false; }},
      {kMin, kMin, kMin + 5, kMax, [](int, int) { return false; }},
      {-1000, 5, -1, 5, [](int, int) { return false; }},
      {0, -1, 639, -1, [](int, int) { return false; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
    GraphicsLayer layer;
    layer.DrawLine(c.x1, c.y1, c.x2, c.y2);
    PixelSet want;
    for (int y = 0; y < 384; ++y)
      for (int x = 0; x < 640; ++x)
        if (c.on(x, y)) want.insert({x, y});
    EXPECT_EQ(InkedPixels(layer), want);
    EXPECT_EQ(layer.PenPos(), QPoint(c.x2, c.y2));
  }
  // A steep line from far away still lands where its equation says.
  GraphicsLayer layer;
  layer.DrawLine(0, kMin, 2, kMax);  // x steps at y = -2^30 and 2^30: a vertical line at x = 1 on the layer
  PixelSet want;
  for (int y = 0; y < 384; ++y) want.insert({1, y});
  EXPECT_EQ(InkedPixels(layer), want);
}

TEST(GraphicsHostile, HugePenWidths) {
  GraphicsLayer layer;
  layer.SetInk(255, 0, 0, kMax);
  layer.DrawLine(kMin, kMin, kMin, kMin);  // more than the pen's reach away
  EXPECT_TRUE(InkedPixels(layer).empty());
  layer.DrawLine(kMin, 0, kMin, 100);  // 2^31 away: just out of the pen's reach of 2^30
  EXPECT_TRUE(InkedPixels(layer).empty());
  layer.DrawLine(-1'000'000'000, 0, -1'000'000'000, 100);  // reaches in from the far left
  EXPECT_TRUE(AllPixels(layer, kRed));

  GraphicsLayer edge;
  edge.SetInk(255, 0, 0, 41);
  edge.DrawLine(kMin, -20, kMax, -20);  // its lower edge is row 0
  for (int x : {0, 320, 639}) {
    EXPECT_EQ(edge.PixelAt(x, 0), kRed);
    EXPECT_EQ(edge.PixelAt(x, 1), 0u);
  }

  GraphicsLayer ring;
  ring.SetInk(255, 0, 0, kMax);
  ring.DrawArc(0, 0, 100, 100, 90, 90);
  EXPECT_TRUE(AllPixels(ring, kRed));
}

TEST(GraphicsHostile, ArcsOfHugeEllipses) {
  // A circle around the layer whose outline lies far outside it.
  GraphicsLayer layer;
  layer.DrawArc(kMin, kMin, kMax, kMax, 90, 90);
  EXPECT_TRUE(InkedPixels(layer).empty());
  layer.DrawArc(kMax, kMax, kMax - 3, kMax - 3, 0, 180);
  layer.DrawArc(kMin, kMin, kMin, kMin, 0, 0);
  EXPECT_TRUE(InkedPixels(layer).empty());

  // A huge circle whose leftmost point is (0, 100): near the layer it is a vertical line.
  const int r = (1 << 30) - 1;
  layer.DrawArc(0, 100 - r, 2 * r, 100 + r, 90, 90);
  PixelSet column;
  for (int y = 0; y < 384; ++y) column.insert({0, y});
  EXPECT_EQ(InkedPixels(layer), column);

  // Only its right half: the leftmost point is not in it (apart from the boundary ray).
  GraphicsLayer half;
  half.DrawArc(0, 100 - r, 2 * r, 100 + r, 0, 180);
  EXPECT_TRUE(InkedPixels(half).empty());
  GraphicsLayer other;
  other.DrawArc(0, 100 - r, 2 * r, 100 + r, 180, 0);
  EXPECT_EQ(InkedPixels(other), column);

  // Extreme bearings are just directions.
  GraphicsLayer bearings;
  bearings.DrawArc(0, 0, 100, 100, static_cast<float>(kMax), static_cast<float>(kMin));
  EXPECT_FALSE(InkedPixels(bearings).empty());
}

TEST(GraphicsHostile, FillFromOffTheLayerChangesNothing) {
  GraphicsLayer layer;
  layer.DrawLine(0, 0, 639, 383);
  const QImage before = layer.Picture().copy();
  for (auto p : {std::pair{kMin, kMin}, {kMax, kMax}, {-1, 0}, {0, -1}, {640, 0}, {0, 384}, {kMin, 5}}) {
    layer.FillAt(p.first, p.second);
  }
  EXPECT_EQ(layer.Picture(), before);
  layer.FillAt(639, 0);
  EXPECT_EQ(layer.PixelAt(639, 0), kRed);
  EXPECT_EQ(layer.PixelAt(0, 383), 0u);
}

TEST(GraphicsHostile, CommandsWithExtremeArgumentsThroughTheInterpreter) {
  GraphicsLayer layer;
  GraphicsInterpreter interp(layer, nullptr);
  const std::string stream =
      "\x10" "CLEAR -99999999999,-99999999999,99999999999,99999999999\r"
      "\x10S -3e9 -3e9 3e9 3e9 -3e9 3e9\r"
      "\x10L 1e99,1e99,-1e99,-1e99\r"
      "\x10" "A -2147483648,-2147483648,2147483647,2147483647,0,0\r"
      "\x10" "F 5e20,5\r"
      "\x10P -5e20,5\r"
      "\x10I 1e10,1e10,1e10,1e10\r"
      "\x10" "D 4e9,4e9\r";
  for (char c : stream) EXPECT_TRUE(interp.GraphicsInput(static_cast<std::uint8_t>(c)).empty());
  EXPECT_EQ(layer.InkColour(), 0xFFFFFFu);
  EXPECT_EQ(layer.PenWidth(), kMax);
  EXPECT_EQ(layer.PenPos(), QPoint(kMax, kMax));
  EXPECT_TRUE(AllPixels(layer, 0xFFFFFF));  // the last, widest stroke covers everything
}

}  // namespace
}  // namespace quillet
