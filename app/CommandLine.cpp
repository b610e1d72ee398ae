/*
 * Turns the argument list into one CommandLine value and builds the text for --list.
 * ParseCommandLine drops the toolkit's options, lets Qt's parser split the rest, answers help and
 * version, then checks port, rate and frame in that order and stops at the first mistake. Nothing
 * is printed or opened here and the program is not ended: the action and text fields tell the
 * caller what to do. A rate or frame that was left out stays 0 or empty, so the caller can see
 * that it was not given.
 */
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <algorithm>
#include <filesystem>

#include "Port.h"
#include "PortDiscovery.h"
#include "PortName.h"
#include "Reconnect.h"

#ifndef QUILLET_FULL_VERSION
// Used when the build defines no version. It has to be a string literal, because the version text
// is joined from adjacent literals at compile time.
#define QUILLET_FULL_VERSION "0.1.0"
#endif

namespace quillet {

namespace {

// The text ends without a newline, unlike the version text.
CommandLine Failure(const QString& line) {
  CommandLine c;
  c.action = CommandLine::Action::Error;
  c.text = "quillet: " + line.toStdString();
  return c;
}

// With the default rules "ttyUSB0" becomes DevDir/ttyUSB0 and "usb-x" becomes ByIdDir/usb-x, while
// "./ttyS0" is kept because it has a slash. Whether the device exists is not checked, since a
// missing one may be waited for.
std::string DevicePath(const QString& word, const PortDirs& dirs) {
  const std::string s = word.toStdString();
  if (s.find('/') != std::string::npos) return s;
  // A bare name: a /dev/serial/by-id link when it looks like one, else a node in /dev.
  const bool byId = s.rfind("usb-", 0) == 0 || s.rfind("pci-", 0) == 0 || s.rfind("platform-", 0) == 0;
  return (byId ? dirs.ByIdDir : dirs.DevDir) + "/" + s;
}

// The toolkit's own options (-platform offscreen, -style=fusion, ...) are the toolkit's
// business: QApplication takes them out later.
QStringList WithoutToolkitOptions(const QStringList& args) {
  static const QStringList withValue = {"-platform", "-platformpluginpath", "-platformtheme", "-plugin",
                                        "-qwindowgeometry", "-qwindowtitle", "-qwindowicon", "-display",
                                        "-geometry", "-style", "-stylesheet", "-session", "-name", "-title"};
  static const QStringList alone = {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"};
  QStringList out;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    // The value goes with its option: "-platform offscreen ttyS0" leaves just ttyS0, where
    // offscreen would otherwise be taken for PORT. If the option is the last word, the extra step
    // simply ends the loop.
    if (i > 0 && withValue.contains(a)) {
      ++i;
    } else if (i == 0 || (!alone.contains(a) && !withValue.contains(a.section(QLatin1Char('='), 0, 0)))) {
      // The program name at index 0 is kept whatever it says, because the parser expects it there.
      // Other words are also tested up to their first '=', so "-style=fusion" is looked up as
      // "-style" and dropped.
      out << a;
    }
  }
  return out;
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& args, const PortDirs& dirs) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Quillet, a serial terminal for small computers that run BASIC.\n"
      "Without PORT nothing connects until CONNECT (right-click menu) or Ctrl+Space."));
  // Makes "-list" mean "--list" instead of the four short options l, i, s and t.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption list(QStringLiteral("list"),
                                QStringLiteral("Print the serial ports (path, vendor:product, product, "
                                               "serial number, by-id name; tab-separated) and exit."));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Print this help and exit."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Print the version and exit."));
  parser.addOption(list);
  parser.addOption(help);
  parser.addOption(version);
  // Each syntax string opens a bracket and the one for FRAME closes all three, so the usage line
  // reads [PORT [RATE [FRAME]]].
  parser.addPositionalArgument(
      QStringLiteral("PORT"),
      QStringLiteral("Connect at start: a device path, a /dev/serial/by-id name, or a network "
                     "port rfc2217://HOST:TCPPORT or tcp://HOST:TCPPORT.  A device that is not "
                     "there yet is waited for."),
      QStringLiteral("[PORT"));
  parser.addPositionalArgument(QStringLiteral("RATE"),
                               QStringLiteral("Line rate (default: the saved one, else 38400)."),
                               QStringLiteral("[RATE"));
  parser.addPositionalArgument(QStringLiteral("FRAME"),
                               QStringLiteral("Frame as data-parity-stop, e.g. 8-N-1 or 7-E-1 "
                                              "(default: the saved one)."),
                               QStringLiteral("[FRAME]]]"));

  // parse() only reports a mistake, whereas process() would print it and end the program itself.
  if (!parser.parse(WithoutToolkitOptions(args))) return Failure(parser.errorText());

  CommandLine c;
  // Help and version come before the checks on the words, so a bad port or a fourth word does not
  // hide them. Given both, help wins.
  if (parser.isSet(help)) {
    c.action = CommandLine::Action::Help;
    // The usage line names the program as it is installed, however it was started.
    QString text = parser.helpText();
    // Replaces everything before the marker, which is where Qt puts the path the program was
    // started with. Without the marker the text stays as it is.
    const qsizetype options = text.indexOf(QStringLiteral(" [options]"));
    if (options >= 0) text.replace(0, options, QStringLiteral("Usage: quillet"));
    c.text = text.toStdString();
    return c;
  }
  if (parser.isSet(version)) {
    c.action = CommandLine::Action::Version;
    c.text = "quillet " QUILLET_FULL_VERSION "\n";
    return c;
  }

  const QStringList words = parser.positionalArguments();
  if (words.size() > 3) return Failure(QStringLiteral("unexpected argument '%1'").arg(words[3]));
  if (parser.isSet(list)) {
    if (!words.isEmpty()) return Failure(QStringLiteral("unexpected argument '%1' after --list").arg(words[0]));
    c.action = CommandLine::Action::List;
    return c;
  }
  if (words.isEmpty()) return c;

  const QString& port = words[0];
  const bool network = IsNetworkPort(port.toStdString());
  if (port.trimmed().isEmpty()) return Failure(QStringLiteral("empty port ''"));
  NetworkAddress address;
  if (network && !ParseNetworkPort(port.toStdString(), address))
    return Failure(QStringLiteral("bad network port '%1' (use rfc2217://HOST:TCPPORT or tcp://HOST:TCPPORT)").arg(port));
  // Without this test a mistyped kind would go through DevicePath as a file path, because it
  // contains slashes.
  if (!network && port.contains(QStringLiteral("://")))
    return Failure(QStringLiteral("unknown port kind '%1' (use rfc2217:// or tcp://)").arg(port));
  c.port = network ? port.toStdString() : DevicePath(port, dirs);

  // The words go by position, so a frame needs a rate before it: in "ttyS0 8-N-1" the second word
  // is tested as a rate and refused.
  if (words.size() >= 2) {
    // Ten digits cannot overflow toLongLong, and the range test below protects the cast to int:
    // 9999999999 fits the pattern but is refused as too large.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    const QString& rate = words[1];
    bool ok = digits.match(rate).hasMatch();
    const qlonglong value = ok ? rate.toLongLong() : 0;
    ok = ok && value > 0 && value <= 0x7fffffff;
    if (!ok) return Failure(QStringLiteral("bad rate '%1' (a number of bits per second)").arg(rate));
    c.baud = static_cast<int>(value);
    if (!network && std::find(SupportedBauds.begin(), SupportedBauds.end(), c.baud) == SupportedBauds.end())
      return Failure(QStringLiteral("bad rate '%1' for a serial device (one of 50, 75, 110 ... 4000000; "
                                    "see the connect dialog's list)").arg(rate));
  }
  if (words.size() == 3) {
    static const QRegularExpression form(QStringLiteral("^[5-8]-[NOEnoe]-[12]$"));
    const QString& frame = words[2];
    if (!form.match(frame).hasMatch())
      return Failure(QStringLiteral("bad frame '%1' (data bits 5-8, parity N, O or E, stop bits 1 or 2, "
                                    "as in 8-N-1)").arg(frame));
    // Lower-case parity is accepted but stored in one spelling: 7-e-1 becomes 7-E-1.
    c.frame = frame.toUpper().toStdString();
  }
  return c;
}

std::string PortListText(const PortDirs& dirs) {
  std::string out;
  // The list can hold the NoPortsFound entry in place of a port; it is skipped, so the result is
  // then empty.
  for (const std::string& port : ListSerialPorts(dirs.SysRoot, dirs.DevDir))
    if (port != NoPortsFound) out += PortListLine(port, dirs) + "\n";
  return out;
}

}  // namespace quillet
