/*
 * Turns a font into a cell size and decides whether a window of 80 by 24 such cells fits the
 * monitor. MeasureCell supplies the cell, and CheckScreenFont compares the result of
 * NeededWindowSize with the work area. No state is kept between calls.
 */
#include "ScreenFont.h"

#include <algorithm>

#include <QFontDialog>
#include <QFontMetrics>

namespace quillet {

QFont RegularStyle(QFont font) {
  // A style name such as "Bold" from the font dialog would override the flags below.
  font.setStyleName(QString());
  font.setBold(false);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  return font;
}

CellSize MeasureCell(const QFont& font) {
  const QFontMetrics fm(RegularStyle(font));
  return {fm.horizontalAdvance(QStringLiteral("#")), fm.height()};
}

// With a 10 x 20 cell and margins of 4 and 36, the result is 804 x 516.
QSize NeededWindowSize(CellSize cell, QSize windowSize, QSize textBitmapSize) {
  return {80 * cell.Width + (windowSize.width() - textBitmapSize.width()),
          24 * cell.Height + (windowSize.height() - textBitmapSize.height())};
}

int CheckScreenFont(CellSize cell, QSize windowSize, QSize textBitmapSize, QPoint frameOffset,
                    QSize workArea, std::array<int, 4>& args) {
  if (cell.Width < MinCellWidth) return ScreenFontTooNarrow;
  const QSize need = NeededWindowSize(cell, windowSize, textBitmapSize);
  const int left = frameOffset.x(), top = frameOffset.y();
  // The right and bottom frames are taken to be as wide as the left one.
  const int haveWidth = workArea.width() - 2 * left;
  const int haveHeight = workArea.height() - (top + left);
  if (haveWidth < need.width() || haveHeight < need.height()) {
    // Written only on this path; the other results leave args untouched.
    args = {need.width(), need.height(), haveWidth, haveHeight};
    return ScreenFontTooLarge;
  }
  return ScreenFontFits;
}

QPoint PlaceInsideWorkArea(QRect frame, QRect workArea) {
  int x = std::min(frame.x(), workArea.x() + workArea.width() - frame.width());
  int y = std::min(frame.y(), workArea.y() + workArea.height() - frame.height());
  // The left and top limits come last so that they win for an oversized window: 1200 wide in a
  // 1000 wide area at 0 gives -200, then 0.
  x = std::max(x, workArea.x());
  y = std::max(y, workArea.y());
  return {x, y};
}

std::optional<QFont> AskScreenFont(QWidget* parent, const QFont& current) {
  bool ok = false;
  const QFont chosen =
      QFontDialog::getFont(&ok, current, parent, QStringLiteral("Select Screen Font"));
  // On cancel getFont still returns a font, so only the flag reveals it.
  if (!ok) return std::nullopt;
  return chosen;
}

}  // namespace quillet
