// Pixel checks of the drawing primitives.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "LayerProbe.h"

namespace quillet {
namespace {

using test::AllPixels;
using test::EightConnected;
using test::InkedPixels;
using test::kRed;
using test::PixelSet;

// A Colour keeps blue in the high byte and red in the low one, the reverse of the QRgb values read
// from the picture below.
constexpr Colour kGreen = 0x00FF00;
constexpr Colour kBlue = 0xFF0000;

TEST(GraphicsLayer, StartsEmptyHiddenWithRedInk) {
  GraphicsLayer layer;
  EXPECT_EQ(layer.GraphicsWidth(), 640);
  EXPECT_EQ(layer.GraphicsHeight(), 384);
  EXPECT_EQ(layer.Picture().format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_FALSE(layer.Visible());
  EXPECT_EQ(layer.InkColour(), kRed);
  EXPECT_EQ(layer.PenWidth(), 1);
  EXPECT_EQ(layer.PenPos(), QPoint(0, 0));
  EXPECT_TRUE(InkedPixels(layer).empty());
}

TEST(GraphicsLayer, LineIsStoredOpaqueAndEverythingElseTransparent) {
  GraphicsLayer layer;
  layer.DrawLine(0, 0, 100, 50);
  layer.ShowGraphics();
  EXPECT_TRUE(layer.Visible());
  const QImage& pic = layer.Picture();
  EXPECT_EQ(pic.pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(pic.pixel(100, 50), 0xFFFF0000u);
  // Reads the stored word itself, because pixel() converts from the premultiplied format and could
  // hide colour bits left behind under zero alpha.
  EXPECT_EQ(reinterpret_cast<const QRgb*>(pic.constScanLine(0))[50], 0u);  // stored as 0x00000000
  EXPECT_EQ(reinterpret_cast<const QRgb*>(pic.constScanLine(5))[0], 0u);
  const PixelSet line = InkedPixels(layer);
  EXPECT_TRUE(EightConnected(line));
  for (auto [x, y] : line) {
    // The slope is 1/2, so at odd x the ideal line runs midway between two rows: x = 1 gives y =
    // 0.5, and both 0 and 1 are right. The 1e-9 only absorbs rounding.
    EXPECT_NEAR(y, x / 2.0, 0.5 + 1e-9) << x;  // each pixel within half a pixel of the ideal line
  }
  for (int x = 0; x <= 100; ++x) EXPECT_TRUE(line.count({x, (x + 1) / 2}) || line.count({x, x / 2})) << x;
  // Reading outside the line or outside the layer gives 0, so callers need no bounds check of
  // their own.
  EXPECT_EQ(layer.PixelAt(101, 50), 0u);
  EXPECT_EQ(layer.PixelAt(-1, 0), 0u);
  EXPECT_EQ(layer.PixelAt(640, 0), 0u);
}

TEST(GraphicsLayer, LinesOfEverySlopeAreConnectedAndHitBothEnds) {
  // Covers flat, steep and exact diagonal lines, both directions of one line, a single point and
  // lines that span the layer from edge to edge.
  const int ends[][4] = {{10, 10, 200, 11}, {200, 11, 10, 10}, {50, 300, 60, 0}, {5, 5, 300, 300},
                         {300, 5, 5, 300}, {7, 9, 7, 9},      {0, 383, 639, 0}, {320, 0, 320, 383}};
  for (const auto& e : ends) {
    SCOPED_TRACE(testing::Message() << e[0] << "," << e[1] << " -> " << e[2] << "," << e[3]);
    GraphicsLayer layer;
    layer.DrawLine(e[0], e[1], e[2], e[3]);
    const PixelSet px = InkedPixels(layer);
    EXPECT_TRUE(px.count({e[0], e[1]}));
    EXPECT_TRUE(px.count({e[2], e[3]}));
    EXPECT_TRUE(EightConnected(px));
    const double dx = e[2] - e[0], dy = e[3] - e[1], len = std::hypot(dx, dy);
    for (auto [x, y] : px) {
      // For the single point there is no direction to measure against, and the distance below
      // would divide by zero.
      if (len == 0) continue;
      // Distance from the endless line through both ends: the cross product of the offset and the
      // direction, divided by the length.
      const double dist = std::abs((x - e[0]) * dy - (y - e[1]) * dx) / len;
      EXPECT_LE(dist, 0.75) << x << "," << y;
    }
  }
}

TEST(GraphicsLayer, ClearTakesInclusiveCornersInEitherOrder) {
  const int corners[][4] = {{10, 10, 0, 0}, {0, 0, 10, 10}, {10, 0, 0, 10}, {0, 10, 10, 0}};
  for (const auto& c : corners) {
    GraphicsLayer layer;
    test::FloodAll(layer);
    layer.ClearRect(c[0], c[1], c[2], c[3]);
    PixelSet cleared;
    // The scan goes to 19, well past the square, so a clear that reaches one pixel too far is
    // noticed as well as one that stops short of the corner (10, 10).
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x)
        if (layer.PixelAt(x, y) == 0) cleared.insert({x, y});
    PixelSet square;
    for (int y = 0; y <= 10; ++y)
      for (int x = 0; x <= 10; ++x) square.insert({x, y});
    EXPECT_EQ(cleared, square);
  }
  GraphicsLayer layer;
  test::FloodAll(layer);
  layer.ClearRect(5, 7, 5, 7);
  EXPECT_EQ(layer.PixelAt(5, 7), 0u);
  EXPECT_EQ(layer.PixelAt(6, 7), kRed);
  EXPECT_EQ(layer.PixelAt(5, 8), kRed);
  // The far corner (640, 384) lies one past the last pixel on both axes; the part off the layer is
  // cut away.
  layer.ClearRect(0, 0, layer.GraphicsWidth(), layer.GraphicsHeight());
  EXPECT_TRUE(InkedPixels(layer).empty());
}

// Each component is limited to 0..255, so 300 becomes 255 and -5 becomes 0. The width is kept
// exactly as given, even 0 or -7.
TEST(GraphicsLayer, InkComponentsAreClamped) {
  struct Case {
    int r, g, b, w;
    Colour colour;
  } cases[] = {{300, -5, 128, 2, MakeColour(255, 0, 128)},
               {-1, 256, 0, 0, MakeColour(0, 255, 0)},
               {INT_MAX, INT_MIN, 255, -7, MakeColour(255, 0, 255)},
               {1, 2, 3, 1, MakeColour(1, 2, 3)}};
  for (const auto& c : cases) {
    GraphicsLayer layer;
    layer.SetInk(c.r, c.g, c.b, c.w);
    EXPECT_EQ(layer.InkColour(), c.colour);
    EXPECT_EQ(layer.PenWidth(), c.w);
    layer.PlotPoint(3, 3);
    EXPECT_EQ(layer.PixelAt(3, 3), c.colour);
  }
}

// Black has the same Colour value as an empty pixel, 0, so drawing with it must store a fully
// transparent word and not opaque black.
TEST(GraphicsLayer, BlackInkErasesToTransparent) {
  GraphicsLayer layer;
  layer.SetInk(255, 255, 255, 3);
  layer.DrawLine(10, 20, 200, 20);
  layer.SetInk(0, 0, 0, 3);
  // The same width as the white line, so that all three of its rows are erased.
  layer.DrawLine(10, 20, 200, 20);
  layer.PlotPoint(5, 5);
  EXPECT_TRUE(InkedPixels(layer).empty());
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 210; ++x)
      ASSERT_EQ(reinterpret_cast<const QRgb*>(layer.Picture().constScanLine(y))[x], 0u) << x << "," << y;
  // A black fill over transparent pixels has nothing to do.
  layer.FillAt(100, 100);
  EXPECT_TRUE(InkedPixels(layer).empty());
}

TEST(GraphicsLayer, PlotIgnoresPenWidth) {
  GraphicsLayer layer;
  layer.SetInk(0, 0, 255, 9);
  layer.PlotPoint(50, 60);
  EXPECT_EQ(InkedPixels(layer), (PixelSet{{50, 60}}));
  // These three points lie just off the left, right and bottom edges and must leave the picture as
  // it was.
  layer.PlotPoint(-1, 0);
  layer.PlotPoint(640, 383);
  layer.PlotPoint(639, 384);
  EXPECT_EQ(InkedPixels(layer), (PixelSet{{50, 60}}));
}

TEST(GraphicsLayer, WideLinesCoverTheirWidth) {
  struct Case {
    int width;
    // Widths below 1 draw like 1. Otherwise the rows run from 20 - (width - 1) / 2 to 20 + width /
    // 2 in whole numbers, so an even width has its extra row below: width 6 covers 18..23.
    int firstRow, lastRow;  // rows covered at the middle of a horizontal line at y = 20
  } cases[] = {{-3, 20, 20}, {0, 20, 20}, {1, 20, 20}, {2, 20, 21}, {3, 19, 21}, {6, 18, 23}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    GraphicsLayer layer;
    layer.SetInk(255, 0, 0, c.width);
    layer.DrawLine(10, 20, 40, 20);
    for (int y = 10; y < 30; ++y)
      EXPECT_EQ(layer.PixelAt(25, y) != 0, y >= c.firstRow && y <= c.lastRow) << y;
    EXPECT_EQ(layer.PenPos(), QPoint(40, 20));
  }
  // A wide diagonal keeps its width across the slope.
  GraphicsLayer layer;
  layer.SetInk(255, 0, 0, 5);
  layer.DrawLine(100, 100, 200, 200);
  for (auto [x, y] : InkedPixels(layer)) {
    // Distance from the segment (100,100)-(200,200).
    const double t = std::clamp(((x - 100) + (y - 100)) / 200.0, 0.0, 1.0);
    EXPECT_LE(std::hypot(x - (100 + 100 * t), y - (100 + 100 * t)), 2.5) << x << "," << y;
  }
  // A vertical offset of 2 is 2 / sqrt(2) = 1.4 away from the diagonal, within the half width of
  // 2.5; an offset of 5 is 3.5 away and stays empty.
  EXPECT_EQ(layer.PixelAt(150, 152), kRed);
  EXPECT_EQ(layer.PixelAt(150, 148), kRed);
  EXPECT_EQ(layer.PixelAt(150, 155), 0u);
}

// Pixels of a thin full circle of radius 50 around (50, 50) lie on it.
void ExpectOnCircle(const PixelSet& px) {
  for (auto [x, y] : px) EXPECT_NEAR(std::hypot(x - 50, y - 50), 50, 1.0) << x << "," << y;
}

TEST(GraphicsLayer, FullEllipseWhenBearingsAgree) {
  // 450 is compared with itself, so a bearing beyond one full turn must still give the whole
  // ellipse.
  for (float b : {90.0f, 0.0f, 450.0f}) {
    GraphicsLayer layer;
    layer.DrawArc(0, 0, 100, 100, b, b);
    const PixelSet px = InkedPixels(layer);
    for (auto p : {std::pair{50, 0}, {100, 50}, {50, 100}, {0, 50}}) EXPECT_TRUE(px.count(p));
    ExpectOnCircle(px);
    EXPECT_TRUE(EightConnected(px));
    // Symmetric about both axes.
    for (auto [x, y] : px) {
      // The centre is 50, so the mirror image of x is 100 - x; x = 20 needs a partner at 80.
      EXPECT_TRUE(px.count({100 - x, y})) << x << "," << y;
      EXPECT_TRUE(px.count({x, 100 - y})) << x << "," << y;
    }
  }
}

// Bearings start at the top and grow clockwise, so 90 is the right-hand side. Rows grow downwards,
// which is why the upper half has a negative dy. An arc may pass through 0: 270 to 90 is the upper
// half.
TEST(GraphicsLayer, ArcsCoverBearingsClockwise) {
  struct Case {
    float from, to;
    bool (*inArc)(int dx, int dy);  // offsets from the centre of a clearly covered/uncovered pixel
  } cases[] = {
      {0, 180, [](int dx, int) { return dx > 0; }},                         // right half
      {180, 0, [](int dx, int) { return dx < 0; }},                         // left half
      {0, 90, [](int dx, int dy) { return dx > 0 && dy < 0; }},             // top to right side
      {90, 0, [](int dx, int dy) { return !(dx > 0 && dy < 0); }},          // the other three quarters
      {270, 90, [](int, int dy) { return dy < 0; }},                        // upper half
      {-90, 0, [](int dx, int dy) { return dx < 0 && dy < 0; }},            // top-left quarter
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    GraphicsLayer layer;
    layer.DrawArc(0, 0, 100, 100, c.from, c.to);
    const PixelSet px = InkedPixels(layer);
    ExpectOnCircle(px);
    EXPECT_TRUE(EightConnected(px));
    for (int deg = 0; deg < 360; deg += 5) {
      // This angle only picks sample points around the circle. It starts at the right-hand side
      // and is not a bearing.
      const double t = deg * M_PI / 180;
      const int x = static_cast<int>(std::lround(50 + 50 * std::cos(t)));
      const int y = static_cast<int>(std::lround(50 + 50 * std::sin(t)));
      const int dx = x - 50, dy = y - 50;
      // A pixel straight above, below or beside the centre is where two quarters meet, so it
      // belongs to neither clearly.
      if (dx == 0 || dy == 0) continue;  // on a boundary ray
      bool near = false;
      // The rounded sample may be one pixel off the drawn outline, so its eight neighbours count
      // as well.
      for (int oy = -1; oy <= 1; ++oy)
        for (int ox = -1; ox <= 1; ++ox) near = near || px.count({x + ox, y + oy});
      // Close to an axis the neighbourhood could reach a pixel of the next quarter, so only
      // samples more than 2 pixels from both axes are judged.
      if (std::abs(dx) > 2 && std::abs(dy) > 2) {
        EXPECT_EQ(near, c.inArc(dx, dy)) << deg;
      }
    }
  }
  // Quarter 0..90 runs from the top of the circle to its right-hand side.
  GraphicsLayer layer;
  layer.DrawArc(0, 0, 100, 100, 0, 90);
  const PixelSet px = InkedPixels(layer);
  EXPECT_TRUE(px.count({50, 0}));
  EXPECT_TRUE(px.count({100, 50}));
  EXPECT_FALSE(px.count({0, 50}));
  EXPECT_FALSE(px.count({50, 100}));
  // The pen is still at its starting place: an arc does not move it.
  EXPECT_EQ(layer.PenPos(), QPoint(0, 0));
}

TEST(GraphicsLayer, ArcOfFlatEllipsesAndDegenerateBoxes) {
  const int boxes[][4] = {{200, 0, 0, 50}, {0, 0, 600, 4}, {0, 300, 3, 0}, {10, 10, 13, 12}, {0, 0, 101, 101}};
  for (const auto& b : boxes) {
    SCOPED_TRACE(testing::Message() << b[0] << "," << b[1] << "," << b[2] << "," << b[3]);
    GraphicsLayer layer;
    layer.DrawArc(b[0], b[1], b[2], b[3], 90, 90);  // corners in any order
    const PixelSet px = InkedPixels(layer);
    const int left = std::min(b[0], b[2]), right = std::max(b[0], b[2]);
    const int top = std::min(b[1], b[3]), bottom = std::max(b[1], b[3]);
    // Half values are cut down by the casts below: the box 0..101 has its centre at 50.5, so the
    // extremes are looked for at 50.
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    const double a = (right - left) / 2.0, bb = (bottom - top) / 2.0;
    // The four extremes are drawn, the outline is one piece and stays in the box.
    EXPECT_TRUE(px.count({left, static_cast<int>(cy)}));
    EXPECT_TRUE(px.count({right, static_cast<int>(cy)}));
    EXPECT_TRUE(px.count({static_cast<int>(cx), top}));
    EXPECT_TRUE(px.count({static_cast<int>(cx), bottom}));
    EXPECT_TRUE(EightConnected(px));
    for (auto [x, y] : px) {
      EXPECT_TRUE(x >= left && x <= right && y >= top && y <= bottom) << x << "," << y;
      // Within a pixel of the ideal curve, measured along either axis.
      const double hx = a * std::sqrt(std::max(0.0, 1 - std::pow((y - cy) / bb, 2)));
      // The max keeps rounding from passing a negative value to sqrt. One close axis is enough,
      // because a flat ellipse is loose along the other: in the 600 x 4 box, one row off the
      // centre the ideal half width is already 260 instead of 300.
      const double hy = bb * std::sqrt(std::max(0.0, 1 - std::pow((x - cx) / a, 2)));
      EXPECT_TRUE(std::abs(std::abs(x - cx) - hx) <= 1.0 || std::abs(std::abs(y - cy) - hy) <= 1.0)
          << x << "," << y;
    }
  }
  // A box without height would make the curve check above divide by zero, so it is tested apart:
  // the ellipse shrinks to a segment, and a box of one pixel to a dot.
  GraphicsLayer flat;
  flat.DrawArc(10, 30, 20, 30, 90, 90);
  PixelSet segment;
  for (int x = 10; x <= 20; ++x) segment.insert({x, 30});
  EXPECT_EQ(InkedPixels(flat), segment);
  GraphicsLayer dot;
  dot.DrawArc(7, 8, 7, 8, 0, 0);
  EXPECT_EQ(InkedPixels(dot), (PixelSet{{7, 8}}));
}

TEST(GraphicsLayer, WideArcIsARing) {
  GraphicsLayer layer;
  layer.SetInk(255, 0, 0, 5);
  layer.DrawArc(100, 100, 200, 200, 90, 90);
  for (int x = 140; x < 215; ++x) {
    // The outline's rightmost point is x = 200, and a width of 5 reaches two pixels to each side
    // of it. The scan starts left of the centre at 150, so a filled disc would fail.
    const bool inRing = x >= 198 && x <= 202;
    EXPECT_EQ(layer.PixelAt(x, 150) != 0, inRing) << x;
  }
  EXPECT_EQ(layer.PixelAt(150, 150), 0u);
}

TEST(GraphicsLayer, FillIsBoundedByInkOnly) {
  GraphicsLayer layer;
  // Four joined strokes in the initial red ink form a closed square from (10, 10) to (50, 50).
  layer.MovePen(10, 10);
  layer.DrawLineTo(50, 10);
  layer.DrawLineTo(50, 50);
  layer.DrawLineTo(10, 50);
  layer.DrawLineTo(10, 10);
  layer.SetInk(0, 255, 0, 1);
  layer.PlotPoint(30, 30);  // another colour inside is filled over
  // The ink must be red again before the fill, since the walls hold it back only if they have the
  // ink's colour.
  layer.SetInk(255, 0, 0, 1);
  layer.FillAt(20, 40);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      const bool inside = x >= 10 && x <= 50 && y >= 10 && y <= 50;
      ASSERT_EQ(layer.PixelAt(x, y), inside ? kRed : 0u) << x << "," << y;
    }
  // On a pixel of the ink colour nothing happens.
  const QImage before = layer.Picture().copy();
  // Drops the changes reported so far, so that the check below sees only what the next two fills
  // do. The pixel (30, 30) was green but is red by now.
  layer.TakeChanged();
  layer.FillAt(10, 10);
  layer.FillAt(30, 30);
  EXPECT_EQ(layer.Picture(), before);
  EXPECT_FALSE(layer.TakeChanged());
  // Diagonal gaps do not leak: the fill is 4-connected.
  GraphicsLayer diag;
  diag.SetInk(0, 0, 255, 1);
  // The pixels of this line touch only at their corners. (5, 5) lies on the side of the starting
  // point, (15, 15) on the far side.
  diag.DrawLine(0, 20, 20, 0);
  diag.FillAt(0, 0);
  EXPECT_EQ(diag.PixelAt(5, 5), kBlue);
  EXPECT_EQ(diag.PixelAt(15, 15), 0u);
  // Only the ink colour bounds a fill: a red wall is filled over.
  GraphicsLayer other;
  other.DrawLine(0, 20, 20, 0);
  other.SetInk(0, 0, 255, 1);
  other.FillAt(0, 0);
  EXPECT_TRUE(AllPixels(other, kBlue));
}

TEST(GraphicsLayer, FillWalksAWindingCorridor) {
  // A serpentine of walls one pixel apart: a recursive fill would go very deep here.
  GraphicsLayer layer;
  for (int x = 1; x < 640; x += 2) {
    // The walls stand in the odd columns and leave a gap at the bottom or the top in turn: column
    // 1 is open at row 383, column 3 at row 0. The only way through runs the full height of each
    // corridor.
    if ((x / 2) % 2 == 0) layer.DrawLine(x, 0, x, 382);
    else layer.DrawLine(x, 1, x, 383);
  }
  layer.SetInk(0, 255, 0, 1);
  // A green pixel blocks the first corridor, which is one pixel wide; the fill must go over it to
  // reach the rest.
  layer.PlotPoint(0, 200);
  layer.SetInk(255, 0, 0, 1);
  layer.FillAt(0, 0);
  EXPECT_TRUE(AllPixels(layer, kRed));
}

// Column x (or row y) of the test block gets its own colour, so shifts can be read back.
Colour BandColour(int i) { return MakeColour(i + 1, 200, 100); }

TEST(GraphicsLayer, ScrollRightLeavesColumnHundredAlone) {
  GraphicsLayer layer;
  for (int x = 0; x <= 110; ++x) {
    // The same colour as BandColour(x). Its green and blue parts are not zero, so no band can be
    // mistaken for a cleared pixel.
    layer.SetInk(x + 1, 200, 100, 1);
    layer.DrawLine(x, 0, x, 110);
  }
  // Pixels pushed out of the box are dropped: column 95 does not turn up at 105, and column 100
  // keeps its colour.
  layer.ScrollRect(0, 0, 99, 99, 10, 0);
  for (int y = 0; y <= 110; y += 7)
    for (int x = 0; x <= 110; ++x) {
      Colour want = BandColour(x);
      // Column 15 now shows what column 5 had, and columns 0..9, which have no source inside the
      // box, are empty.
      if (y <= 99 && x <= 99) want = x < 10 ? 0 : BandColour(x - 10);
      ASSERT_EQ(layer.PixelAt(x, y), want) << x << "," << y;
    }
}

TEST(GraphicsLayer, ScrollUpClearsTheBottomRows) {
  GraphicsLayer layer;
  for (int y = 0; y <= 110; ++y) {
    layer.SetInk(y + 1, 200, 100, 1);
    layer.DrawLine(0, y, 110, y);
  }
  layer.ScrollRect(0, 0, 99, 99, 0, -10);
  for (int y = 0; y <= 110; ++y)
    for (int x = 0; x <= 110; x += 3) {
      Colour want = BandColour(y);
      // Row 89 shows the former row 99. Rows 90..99 would need rows from below the box, so they
      // are cleared and not filled from there.
      if (y <= 99 && x <= 99) want = y >= 90 ? 0 : BandColour(y + 10);
      ASSERT_EQ(layer.PixelAt(x, y), want) << x << "," << y;
    }
}

TEST(GraphicsLayer, ScrollInBothDirectionsAndBeyondTheBox) {
  struct Case {
    int dx, dy;
  } cases[] = {{-3, 4}, {5, -7}, {3, 3}, {-40, 0}, {0, 40}, {40, 0}, {-100, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    GraphicsLayer layer;
    auto colourAt = [](int x, int y) { return MakeColour(x + 1, y + 1, 7); };
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 50; ++x) {
        // Each pixel has a colour of its own, so a wrong one tells which place it was copied from.
        layer.SetInk(x + 1, y + 1, 7, 1);
        layer.PlotPoint(x, y);
      }
    layer.ScrollRect(35, 5, 5, 35, c.dx, c.dy);  // corners in the other order
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 50; ++x) {
        Colour want = colourAt(x, y);
        if (x >= 5 && x <= 35 && y >= 5 && y <= 35) {
          // Looks back from the target to its source: with dx = 5 the pixel at x = 12 comes from x
          // = 7, while x = 8 would come from 3, outside the box, and is empty.
          const int sx = x - c.dx, sy = y - c.dy;
          want = (sx >= 5 && sx <= 35 && sy >= 5 && sy <= 35) ? colourAt(sx, sy) : 0;
        }
        ASSERT_EQ(layer.PixelAt(x, y), want) << x << "," << y;
      }
  }
  GraphicsLayer still;
  test::FloodAll(still);
  // Clears the flag set by the flood, so that a shift by nothing can be seen to report no change.
  still.TakeChanged();
  still.ScrollRect(0, 0, 100, 100, 0, 0);
  EXPECT_FALSE(still.TakeChanged());
  EXPECT_TRUE(AllPixels(still, kRed));
}

TEST(GraphicsLayer, PenMovesOnlyWithMoveLineAndDrawTo) {
  GraphicsLayer layer;
  layer.MovePen(5, 5);
  EXPECT_TRUE(InkedPixels(layer).empty());
  layer.DrawLineTo(50, 5);
  layer.PlotPoint(300, 300);
  layer.DrawArc(200, 200, 250, 250, 0, 90);
  layer.FillAt(600, 10);
  EXPECT_EQ(layer.PenPos(), QPoint(50, 5));
  // Removes all ink before the next stroke, so what is found in column 50 was drawn by it alone
  // and proves that it started at (50, 5), where the pen was left.
  layer.ClearRect(0, 0, 639, 383);
  layer.ScrollRect(0, 0, 10, 10, 1, 1);
  layer.DrawLineTo(50, 50);
  EXPECT_EQ(layer.PenPos(), QPoint(50, 50));
  const PixelSet px = InkedPixels(layer);
  for (int y = 5; y <= 50; ++y) EXPECT_TRUE(px.count({50, y})) << y;
  EXPECT_FALSE(px.count({20, 5}));  // cleared above
  layer.DrawLine(1, 2, 3, 4);
  EXPECT_EQ(layer.PenPos(), QPoint(3, 4));
}

TEST(GraphicsLayer, MoveToDrawToJoins) {
  GraphicsLayer layer;
  layer.MovePen(5, 5);
  layer.DrawLineTo(50, 5);
  layer.DrawLineTo(50, 50);
  PixelSet want;
  for (int x = 5; x <= 50; ++x) want.insert({x, 5});
  for (int y = 5; y <= 50; ++y) want.insert({50, y});
  EXPECT_EQ(InkedPixels(layer), want);
}

TEST(GraphicsLayer, ResizeClearsAndKeepsInkAndPen) {
  GraphicsLayer layer;
  layer.SetInk(1, 2, 3, 4);
  layer.DrawLine(0, 0, 30, 40);
  layer.ShowGraphics();
  // Drops the changes from drawing and showing, so that the next report can come only from the
  // resize.
  layer.TakeChanged();
  layer.Resize(10, 20);
  EXPECT_TRUE(layer.TakeChanged());
  // The size is 80 * 10 = 800 by 24 * 20 = 480 pixels.
  EXPECT_EQ(layer.GraphicsWidth(), 800);
  EXPECT_EQ(layer.GraphicsHeight(), 480);
  EXPECT_EQ(layer.Picture().size(), QSize(800, 480));
  EXPECT_EQ(layer.Picture().format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_TRUE(InkedPixels(layer).empty());
  EXPECT_EQ(layer.InkColour(), MakeColour(1, 2, 3));
  EXPECT_EQ(layer.PenWidth(), 4);
  EXPECT_EQ(layer.PenPos(), QPoint(30, 40));
  layer.SetInk(255, 0, 0, 1);
  // These pixels exist only at the new size, so this shows that drawing is cut off at the new
  // edges and not at 640 x 384.
  layer.DrawLine(799, 479, 790, 479);
  EXPECT_EQ(layer.PixelAt(799, 479), kRed);
}

TEST(GraphicsLayer, ChangesAreReportedOnce) {
  GraphicsLayer layer;
  // The result is ignored because only reports made after this point matter here.
  layer.TakeChanged();
  EXPECT_FALSE(layer.TakeChanged());
  layer.MovePen(3, 3);
  layer.SetInk(0, 0, 255, 1);
  // Moving the pen or choosing an ink alters no pixel, so there is nothing to repaint.
  EXPECT_FALSE(layer.TakeChanged());
  layer.PlotPoint(3, 3);
  EXPECT_TRUE(layer.TakeChanged());
  EXPECT_FALSE(layer.TakeChanged());
  layer.ShowGraphics();
  // Showing and hiding count as changes although no pixel differs.
  EXPECT_TRUE(layer.TakeChanged());
  layer.HideGraphics();
  EXPECT_FALSE(layer.Visible());
  EXPECT_TRUE(layer.TakeChanged());
  EXPECT_EQ(layer.PixelAt(3, 3), kBlue);  // hiding keeps the pixels
}

}  // namespace
}  // namespace quillet
