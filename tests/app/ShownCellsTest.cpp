// What the window shows of the text: the cells are painted straight into the window's
// pixels, and whatever path a repaint takes (a frame after new text, an exposed
// rectangle that does not lie on cell borders, a grab), the pixels on screen are the
// text layer's picture of the same cells, with the graphics layer over them.
#include <QScreen>
#include <QTest>

#include "AppFixture.h"

namespace quillet::testing {
namespace {

using ShownCells = AppFixture;

// The window's pixels as the screen has them, cut to the text area (without the
// cursor block, which is a widget of its own over the cells).
QImage OnScreen(TForm1& f) {
  f.VTcursor->hide();
  QApplication::processEvents();
  const QPoint at = f.Image1->mapTo(&f, QPoint(0, 0));
  const QImage window = f.screen()->grabWindow(f.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  return window.copy(QRect(at, f.Image1->size()));
}

QImage Reference(TForm1& f) { return f.Term.Text.Picture().convertToFormat(QImage::Format_RGB32); }

// The first pixel where two pictures differ, for the failure message.
std::string FirstDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return "sizes differ";
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) return "at " + std::to_string(x) + "," + std::to_string(y);
  return "none";
}

std::string ColouredLines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += "\x1b[3" + std::to_string(1 + i % 7) + "m" + std::to_string(100 + i) + " \x1b[1mPRINT\x1b[0m \"line " +
         std::to_string(i) + "\"\x1b[4" + std::to_string(i % 8) + "m!\x1b[0m\r\n";
  return s;
}

TEST_F(ShownCells, TheScreenShowsTheCellsAfterEveryKindOfChange) {
  TForm1& f = *form_;
  const struct {
    const char* what;
    std::string bytes;
  } steps[] = {
      {"coloured lines that scroll", ColouredLines(60)},
      {"one cell changed", "\x1b[5;9H\x1b[7mX\x1b[0m"},
      {"a scroll region and inserted lines", "\x1b[3;10r\x1b[4H\x1b[2L\x1b[r\x1b[44mblue\x1b[0m"},
      {"the screen cleared", "\x1b[2J\x1b[H\x1b[32mgreen"},
      {"the last cell of the screen", "\x1b[24;80H\x1b[41m*"},
  };
  for (const auto& step : steps) {
    Feed(step.bytes);
    const QImage shown = OnScreen(f), want = Reference(f);
    EXPECT_TRUE(shown == want) << step.what << ": first difference " << FirstDifference(shown, want);
  }
}

TEST_F(ShownCells, ARectangleOffTheCellBordersIsRepaintedFromTheSameCells) {
  TForm1& f = *form_;
  Feed(ColouredLines(30));
  OnScreen(f);
  // Exposed areas that cut through cells, then a frame of new text as usual.
  for (const QRect r : {QRect(3, 5, 17, 11), QRect(f.CellWidth * 40 + 1, f.CellHeight * 7 - 2, 33, 40)}) {
    f.Image1->repaint(r);
    const QImage shown = OnScreen(f), want = Reference(f);
    EXPECT_TRUE(shown == want) << "exposed " << r.x() << "," << r.y() << ": " << FirstDifference(shown, want);
  }
  Feed(ColouredLines(3));
  const QImage shown = OnScreen(f), want = Reference(f);
  EXPECT_TRUE(shown == want) << FirstDifference(shown, want);
  // A grab of the widget paints into an image of its own and shows the same.
  const QImage grabbed = f.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(grabbed == want) << FirstDifference(grabbed, want);
}

TEST_F(ShownCells, GraphicsStayOverTheTextThatIsPaintedBelowThem) {
  TForm1& f = *form_;
  Feed("\x10" "INK 12\r\x10" "LINE 0,2,200,2\r");
  ASSERT_TRUE(f.Term.Graphics.Visible());
  const QRgb line = f.Term.Graphics.Picture().pixel(100, 2);
  ASSERT_NE(qAlpha(line), 0);
  // New text on the first row repaints the cells below the line.
  Feed("\x1b[H\x1b[47m" + std::string(40, ' ') + "\x1b[0m");
  const QImage shown = OnScreen(f);
  EXPECT_EQ(shown.pixel(100, 2), line | 0xFF000000u);
  EXPECT_EQ(shown.pixel(100, 8), Reference(f).pixel(100, 8));  // text where no line is
}

}  // namespace
}  // namespace quillet::testing
