// The small widgets of the main window's terminal area: the two layer images, the
// frame around them, the panel that takes the mouse, and the cursor block.
#pragma once
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <array>
#include <QWidget>
#include <functional>

namespace quillet {

class TextLayer;

// Shows a picture owned elsewhere (the text or the graphics layer).  Only the
// rectangles passed to update() are repainted; transparent pixels let what lies
// below show through.
class LayerImage : public QWidget {
 public:
  LayerImage(QWidget* parent, const char* name);
  void SetPicture(const QImage* picture) {
    picture_ = picture;
    cells_ = nullptr;
  }
  // Shows the text layer's cells: painted straight into the window's pixels where
  // those are a plain 32-bit picture at the layer's pixel ratio, else its picture.
  void SetCells(TextLayer* text) { cells_ = text; }
  // An opaque layer is copied as it is; a transparent one is blended over what lies below.
  void SetOpaque(bool opaque) { opaque_ = opaque; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool PaintCellsStraight(QPainter& painter, const QRegion& region);

  const QImage* picture_ = nullptr;
  TextLayer* cells_ = nullptr;
  bool opaque_ = false;
};

// Shape1: the rectangle with a 3-pixel pen around the terminal area.
class FrameShape : public QWidget {
 public:
  FrameShape(QWidget* parent, const char* name);
  void SetPenColour(QColor colour);
  // The visual bell: the frame drawn in a colour far from its own while set.
  void SetFlash(bool on);
  bool Flashing() const { return flash_; }
  QColor ShownColour() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor pen_{Qt::black};
  bool flash_ = false;
};

// Panel1 and VTcursor hand their mouse events to the window.
struct MouseHandlers {
  std::function<void(QWidget* source, QMouseEvent*)> Down, Up, Move;
};

// A widget that hands its mouse events to the window's handlers.
template <class Base>
class MouseForwarding : public Base {
 public:
  MouseForwarding(QWidget* parent, const char* name, MouseHandlers* handlers)
      : Base(parent), handlers_(handlers) {
    this->setObjectName(name);
    this->setMouseTracking(true);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    Forward(handlers_->Down, e);
    Base::mousePressEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    Forward(handlers_->Up, e);
    Base::mouseReleaseEvent(e);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    Forward(handlers_->Move, e);
    Base::mouseMoveEvent(e);
  }

 private:
  void Forward(const std::function<void(QWidget*, QMouseEvent*)>& h, QMouseEvent* e) {
    if (h) h(this, e);
  }
  MouseHandlers* handlers_;
};

// Panel1: the terminal area that takes the mouse.
using TerminalPanel = MouseForwarding<QWidget>;

// VTcursor: its "_" caption has the colour of its background, so it shows as a solid
// block; painting it as one saves laying out the caption on every move.
class CursorLabel : public MouseForwarding<QLabel> {
 public:
  using MouseForwarding<QLabel>::MouseForwarding;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A status-line label: one centred line of monospaced ASCII, drawn from glyphs
// rendered once, so that a caption changing every tick costs no text shaping.
class StatusLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void RenderGlyphs();
  std::array<QImage, 128> glyphs_;  // printable ASCII in the label's font and colour
  QFont glyphFont_;
  QColor glyphColour_;
  int glyphRatio_ = 1;  // device pixels per label pixel the glyphs were made for
  int advance_ = 0;
};

// The screen's device pixel ratio rounded up (2 for 1.25, 1.5 and 2): text pictures
// are painted at that many pixels per window pixel.
int DevicePixelRatioCeiling(const QWidget* widget);

// Background colour of a label; an invalid colour means "no colour of its own".
void SetLabelBackground(QLabel* label, QColor colour);
QColor LabelBackground(const QLabel* label);

}  // namespace quillet
