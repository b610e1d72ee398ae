// The command line as a table: what each word list asks for, and the one line a
// mistake gets.
#include <gtest/gtest.h>

#include "CommandLine.h"

using namespace quillet;
using Action = CommandLine::Action;

namespace {

// The first argument stands for the program path, as in a real argument list, so the words under
// test start at index 1. The two folders are fixed strings, so the expected ports do not depend on
// the devices of the machine: ttyACM1 becomes /dev/ttyACM1, and the usb-... name lands under
// /dev/serial/by-id.
CommandLine Parse(std::initializer_list<const char*> words) {
  QStringList args{QStringLiteral("/usr/bin/quillet")};
  for (const char* w : words) args << QString::fromUtf8(w);
  PortDirs dirs;
  dirs.DevDir = "/dev";
  dirs.ByIdDir = "/dev/serial/by-id";
  return ParseCommandLine(args, dirs);
}

TEST(CommandLineTest, GoodCommandLines) {
  // A baud of 0 and an empty port or frame mean that the word was not given. The frame is compared
  // in its normalised form, so 8-o-2 on the command line must come back as 8-O-2.
  struct Case {
    std::initializer_list<const char*> words;
    Action action;
    std::string port;
    int baud;
    std::string frame;
  };
  // Each words list is initialised in place, which keeps its backing array alive as long as this
  // table. A Case built in a helper and returned would hold a list whose array is gone.
  const Case cases[] = {
      {{}, Action::Run, "", 0, ""},
      {{"/dev/ttyACM0"}, Action::Run, "/dev/ttyACM0", 0, ""},
      {{"/tmp/quillet-board", "115200"}, Action::Run, "/tmp/quillet-board", 115200, ""},
      {{"/dev/ttyUSB0", "9600", "7-E-1"}, Action::Run, "/dev/ttyUSB0", 9600, "7-E-1"},
      {{"/dev/ttyUSB0", "50", "8-o-2"}, Action::Run, "/dev/ttyUSB0", 50, "8-O-2"},
      {{"/dev/ttyUSB0", "4000000", "5-N-1"}, Action::Run, "/dev/ttyUSB0", 4000000, "5-N-1"},
      // A bare by-id name, a bare device name.
      {{"usb-Raspberry_Pi_Pico_E6614C311B-if00"}, Action::Run,
       "/dev/serial/by-id/usb-Raspberry_Pi_Pico_E6614C311B-if00", 0, ""},
      {{"ttyACM1"}, Action::Run, "/dev/ttyACM1", 0, ""},
      // A network port takes any rate.
      {{"tcp://lab:3000", "12345"}, Action::Run, "tcp://lab:3000", 12345, ""},
      {{"rfc2217://10.0.0.5:2217", "115200", "8-N-1"}, Action::Run, "rfc2217://10.0.0.5:2217", 115200, "8-N-1"},
      {{"--list"}, Action::List, "", 0, ""},
      {{"--help"}, Action::Help, "", 0, ""},
      {{"-h"}, Action::Help, "", 0, ""},
      {{"/dev/x", "--help"}, Action::Help, "", 0, ""},
      {{"--version"}, Action::Version, "", 0, ""},
      // The toolkit's own options are left to it.
      {{"-platform", "offscreen", "/dev/ttyS0"}, Action::Run, "/dev/ttyS0", 0, ""},
      {{"-style=fusion", "-reverse", "/dev/ttyS0", "1200"}, Action::Run, "/dev/ttyS0", 1200, ""},
  };
  for (const Case& c : cases) {
    const CommandLine got = Parse(c.words);
    // The words joined again, so that a failure message tells which row of the table went wrong.
    std::string line;
    for (const char* w : c.words) line += std::string(w) + " ";
    EXPECT_EQ(got.action, c.action) << line << "-> " << got.text;
    EXPECT_EQ(got.port, c.port) << line;
    EXPECT_EQ(got.baud, c.baud) << line;
    EXPECT_EQ(got.frame, c.frame) << line;
  }
  EXPECT_NE(Parse({"--help"}).text.find("Usage: quillet [options] [PORT [RATE [FRAME]]]"), std::string::npos);
  EXPECT_NE(Parse({"--help"}).text.find("--list"), std::string::npos);
  // rfind with position 0 tests for a prefix: it gives 0 for a match at the start and npos
  // otherwise. What follows the name is left open, so a new version number does not break the
  // test.
  EXPECT_EQ(Parse({"--version"}).text.rfind("quillet ", 0), 0u);
}

TEST(CommandLineTest, MistakesNameTheBadWordOnOneLine) {
  // badWord is searched for inside the message. Where it carries quotes they rule out stray
  // matches: '0' is not found in '9600', while a bare 0 would be. The refused options are looked
  // up without quotes or dashes.
  struct Case {
    std::initializer_list<const char*> words;
    const char* badWord;
  };
  const Case cases[] = {
      {{"--bogus"}, "bogus"},
      {{"-x"}, "x"},
      {{"/dev/ttyACM0", "12345"}, "'12345'"},      // not one of the 30 for a device
      {{"/dev/ttyACM0", "fast"}, "'fast'"},
      {{"/dev/ttyACM0", "-5"}, "5"},               // an option to the parser: still named
      {{"/dev/ttyACM0", "0"}, "'0'"},
      {{"/dev/ttyACM0", "99999999999"}, "'99999999999'"},
      {{"tcp://lab:3000", "0"}, "'0'"},
      {{"/dev/ttyACM0", "9600", "8N1"}, "'8N1'"},
      {{"/dev/ttyACM0", "9600", "9-N-1"}, "'9-N-1'"},
      {{"/dev/ttyACM0", "9600", "8-X-1"}, "'8-X-1'"},
      {{"/dev/ttyACM0", "9600", "8-N-3"}, "'8-N-3'"},
      {{"/dev/ttyACM0", "9600", "8-N-1", "extra"}, "'extra'"},
      {{"tcp://lab"}, "'tcp://lab'"},
      {{"tcp://:3000"}, "'tcp://:3000'"},
      {{"rfc2217://lab:70000"}, "'rfc2217://lab:70000'"},
      {{"ssh://lab:22"}, "'ssh://lab:22'"},
      {{""}, "''"},
      {{"--list", "/dev/ttyS0"}, "'/dev/ttyS0'"},
  };
  for (const Case& c : cases) {
    const CommandLine got = Parse(c.words);
    std::string line;
    for (const char* w : c.words) line += std::string(w) + " ";
    EXPECT_EQ(got.action, Action::Error) << line;
    EXPECT_EQ(got.text.rfind("quillet: ", 0), 0u) << got.text;
    EXPECT_NE(got.text.find(c.badWord), std::string::npos) << line << "-> " << got.text;
    // A newline anywhere fails this, even as the last character, so the message must come without
    // a line end.
    EXPECT_EQ(got.text.find('\n'), std::string::npos) << got.text;
  }
}

}  // namespace
