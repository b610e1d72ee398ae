#include "GraphicsLayer.h"

namespace quillet {

GraphicsLayer::GraphicsLayer() = default;
void GraphicsLayer::Resize(int, int) {}
int GraphicsLayer::GraphicsWidth() const { return picture_.width(); }
int GraphicsLayer::GraphicsHeight() const { return picture_.height(); }
void GraphicsLayer::ClearRect(int, int, int, int) {}
void GraphicsLayer::SetInk(int, int, int, int) {}
void GraphicsLayer::DrawLine(int, int, int, int) {}
void GraphicsLayer::PlotPoint(int, int) {}
void GraphicsLayer::DrawArc(int, int, int, int, float, float) {}
void GraphicsLayer::FillAt(int, int) {}
void GraphicsLayer::MovePen(int, int) {}
void GraphicsLayer::DrawLineTo(int, int) {}
void GraphicsLayer::ScrollRect(int, int, int, int, int, int) {}
void GraphicsLayer::ShowGraphics() {}
void GraphicsLayer::HideGraphics() {}
bool GraphicsLayer::Visible() const { return visible_; }
const QImage& GraphicsLayer::Picture() const { return picture_; }
Colour GraphicsLayer::PixelAt(int, int) const { return 0; }
Colour GraphicsLayer::InkColour() const { return ink_; }
int GraphicsLayer::PenWidth() const { return penWidth_; }
QPoint GraphicsLayer::PenPos() const { return penPos_; }
bool GraphicsLayer::TakeChanged() { return false; }

}  // namespace quillet
