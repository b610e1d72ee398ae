#include "SelectCopyView.h"

#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace quillet {

SelectCopyView::SelectCopyView(QWidget* parent) : QTextEdit(parent) {
  setReadOnly(true);
  // Selecting with Shift and the arrows as well as with the mouse.
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setAcceptRichText(false);
  setFrameShape(QFrame::NoFrame);
  setLineWrapMode(QTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setViewportMargins(0, 0, 0, 0);
  document()->setDocumentMargin(0);
}

void SelectCopyView::ShowLines(const QString& text, const QFont& font, int cellWidth, int cellHeight) {
  // The font's own advance may be fractional; spacing makes every character exactly
  // one cell wide, as the terminal draws them.
  QFont cellFont = font;
  cellFont.setLetterSpacing(QFont::AbsoluteSpacing, 0);
  const qreal advance = QFontMetricsF(cellFont).horizontalAdvance(QLatin1Char('#'));
  cellFont.setLetterSpacing(QFont::AbsoluteSpacing, cellWidth - advance);
  setFont(cellFont);
  document()->setDefaultFont(cellFont);
  setPlainText(text);
  QTextCursor all(document());
  all.select(QTextCursor::Document);
  QTextBlockFormat rows;
  rows.setLineHeight(cellHeight, QTextBlockFormat::FixedHeight);
  rows.setTopMargin(0);
  rows.setBottomMargin(0);
  all.mergeBlockFormat(rows);
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  setTextCursor(end);
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

}  // namespace quillet
