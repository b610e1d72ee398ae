// The window on a high-density screen (run with QT_SCALE_FACTOR=2 or 1.5): text and
// status glyphs are painted at device pixels, while the window, its cells, the mouse
// cells and the graphics layer keep the sizes they have at scale 1.
#include <QFontMetrics>
#include <QTest>
#include <cmath>

#include "AppFixture.h"

namespace quillet::testing {
namespace {

using HiDpiWindow = AppFixture;

// Blocks of ratio x ratio device pixels that are not one colour: detail finer than a
// window pixel, which a picture painted at scale 1 and enlarged cannot have.
int FineBlocks(const QImage& img, int ratio) {
  int n = 0;
  for (int y = 0; y + ratio <= img.height(); y += ratio)
    for (int x = 0; x + ratio <= img.width(); x += ratio) {
      const QRgb a = img.pixel(x, y);
      bool same = true;
      for (int dy = 0; dy < ratio; ++dy)
        for (int dx = 0; dx < ratio; ++dx) same = same && img.pixel(x + dx, y + dy) == a;
      n += same ? 0 : 1;
    }
  return n;
}

TEST_F(HiDpiWindow, GlyphsAtDevicePixelsGeometryInWindowPixels) {
  TForm1& f = *form_;
  const qreal dpr = f.devicePixelRatioF();
  ASSERT_GT(dpr, 1.0) << "run with QT_SCALE_FACTOR";
  const int ratio = static_cast<int>(std::ceil(dpr - 0.001));

  // The cell is what the font gives in window pixels, and everything follows it.
  const QFontMetrics fm(f.ScreenFont);
  EXPECT_EQ(f.CellWidth, fm.horizontalAdvance(QLatin1Char('#')));
  EXPECT_EQ(f.CellHeight, fm.height());
  EXPECT_EQ(f.width(), 80 * f.CellWidth + 4);
  EXPECT_EQ(f.Image1->size(), QSize(80 * f.CellWidth, 24 * f.CellHeight));
  EXPECT_EQ(f.Term.Graphics.Picture().size(), f.Image1->size());

  // The text picture has `ratio` device pixels per window pixel.
  Feed("Quillet\x1b[7m \x1b[0m");
  const QImage& pic = f.Term.Text.Picture();
  EXPECT_EQ(pic.size(), f.Image1->size() * ratio);
  EXPECT_EQ(pic.devicePixelRatio(), ratio);
  EXPECT_GT(FineBlocks(pic.copy(0, 0, 7 * f.CellWidth * ratio, f.CellHeight * ratio), ratio), 20);

  // What the window shows of it: the reversed blank on cell 8 in window pixels.
  const QImage shown = f.Image1->grab().toImage();
  const int cx = 7 * f.CellWidth + f.CellWidth / 2, cy = f.CellHeight / 2;
  EXPECT_EQ(shown.pixel(qRound(cx * dpr), qRound(cy * dpr)), qRgb(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(shown.pixel(qRound((8 * f.CellWidth + 2) * dpr), qRound(cy * dpr)), qRgb(0, 0, 0));
  if (ratio == dpr) {
    EXPECT_GT(FineBlocks(shown.copy(0, 0, 7 * f.CellWidth * ratio, f.CellHeight * ratio), ratio), 20);
  }

  // The status line's glyphs are sharp too.
  const QImage status = f.Label1->grab().toImage();
  EXPECT_GT(FineBlocks(status, ratio), 20);

  // Mouse cells are counted in window pixels, as at scale 1.
  ConnectPty();
  Feed("\x1b[?1000h\x1b[?1006h");
  const QPoint cell10x5(9 * f.CellWidth + 2, 4 * f.CellHeight + 2);
  QTest::mouseClick(f.Panel1, Qt::LeftButton, Qt::ControlModifier, cell10x5);
  EXPECT_EQ(ReadDevice(), "\x1b[<16;10;5M\x1b[<16;10;5m");
}

// Coming from a screen of another density (here: a picture left at ratio 1), the
// text is painted again at this screen's ratio; text and graphics stay as they were.
TEST_F(HiDpiWindow, ANewScreenDensityRepaintsTheTextAtItsRatio) {
  TForm1& f = *form_;
  const int ratio = static_cast<int>(std::ceil(f.devicePixelRatioF() - 0.001));
  Feed("kept\x10" "PLOT 5,5\r");
  ASSERT_TRUE(f.Term.Graphics.Visible());
  const QRgb plotted = f.Term.Graphics.Picture().pixel(5, 5);
  ASSERT_NE(qAlpha(plotted), 0);
  f.Term.SetTextCell(f.ScreenFont, f.CellWidth, f.CellHeight, 1);
  QEvent moved(QEvent::ScreenChangeInternal);
  QApplication::sendEvent(&f, &moved);
  EXPECT_EQ(f.Term.Text.PixelRatio(), ratio);
  const QImage& pic = f.Term.Text.Picture();
  EXPECT_EQ(pic.size(), f.Image1->size() * ratio);
  EXPECT_EQ(Row(1).substr(0, 4), "kept");
  EXPECT_GT(FineBlocks(pic.copy(0, 0, 4 * f.CellWidth * ratio, f.CellHeight * ratio), ratio), 10);
  EXPECT_EQ(f.Term.Graphics.Picture().pixel(5, 5), plotted);
}

}  // namespace
}  // namespace quillet::testing
