/*
 * Holds the picture, the ink and the pen, and turns drawing calls into raster operations on the
 * picture's memory. Surface lends the pixels to the raster functions, which report whether they
 * touched anything; Touched gathers that into changed_ until TakeChanged collects it. The pen
 * position links calls: MovePen, DrawLine and DrawLineTo leave it where the next DrawLineTo
 * starts.
 */
#include "GraphicsLayer.h"

#include "ArcRaster.h"
#include "BlockOps.h"
#include "LineRaster.h"

namespace quillet {

using namespace raster;

namespace {
constexpr int kColumns = 80;
constexpr int kRows = 24;
}  // namespace

GraphicsLayer::GraphicsLayer() { Resize(8, 16); }

void GraphicsLayer::Resize(int cellWidth, int cellHeight) {
  const PixelCoord w = static_cast<PixelCoord>(kColumns) * cellWidth;
  const PixelCoord h = static_cast<PixelCoord>(kRows) * cellHeight;
  // The products are 64-bit, so this check sees the true size. A size that is not positive or does
  // not fit an int leaves a null picture, on which later drawing does nothing.
  if (w > 0 && h > 0 && w <= INT32_MAX && h <= INT32_MAX) {
    picture_ = QImage(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied);
  } else {
    picture_ = QImage();
  }
  if (!picture_.isNull()) picture_.fill(Qt::transparent);
  changed_ = true;
}

int GraphicsLayer::GraphicsWidth() const { return picture_.width(); }
int GraphicsLayer::GraphicsHeight() const { return picture_.height(); }

// Take a fresh view for each operation: bits() detaches the picture if a copy shares it, and
// Resize replaces it, so an older pointer may no longer be the picture's.
raster::PixelSurface GraphicsLayer::Surface() {
  if (picture_.isNull()) return {};
  return {reinterpret_cast<std::uint32_t*>(picture_.bits()), picture_.bytesPerLine() / 4,
          picture_.width(), picture_.height()};
}

// Black ink stores the same 0 as ClearRect, so drawing in black erases.
std::uint32_t GraphicsLayer::StoredInk() const { return ink_ == 0 ? 0u : ToQRgb(ink_); }

void GraphicsLayer::ClearRect(int x1, int y1, int x2, int y2) {
  Touched(FillBlock(Surface(), InclusiveBox(x1, y1, x2, y2), 0));
}

// Only the colour is clamped: 300, -5, 0 becomes 255, 0, 0. The width is kept as given, even zero
// or negative.
void GraphicsLayer::SetInk(int red, int green, int blue, int width) {
  ink_ = MakeColour(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
  penWidth_ = width;
}

void GraphicsLayer::DrawStroke(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  // Widths of 1 or less draw one pixel wide.
  const PixelSurface s = Surface();
  Touched(penWidth_ > 1 ? RasterWideLine(s, x1, y1, x2, y2, penWidth_, StoredInk())
                        : RasterThinLine(s, x1, y1, x2, y2, StoredInk()));
}

void GraphicsLayer::DrawLine(int x1, int y1, int x2, int y2) {
  penPos_ = {x1, y1};
  DrawStroke(x1, y1, x2, y2);
  penPos_ = {x2, y2};
}

void GraphicsLayer::DrawLineTo(int x, int y) {
  DrawStroke(penPos_.x(), penPos_.y(), x, y);
  penPos_ = {x, y};
}

void GraphicsLayer::MovePen(int x, int y) { penPos_ = {x, y}; }

// Sets one pixel whatever the pen width and leaves the pen position alone. The range check also
// covers a null picture, whose width and height are 0.
void GraphicsLayer::PlotPoint(int x, int y) {
  if (x < 0 || y < 0 || x >= picture_.width() || y >= picture_.height()) return;
  reinterpret_cast<std::uint32_t*>(picture_.scanLine(y))[x] = StoredInk();
  changed_ = true;
}

void GraphicsLayer::DrawArc(int x1, int y1, int x2, int y2, float bearing1, float bearing2) {
  Touched(RasterArc(Surface(), x1, y1, x2, y2, bearing1, bearing2, penWidth_, StoredInk()));
}

// The fill stops at pixels already in the ink colour and crosses every other colour.
void GraphicsLayer::FillAt(int x, int y) {
  Touched(FloodFill(Surface(), x, y, StoredInk(), fillWork_));
}

void GraphicsLayer::ScrollRect(int x1, int y1, int x2, int y2, int dx, int dy) {
  Touched(ShiftBlock(Surface(), InclusiveBox(x1, y1, x2, y2), dx, dy));
}

void GraphicsLayer::ShowGraphics() {
  visible_ = true;
  changed_ = true;
}

void GraphicsLayer::HideGraphics() {
  visible_ = false;
  changed_ = true;
}

bool GraphicsLayer::Visible() const { return visible_; }
const QImage& GraphicsLayer::Picture() const { return picture_; }

Colour GraphicsLayer::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= picture_.width() || y >= picture_.height()) return 0;
  const QRgb p = qUnpremultiply(reinterpret_cast<const QRgb*>(picture_.constScanLine(y))[x]);
  if (qAlpha(p) == 0) return 0;
  return MakeColour(qRed(p), qGreen(p), qBlue(p));
}

Colour GraphicsLayer::InkColour() const { return ink_; }
int GraphicsLayer::PenWidth() const { return penWidth_; }
QPoint GraphicsLayer::PenPos() const { return penPos_; }

// Reading clears the flag, so a second caller would miss the change. The first call gives true,
// because the constructor's Resize sets the flag.
bool GraphicsLayer::TakeChanged() {
  const bool was = changed_;
  changed_ = false;
  return was;
}

}  // namespace quillet
