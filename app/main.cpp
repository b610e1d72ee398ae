// Quillet: a serial terminal for boards that run BASIC.
#include <QApplication>
#include <QProxyStyle>

#include "ConsoleOut.h"
#include "StopSignals.h"
#include "TForm1.h"

namespace {

// Message boxes and dialogs show their buttons without glyphs.
class PlainButtonsStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Before any thread starts: a closed standard output must not end the program.
  quillet::PrepareConsoleOutput();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillet64"));
  QApplication::setStyle(new PlainButtonsStyle);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillet.svg")));
  quillet::TForm1 form;
  quillet::CloseOnStopSignals(&form);
  form.show();
  form.activateWindow();
  form.raise();
  return QApplication::exec();
}
