#include "ModalDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace quillet {

bool CancelModalDialogs() {
  bool any = false;
  if (QWidget* popup = QApplication::activePopupWidget()) {
    popup->close();
    any = true;
  }
  // A rejected dialog hides at once and gives the modal place to the one under it.
  // The bound only guards against a widget that refuses to go.
  for (int i = 0; i < 32; ++i) {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) break;
    any = true;
    if (auto* dialog = qobject_cast<QDialog*>(w)) {
      dialog->reject();
    } else {
      w->close();
    }
    if (QApplication::activeModalWidget() == w) break;  // refused: the next sweep tries again
  }
  return any;
}

}  // namespace quillet
