#include "ScreenWidgets.h"

#include <QPaintEvent>
#include <QPaintEngine>
#include <QPainter>
#include <cmath>

#include "TextLayer.h"

namespace quillet {

LayerImage::LayerImage(QWidget* parent, const char* name) : QWidget(parent) {
  setObjectName(name);
  setAttribute(Qt::WA_TransparentForMouseEvents);  // mouse events go to Panel1
}

// The text layer painted into the pixels the painter writes to (the window's backing
// store, or the image of a grab), when those can take its cells as they are: a 32-bit
// opaque-compatible image, the same pixel ratio, every rectangle on cell borders.
// Saves copying the whole picture once more on every frame of a stream.
bool LayerImage::PaintCellsStraight(QPainter& painter, const QRegion& region) {
  QPaintEngine* engine = painter.paintEngine();
  QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image) return false;
  auto* target = static_cast<QImage*>(device);
  const QImage::Format format = target->format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
      format != QImage::Format_ARGB32_Premultiplied)
    return false;
  const int ratio = cells_->PixelRatio();
  const QTransform t = painter.deviceTransform();
  if (t.type() > QTransform::TxScale || t.m11() != ratio || t.m22() != ratio) return false;
  const QPoint origin(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
  if (origin.x() != t.dx() || origin.y() != t.dy()) return false;
  const int cw = cells_->CellWidth, ch = cells_->CellHeight;  // device pixels
  const QRect shown(0, 0, cw * TextLayer::Columns / ratio, ch * TextLayer::Rows / ratio);
  // Check every rectangle before painting any, so a refusal leaves nothing half done.
  for (const QRect& dirty : region) {
    const QRect r = dirty & shown;
    if (r.isEmpty()) continue;
    const QRect d(origin + r.topLeft() * ratio, r.size() * ratio);
    if (!target->rect().contains(d) || (d.left() - origin.x()) % cw != 0 || (d.width() % cw) != 0 ||
        (d.top() - origin.y()) % ch != 0 || (d.height() % ch) != 0)
      return false;
  }
  auto* bits = reinterpret_cast<std::uint32_t*>(target->bits());
  const auto stride = static_cast<std::size_t>(target->bytesPerLine()) / 4;
  std::uint32_t* cell0 = bits + stride * static_cast<std::size_t>(origin.y()) + static_cast<std::size_t>(origin.x());
  for (const QRect& dirty : region) {
    const QRect r = dirty & shown;
    if (r.isEmpty()) continue;
    const int col1 = r.left() * ratio / cw, row1 = r.top() * ratio / ch;
    const int col2 = col1 + r.width() * ratio / cw - 1, row2 = row1 + r.height() * ratio / ch - 1;
    cells_->PaintCellsAt(cell0, stride, row1, row2, col1, col2);
  }
  return true;
}

void LayerImage::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  if (cells_ && PaintCellsStraight(p, event->region())) return;
  if (cells_) picture_ = &cells_->Picture();
  if (!picture_ || picture_->isNull()) return;
  if (opaque_) p.setCompositionMode(QPainter::CompositionMode_Source);  // a plain copy
  // Qt hands a large image copy to its thread pool, and waking those threads costs
  // more than the copy itself: copy in bands below that size instead.
  constexpr int kBandPixels = 65535;
  // A picture finer than the window's pixels (its device pixel ratio) is copied from
  // the matching larger rectangle; a coarser one is enlarged without smoothing.
  const int ratio = std::max(1, static_cast<int>(picture_->devicePixelRatio()));
  const QRect shown(0, 0, picture_->width() / ratio, picture_->height() / ratio);
  for (const QRect& dirty : event->region()) {
    const QRect r = dirty & shown;
    if (r.isEmpty()) continue;
    const int band = std::max(1, kBandPixels / (r.width() * ratio * ratio));
    for (int y = r.top(); y <= r.bottom(); y += band) {
      const QRect part(r.left(), y, r.width(), std::min(band, r.bottom() + 1 - y));
      if (ratio == 1)
        p.drawImage(part.topLeft(), *picture_, part);
      else
        p.drawImage(QRectF(part), *picture_,
                    QRectF(part.x() * ratio, part.y() * ratio, part.width() * ratio, part.height() * ratio));
    }
  }
}

FrameShape::FrameShape(QWidget* parent, const char* name) : QWidget(parent) {
  setObjectName(name);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FrameShape::SetPenColour(QColor colour) {
  if (colour == pen_) return;
  pen_ = colour;
  update();
}

void FrameShape::SetFlash(bool on) {
  if (on == flash_) return;
  flash_ = on;
  update();
}

QColor FrameShape::ShownColour() const {
  if (!flash_) return pen_;
  return pen_.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

void FrameShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QPen pen(ShownColour());
  pen.setWidth(3);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  p.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
}

int DevicePixelRatioCeiling(const QWidget* widget) {
  // 1.25 and 1.5 round up: the glyphs are made finer than needed, never coarser.
  return std::max(1, static_cast<int>(std::ceil(widget->devicePixelRatioF() - 0.001)));
}

void StatusLabel::RenderGlyphs() {
  glyphFont_ = font();
  glyphColour_ = palette().color(QPalette::WindowText);
  glyphRatio_ = DevicePixelRatioCeiling(this);
  const QFontMetrics fm(glyphFont_);
  advance_ = fm.horizontalAdvance(QLatin1Char('#'));
  for (int c = 32; c < 127; ++c) {
    // Rendered at device pixels, laid out in the label's own.
    QImage g(std::max(advance_, 1) * glyphRatio_, std::max(fm.height(), 1) * glyphRatio_,
             QImage::Format_ARGB32_Premultiplied);
    g.setDevicePixelRatio(glyphRatio_);
    g.fill(Qt::transparent);
    QPainter p(&g);
    p.setFont(glyphFont_);
    p.setPen(glyphColour_);
    p.drawText(0, fm.ascent(), QString(QLatin1Char(static_cast<char>(c))));
    glyphs_[c] = g;
  }
}

void StatusLabel::paintEvent(QPaintEvent* event) {
  const QString t = text();
  bool ascii = true;
  for (QChar ch : t) ascii = ascii && ch.unicode() >= 32 && ch.unicode() < 127;
  if (!ascii || t.contains(QLatin1Char('\n'))) {
    QLabel::paintEvent(event);
    return;
  }
  if (advance_ == 0 || glyphFont_ != font() || glyphColour_ != palette().color(QPalette::WindowText) ||
      glyphRatio_ != DevicePixelRatioCeiling(this))
    RenderGlyphs();
  QPainter p(this);
  const int h = glyphs_[32].height() / glyphRatio_;
  int x = (width() - advance_ * static_cast<int>(t.size())) / 2;
  const int y = (height() - h) / 2;
  for (QChar ch : t) {
    if (ch != QLatin1Char(' ')) p.drawImage(x, y, glyphs_[ch.unicode()]);
    x += advance_;
  }
}

void CursorLabel::paintEvent(QPaintEvent* event) {
  {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
  }
  if (palette().color(QPalette::WindowText) != palette().color(QPalette::Window)) QLabel::paintEvent(event);
}

void SetLabelBackground(QLabel* label, QColor colour) {
  if (LabelBackground(label) == colour) return;
  if (!colour.isValid()) {
    label->setAutoFillBackground(false);
    label->update();
    return;
  }
  QPalette pal = label->palette();
  pal.setColor(QPalette::Window, colour);
  label->setPalette(pal);
  label->setAutoFillBackground(true);
}

// A filled label shows its palette's window colour; one that is not filled has none.
// (Asked every tick for several labels: no lookup by name.)
QColor LabelBackground(const QLabel* label) {
  return label->autoFillBackground() ? label->palette().color(QPalette::Window) : QColor();
}

}  // namespace quillet
