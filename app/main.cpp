// Quillet: a serial terminal for boards that run BASIC.
#include <QApplication>
#include <QProxyStyle>
#include <cstdio>

#include "CommandLine.h"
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
  using quillet::CommandLine;
  // The command line is answered before any window or display connection exists.
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  const CommandLine cmd = quillet::ParseCommandLine(args);
  switch (cmd.action) {
    case CommandLine::Action::Error:
      std::fprintf(stderr, "%s\n", cmd.text.c_str());
      return quillet::BadUsageExit;
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
      std::fputs(cmd.text.c_str(), stdout);
      return 0;
    case CommandLine::Action::List:
      std::fputs(quillet::PortListText().c_str(), stdout);
      return 0;
    case CommandLine::Action::Run:
      break;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillet64"));
  QApplication::setStyle(new PlainButtonsStyle);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillet.svg")));
  quillet::TForm1 form;
  if (!cmd.port.empty()) form.SetStartPort(cmd.port, cmd.baud, cmd.frame);
  quillet::CloseOnStopSignals(&form);
  form.show();
  form.activateWindow();
  form.raise();
  return QApplication::exec();
}
