#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDialog>
#include <QFontMetrics>
#include <QTimer>

#include "ScreenFont.h"

namespace quillet {
namespace {

// The window as it is with an 8 x 16 cell: 640 x 384 bitmap, 4 pixels of frame and a
// status line, so the margins are 4 x 22.
const QSize Bitmap(640, 384);
const QSize Window(644, 406);
// The left border counts on both sides and again at the bottom, so the room is 1280 - 2 * 4 = 1272
// by 720 - 28 - 4 = 688.
const QPoint Frame(4, 28);  // L, T
const QSize WorkArea(1280, 720);

TEST(CheckScreenFont, LimitsAndNeededSizes) {
  struct Case {
    CellSize cell;
    int result;
    std::array<int, 4> args;
  } const cases[] = {
      {{7, 14}, ScreenFontTooNarrow, {}},
      {{7, 100}, ScreenFontTooNarrow, {}},
      {{8, 16}, ScreenFontFits, {}},
      // 24 x 32 = 768 pixels of terminal height alone is more than 720.
      {{16, 32}, ScreenFontTooLarge, {80 * 16 + 4, 24 * 32 + 22, 1280 - 8, 720 - 32}},
      // Exactly the room there is still fits; one pixel more does not.
      {{15, 27}, ScreenFontFits, {}},
      {{15, 28}, ScreenFontTooLarge, {1204, 694, 1272, 688}},
      {{16, 20}, ScreenFontTooLarge, {1284, 502, 1272, 688}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cell.Width << "x" << c.cell.Height);
    // The -1 values show that the sizes are written only when the result is ScreenFontTooLarge.
    std::array<int, 4> args{-1, -1, -1, -1};
    EXPECT_EQ(CheckScreenFont(c.cell, Window, Bitmap, Frame, WorkArea, args), c.result);
    if (c.result == ScreenFontTooLarge) {
      EXPECT_EQ(args, c.args);
    } else {
      EXPECT_EQ(args, (std::array<int, 4>{-1, -1, -1, -1}));
    }
  }
}

TEST(CheckScreenFont, NeededSizeKeepsTheMargins) {
  // 80 * 10 + 4 = 804 and 24 * 20 + 22 = 502.
  EXPECT_EQ(NeededWindowSize({10, 20}, Window, Bitmap), QSize(804, 502));
}

TEST(PlaceInsideWorkArea, MovesOnlyAsFarAsNeeded) {
  const QRect work(0, 0, 1024, 600);  // a 1024 x 600 screen, or a panel's work area
  const QRect panelled(0, 32, 1920, 1048);
  struct Case {
    QRect frame;
    QRect work;
    QPoint to;
  };
  const Case cases[] = {
      {{100, 50, 804, 500}, work, {100, 50}},        // fits: stays
      {{200, 50, 1044, 621}, work, {0, 0}},          // wider and higher than the screen: top left
      {{400, 40, 700, 500}, work, {324, 40}},        // past the right edge
      {{10, 300, 700, 500}, work, {10, 100}},        // past the bottom edge
      {{-30, -5, 700, 500}, work, {0, 0}},           // past the left and top edges
      {{1400, 10, 644, 400}, panelled, {1276, 32}},  // under the top panel and past the right edge
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlaceInsideWorkArea(c.frame, c.work), c.to) << c.frame.x() << "," << c.frame.y();
}

TEST(MeasureCell, HashSizeInRegularStyle) {
  QFont font(QStringLiteral("Monospace"));
  font.setPixelSize(16);
  const QFontMetrics fm(font);
  const CellSize regular = MeasureCell(font);
  EXPECT_EQ(regular.Width, fm.horizontalAdvance(QLatin1Char('#')));
  EXPECT_EQ(regular.Height, fm.height());

  QFont styled = font;
  styled.setBold(true);
  styled.setItalic(true);
  styled.setUnderline(true);
  styled.setStyleName(QStringLiteral("Bold"));
  const CellSize measured = MeasureCell(styled);
  EXPECT_EQ(measured.Width, regular.Width);
  EXPECT_EQ(measured.Height, regular.Height);
  const QFont plain = RegularStyle(styled);
  EXPECT_FALSE(plain.bold() || plain.italic() || plain.underline() || plain.strikeOut());
  EXPECT_EQ(plain.family(), font.family());
  EXPECT_EQ(plain.pixelSize(), 16);
}

TEST(AskScreenFont, TitledDialogAndCancel) {
  QString title;
  // Must be queued before AskScreenFont, which blocks in the dialog's modal loop; the timer fires
  // inside that loop and ends it.
  QTimer::singleShot(0, [&] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      title = w->windowTitle();
      if (auto* d = dynamic_cast<QFontDialog*>(w)) d->reject();
      else w->close();
    }
  });
  EXPECT_FALSE(AskScreenFont(nullptr, QFont(QStringLiteral("Monospace"))).has_value());
  EXPECT_EQ(title, QStringLiteral("Select Screen Font"));
}

}  // namespace
}  // namespace quillet
