/*
 * Paints the picture in code on a 150 by 150 black image: first a grey keyboard, then a red ring
 * and bar over it.
 */
#include "NoKeyboardPicture.h"

#include <QPainter>
#include <QPainterPath>

namespace quillet {

namespace {

void DrawKeyboard(QPainter& p) {
  const QRectF body(22, 52, 106, 46);
  p.setPen(QPen(QColor(0xD0, 0xD0, 0xD0), 2));
  p.setBrush(QColor(0x60, 0x60, 0x60));
  p.drawRoundedRect(body, 5, 5);

  // Three rows of keys and a space bar.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xE8, 0xE8, 0xE8));
  const int keyW = 9, keyH = 8, gap = 3;
  for (int row = 0; row < 3; ++row) {
    // Each row starts 3 pixels further right, so the last has seven keys: it ends at 34 + 6 * 12 +
    // 9 = 115, while an eighth key would reach 127 and touch the border.
    const int keys = 8 - (row == 2 ? 1 : 0);
    const double x0 = body.left() + 6 + row * 3;
    for (int k = 0; k < keys; ++k)
      p.drawRect(QRectF(x0 + k * (keyW + gap), body.top() + 5 + row * (keyH + gap), keyW, keyH));
  }
  p.drawRect(QRectF(body.left() + 30, body.top() + 5 + 3 * (keyH + gap), 46, keyH - 2));
}

void DrawProhibitionSign(QPainter& p) {
  const QPointF centre(75, 75);
  const double radius = 62;
  // At radius 62 the 12 pixel pen reaches 68 from the centre, so the ring spans 7 to 143.
  QPen pen(QColor(0xE0, 0x10, 0x10), 12);
  pen.setCapStyle(Qt::FlatCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(centre, radius, radius);
  // The bar runs from top left to bottom right, inside the ring.
  const double d = radius * 0.7071;
  p.drawLine(QPointF(centre.x() - d, centre.y() - d), QPointF(centre.x() + d, centre.y() + d));
}

}  // namespace

QImage NoKeyboardPicture() {
  QImage img(NoKeyboardPictureSize, NoKeyboardPictureSize, QImage::Format_RGB32);
  img.fill(Qt::black);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  DrawKeyboard(p);
  DrawProhibitionSign(p);
  return img;
}

}  // namespace quillet
