// The command line: quillet [options] [PORT [RATE [FRAME]]].  Widget-free, so that it
// can be parsed (and --help, --version, --list and mistakes answered) before any window
// or display connection exists.
#pragma once
#include <QStringList>
#include <string>

#include "PortIdentity.h"

namespace quillet {

struct CommandLine {
  enum class Action { Run, Help, Version, List, Error };
  Action action = Action::Run;
  std::string port;   // empty: none given (nothing connects by itself)
  int baud = 0;       // 0: not given (the saved rate, else 38400)
  std::string frame;  // empty: not given (the saved frame)
  std::string text;   // Help/Version: what to print; Error: the one line for stderr
};

// args as QCoreApplication::arguments() gives them (the program first).  A bare
// /dev/serial/by-id name ("usb-...") is taken from dirs.ByIdDir; a rate that is not one
// of the 30 is refused for a device port, while a network port (rfc2217://HOST:PORT,
// tcp://HOST:PORT) takes any rate.
CommandLine ParseCommandLine(const QStringList& args, const PortDirs& dirs = {});

// What --list prints: one port a line, tab-separated path, vendor:product, product
// name, serial number and by-id name.
std::string PortListText(const PortDirs& dirs = {});

// Exit status for a bad command line.
inline constexpr int BadUsageExit = 2;

}  // namespace quillet
