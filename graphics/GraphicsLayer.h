// The pixel layer over the text screen: 80 x 24 cells of pixels, origin top left,
// black transparent.  The device draws on it through GraphicsInterpreter.
#pragma once
#include <QImage>
#include <QPoint>
#include <vector>

#include "FloodFill.h"
#include "Palette.h"

namespace quillet {

class GraphicsLayer {
 public:
  GraphicsLayer();

  // The picture becomes 80*cw x 24*ch, all transparent; ink, pen width and pen
  // position survive.
  void Resize(int cellWidth, int cellHeight);
  int GraphicsWidth() const;
  int GraphicsHeight() const;

  void ClearRect(int x1, int y1, int x2, int y2);
  void SetInk(int red, int green, int blue, int width);
  void DrawLine(int x1, int y1, int x2, int y2);
  void PlotPoint(int x, int y);
  void DrawArc(int x1, int y1, int x2, int y2, float bearing1, float bearing2);
  void FillAt(int x, int y);
  void MovePen(int x, int y);
  void DrawLineTo(int x, int y);
  void ScrollRect(int x1, int y1, int x2, int y2, int dx, int dy);

  // ShowGraphics only marks the layer visible and changed; the window repaints it.
  void ShowGraphics();
  void HideGraphics();
  bool Visible() const;

  // Format_ARGB32_Premultiplied; black (transparent) pixels are stored as 0x00000000.
  const QImage& Picture() const;
  // 0x00BBGGRR; 0 for transparent/black and for points outside the layer.
  Colour PixelAt(int x, int y) const;
  Colour InkColour() const;
  int PenWidth() const;
  QPoint PenPos() const;

  // True once after any change of pixels or visibility since the last call.
  bool TakeChanged();

 private:
  raster::PixelSurface Surface();
  // The ink as the picture stores it: opaque, or 0 for black (transparent).
  std::uint32_t StoredInk() const;
  void DrawStroke(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2);
  void Touched(bool changed) { changed_ = changed_ || changed; }

  QImage picture_;
  Colour ink_ = 0x0000FF;  // red
  int penWidth_ = 1;
  QPoint penPos_{0, 0};
  bool visible_ = false;
  bool changed_ = false;
  std::vector<raster::FillSpan> fillWork_;  // kept between fills
};

}  // namespace quillet
