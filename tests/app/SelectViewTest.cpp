// The select/copy view lays the screen's 24 rows exactly over the terminal area: each
// character where the terminal drew it, all rows at once, no scroll bar taking room.
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include "AppFixture.h"
#include "Keyboard.h"

namespace quillet::testing {
namespace {

using SelectView = AppFixture;

// Top left of the character at (col, row), both from 1, in the view's pixels.
QPoint CharAt(SelectCopyView& view, int col, int row) {
  // Blocks count from 0 and cursorRect answers in viewport coordinates, so a scrolled view would
  // give another y for the same row.
  QTextCursor c(view.document()->findBlockByNumber(row - 1));
  c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, col - 1);
  return view.cursorRect(c).topLeft();
}

TEST_F(SelectView, RowsAndColumnsSitInTheScreensCellsAtDefaultAndLargeFont) {
  for (const int px : {16, 30}) {
    SCOPED_TRACE(px);
    if (px != 16) {
      form_->SetScreenFont(Mono(px));
      form_->LayOutTerminalArea();
    }
    // Read only after the font change, because the new font brings new cell sizes.
    const int cw = form_->CellWidth, ch = form_->CellHeight;
    Feed("\x1b[2J");
    // Row r gets r + 50 letters and then the mark in column r + 51: 52 on row 1, 75 on row 24. No
    // row wraps, and a swapped row shows up as a wrong x.
    for (int row = 1; row <= 24; ++row)
      Feed("\x1b[" + std::to_string(row) + ";1H" + std::string(row + 50, 'M') + "#");
    form_->MenuItem3Click();
    SelectCopyView& view = *form_->Memo1;
    ASSERT_TRUE(view.isVisible());
    EXPECT_EQ(view.geometry(), form_->Image1->geometry());
    EXPECT_EQ(view.viewport()->size(), form_->Image1->size());
    EXPECT_FALSE(view.verticalScrollBar()->isVisible());
    EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0) << "all 24 rows at once";
    for (const int row : {1, 2, 12, 24}) {
      EXPECT_EQ(CharAt(view, 1, row).y(), (row - 1) * ch) << "row " << row;
      // For row 12 the mark is column 63, so x must be 62 cells; an advance slightly off the cell
      // width would add up over the letters before it.
      const QPoint mark = CharAt(view, row + 51, row);
      EXPECT_EQ(mark, QPoint((row + 50) * cw, (row - 1) * ch)) << "row " << row;
    }
    QTest::keyClick(form_->Memo1, Qt::Key_Escape);
    ASSERT_FALSE(view.isVisible());
  }
}

TEST_F(SelectView, MoreLinesThanTheScreenOpenWithTheLastOnTheBottomRow) {
  form_->Memo1->resize(80 * form_->CellWidth, 24 * form_->CellHeight);
  form_->Memo1->show();
  QString text;
  for (int i = 1; i <= 30; ++i) text += QStringLiteral("line %1\n").arg(i);
  // Without this the final newline would make an empty 31st block, and that would take the bottom
  // row.
  text.chop(1);
  form_->Memo1->ShowLines(text, form_->ScreenFont, form_->CellWidth, form_->CellHeight);
  EXPECT_EQ(CharAt(*form_->Memo1, 1, 30).y(), 23 * form_->CellHeight);
  EXPECT_EQ(CharAt(*form_->Memo1, 1, 7).y(), 0);
  // Even with lines to scroll to, no scroll bar may narrow the 80 columns.
  EXPECT_EQ(form_->Memo1->viewport()->width(), 80 * form_->CellWidth);
}

TEST_F(SelectView, KeyboardSelectsAndCtrlCCopies) {
  Feed("first\r\nsecond");
  form_->MenuItem3Click();
  SelectCopyView& view = *form_->Memo1;
  ASSERT_TRUE(view.isVisible());
  // Ctrl+Home fixes the starting point wherever the view put its cursor; three Shift+Right then
  // select "fir".
  QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
  for (int i = 0; i < 3; ++i) QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("fir"));
  // Ctrl+C in the view copies and must not also register as an abort key.
  EXPECT_FALSE(form_->Keys->AbortKeyTyped);
  QTest::keyClick(&view, Qt::Key_Return);
  EXPECT_FALSE(view.isVisible());
}

}  // namespace
}  // namespace quillet::testing
