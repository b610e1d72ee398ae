// The select/copy view (Memo1): a read-only text view laid exactly over the terminal
// area, each line one cell high and each character one cell wide, so the screen's rows
// appear where they were drawn.  Lines above the screen's 24 (older text) are reached
// by scrolling; no scroll bar takes room from the text.
#pragma once
#include <QFont>
#include <QString>
#include <QTextEdit>

namespace quillet {

class SelectCopyView : public QTextEdit {
 public:
  explicit SelectCopyView(QWidget* parent);

  // Shows `text` (lines separated by LF) in the screen font on the cell grid and
  // scrolls to its end, so that its last 24 lines fill the view.
  void ShowLines(const QString& text, const QFont& font, int cellWidth, int cellHeight);
};

}  // namespace quillet
