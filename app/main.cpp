// Quillet: a serial terminal for boards that run BASIC.
#include <QApplication>

#include "TForm1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillet64"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillet.svg")));
  quillet::TForm1 form;
  form.show();
  form.activateWindow();
  form.raise();
  return QApplication::exec();
}
