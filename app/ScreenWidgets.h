// The small widgets of the main window's terminal area: the two layer images, the
// frame around them, the panel that takes the mouse, and the cursor block.
#pragma once
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <functional>

namespace quillet {

// Shows a picture owned elsewhere (the text or the graphics layer).  Only the
// rectangles passed to update() are repainted; transparent pixels let what lies
// below show through.
class LayerImage : public QWidget {
 public:
  LayerImage(QWidget* parent, const char* name);
  void SetPicture(const QImage* picture) { picture_ = picture; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QImage* picture_ = nullptr;
};

// Shape1: the rectangle with a 3-pixel pen around the terminal area.
class FrameShape : public QWidget {
 public:
  FrameShape(QWidget* parent, const char* name);
  void SetPenColour(QColor colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor pen_{Qt::black};
};

// Panel1 and VTcursor hand their mouse events to the window.
struct MouseHandlers {
  std::function<void(QWidget* source, QMouseEvent*)> Down, Up, Move;
};

class TerminalPanel : public QWidget {
 public:
  TerminalPanel(QWidget* parent, const char* name, MouseHandlers* handlers);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  MouseHandlers* handlers_;
};

class CursorLabel : public QLabel {
 public:
  CursorLabel(QWidget* parent, const char* name, MouseHandlers* handlers);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  MouseHandlers* handlers_;
};

// Background colour of a label; an invalid colour means "no colour of its own".
void SetLabelBackground(QLabel* label, QColor colour);
QColor LabelBackground(const QLabel* label);

}  // namespace quillet
