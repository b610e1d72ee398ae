#include "ScreenWidgets.h"

#include <QPaintEvent>
#include <QPainter>

namespace quillet {

LayerImage::LayerImage(QWidget* parent, const char* name) : QWidget(parent) {
  setObjectName(name);
  setAttribute(Qt::WA_TransparentForMouseEvents);  // mouse events go to Panel1
}

void LayerImage::paintEvent(QPaintEvent* event) {
  if (!picture_ || picture_->isNull()) return;
  QPainter p(this);
  if (opaque_) p.setCompositionMode(QPainter::CompositionMode_Source);  // a plain copy
  const QRect r = event->rect() & picture_->rect();
  p.drawImage(r.topLeft(), *picture_, r);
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

void FrameShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QPen pen(pen_);
  pen.setWidth(3);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  p.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
}

void CursorLabel::paintEvent(QPaintEvent* event) {
  if (palette().color(QPalette::WindowText) != palette().color(QPalette::Window)) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
}

void SetLabelBackground(QLabel* label, QColor colour) {
  if (LabelBackground(label) == colour) return;
  if (!colour.isValid()) {
    label->setAutoFillBackground(false);
    label->setProperty("quilletBackground", QVariant());
    label->update();
    return;
  }
  QPalette pal = label->palette();
  pal.setColor(QPalette::Window, colour);
  label->setPalette(pal);
  label->setAutoFillBackground(true);
  label->setProperty("quilletBackground", colour);
}

QColor LabelBackground(const QLabel* label) {
  const QVariant v = label->property("quilletBackground");
  return v.isValid() ? v.value<QColor>() : QColor();
}

}  // namespace quillet
