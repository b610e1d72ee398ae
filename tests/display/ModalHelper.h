// Runs a function on the modal dialog once its exec() loop has started.
#pragma once
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace quillet::testing_support {

template <typename Dialog>
void WhenModal(std::function<void(Dialog*)> act) {
  QTimer::singleShot(0, [act] {
    auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
    if (dialog) {
      act(dialog);
    } else if (QWidget* other = QApplication::activeModalWidget()) {
      other->close();  // wrong dialog: end the modal loop so the test fails instead of hanging
    }
  });
}

}  // namespace quillet::testing_support
