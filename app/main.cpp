// Quillet: a serial terminal for boards that run BASIC.
#include <QApplication>

#include "StopSignals.h"
#include "TForm1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillet64"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillet.svg")));
  quillet::TForm1 form;
  quillet::CloseOnStopSignals(&form);
  form.show();
  form.activateWindow();
  form.raise();
  return QApplication::exec();
}
