/*
 * Tests the settings file in both directions, as text that is loaded into a value and as a value
 * that is saved to text. SampleLines and SampleSettings describe the same content in the two
 * forms, so a change to one needs the matching change in the other. Load tests start from a target
 * full of marker values and compare Dump texts, which shows both what was read and what was left
 * alone. Save tests compare the exact file, read it back, or force a failure and check what
 * remains on disk. The last tests cover the paths derived from the environment and the foreground
 * colour.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Settings.h"
#include "TempDir.h"

namespace quillet {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Every field, one per line, so that a failed comparison shows what differs.
std::string Dump(const Settings& s) {
  std::ostringstream o;
  o << "Port=" << s.Port << "\nBaud=" << s.Baud << "\nFrame=" << s.Frame
    << "\nFontName=" << s.FontName << "\nFontSize=" << s.FontSize
    << "\nColourChoice=" << s.ColourChoice << "\nDimMode=" << s.DimMode
    << "\nBellVolume=" << s.BellVolume << "\nSwapBlackWhite=" << s.SwapBlackWhite << "\n";
  // std::hex stays in force on the stream, so std::dec must follow each value; without it the
  // index 10 would be printed as "a".
  for (int i = 0; i < 16; ++i) o << "Palette[" << i << "]=" << std::hex << s.Palette[i] << std::dec << "\n";
  return o.str();
}

// The two end entries are set by hand because they are the ones a black/white swap changes. Their
// complements, 0xFFFFFE and 0x010203, differ from both originals, so complementing the ends cannot
// be confused with exchanging them.
PaletteTable SamplePalette() {
  PaletteTable p{};
  for (int i = 0; i < 16; ++i) p[i] = static_cast<Colour>(0x102030 * (i + 1) & 0xFFFFFF);
  p[0] = 0x000001;
  p[15] = 0xFEFDFC;
  return p;
}

// The 25 lines of a file that sets everything away from the defaults.
std::vector<std::string> SampleLines() {
  // Index n here is line n + 1 of the file: the tag is at 0, the baud rate at 2, the colour choice
  // at 6 and the bell volume at 8. The 16 palette entries follow at 9 to 24.
  std::vector<std::string> lines = {"v5", "/dev/ttyUSB0", "115200", "7-E-2", "DejaVu Sans Mono",
                                    "14", "3", "1", "65"};
  for (Colour c : SamplePalette()) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%.6X", c);
    lines.push_back(hex);
  }
  return lines;
}

// The expected result of loading SampleLines. SwapBlackWhite keeps its default, since the sample
// has colour choice 3 and only choice 8 sets the swap.
Settings SampleSettings() {
  Settings s;
  s.Port = "/dev/ttyUSB0";
  s.Baud = 115200;
  s.Frame = "7-E-2";
  s.FontName = "DejaVu Sans Mono";
  s.FontSize = 14;
  s.ColourChoice = 3;
  s.DimMode = 1;
  s.BellVolume = 65;
  s.Palette = SamplePalette();
  return s;
}

// The last line gets an end as well, which is why the case without a final line end cuts one
// character off the result.
std::string Join(const std::vector<std::string>& lines, const std::string& end = "\n") {
  std::string text;
  for (const auto& l : lines) text += l + end;
  return text;
}

// Values no file line produces, to show which fields a failed load left alone.
Settings Untouched() {
  Settings s;
  s.Port = "untouched";
  s.Baud = -77;
  s.Frame = "u-u-u";
  s.FontName = "untouched";
  s.FontSize = -77;
  s.ColourChoice = -77;
  s.DimMode = -77;
  s.BellVolume = -77;
  s.Palette.fill(0x777777);
  return s;
}

// Complements the first and last entries, so applying it twice gives the table back. In the
// built-in palette, 0x000000 and 0xFFFFFF thereby change places. The table is passed by value and
// the caller's copy stays as it was.
PaletteTable Swapped(PaletteTable p) {
  p[0] = 0xFFFFFF - p[0];
  p[15] = 0xFFFFFF - p[15];
  return p;
}

// One file text with the result LoadSettings must return and the fields it must set. A false
// result does not imply an unchanged target: most failing cases still expect the fields before the
// bad line.
struct LoadCase {
  const char* name;
  std::string text;
  bool ok;
  std::function<void(Settings&)> expect;  // changes from Untouched() the load must make
};

TEST(LoadSettings, HandWrittenFiles) {
  // Edits a fresh copy of the sample lines, so no case sees another's change. Edits use vector
  // indexes, one less than the line numbers that readUpTo takes.
  auto with = [](std::function<void(std::vector<std::string>&)> edit) {
    std::vector<std::string> lines = SampleLines();
    edit(lines);
    return Join(lines);
  };
  // Assigns the whole value, so no marker from Untouched may survive a complete load.
  auto sample = [](Settings& s) { s = SampleSettings(); };
  // The returned function runs long after this call has ended, so it holds copies of both
  // functions rather than references.
  auto sampleThen = [sample](std::function<void(Settings&)> more) {
    return [sample, more](Settings& s) { sample(s); more(s); };
  };
  // Lines 2..n of the sample read; the palette falls back to the built-in one.
  auto readUpTo = [](int lastLine) {
    return [lastLine](Settings& s) {
      Settings full = SampleSettings();
      if (lastLine >= 2) s.Port = full.Port;
      if (lastLine >= 3) s.Baud = full.Baud;
      if (lastLine >= 4) s.Frame = full.Frame;
      if (lastLine >= 5) s.FontName = full.FontName;
      if (lastLine >= 6) s.FontSize = full.FontSize;
      if (lastLine >= 7) s.ColourChoice = full.ColourChoice;
      if (lastLine >= 8) s.DimMode = full.DimMode;
      if (lastLine >= 9) s.BellVolume = full.BellVolume;
      s.Palette = DefaultPalette;
    };
  };
  auto truncated = [](int keep) {
    std::vector<std::string> lines = SampleLines();
    lines.resize(keep);
    return Join(lines);
  };

  // A tag that does not match exactly changes nothing. After a good tag, the first bad line ends
  // the load, earlier fields stay set, and the palette becomes the built-in one even if some of
  // its lines were good: with a bad entry at index 14, the five entries before it are dropped.
  // Out-of-range numbers are no failure: the colour becomes 7, the dim mode 0, and the volume is
  // limited to 0 to 100. An empty line is passed over before an integer field but fails in the
  // palette.
  const std::vector<LoadCase> cases = {
      {"complete file", Join(SampleLines()), true, sample},
      {"CR LF line ends", Join(SampleLines(), "\r\n"), true, sample},
      {"no final line end", Join(SampleLines()).substr(0, Join(SampleLines()).size() - 1), true, sample},
      {"wrong tag", with([](auto& l) { l[0] = "v4"; }), false, [](Settings&) {}},
      {"tag with a trailing blank", with([](auto& l) { l[0] = "v5 "; }), false, [](Settings&) {}},
      {"tag with a leading blank", with([](auto& l) { l[0] = " v5"; }), false, [](Settings&) {}},
      {"empty file", "", false, [](Settings&) {}},
      {"empty line before a number is passed over",
       with([](auto& l) { l.insert(l.begin() + 2, ""); }), true, sample},
      {"blanks around numbers and a comment after them",
       with([](auto& l) { l[2] = "  115200   baud"; l[8] = "\t65 percent"; }), true, sample},
      {"port, frame and font name are trimmed",
       with([](auto& l) { l[1] = " \t/dev/ttyUSB0  "; l[3] = "  7-E-2 "; l[4] = "\tDejaVu Sans Mono "; }),
       true, sample},
      {"long frame string is cut to 5 characters", with([](auto& l) { l[3] = "8-N-1-extra"; }), true,
       sampleThen([](Settings& s) { s.Frame = "8-N-1"; })},
      {"short frame string is kept", with([](auto& l) { l[3] = "8N"; }), true,
       sampleThen([](Settings& s) { s.Frame = "8N"; })},
      {"empty port", with([](auto& l) { l[1] = ""; }), true,
       sampleThen([](Settings& s) { s.Port = ""; })},
      {"colour 9 is white", with([](auto& l) { l[6] = "9"; }), true,
       sampleThen([](Settings& s) { s.ColourChoice = 7; })},
      {"colour 0 is white", with([](auto& l) { l[6] = "0"; }), true,
       sampleThen([](Settings& s) { s.ColourChoice = 7; })},
      {"colour -3 is white", with([](auto& l) { l[6] = "-3"; }), true,
       sampleThen([](Settings& s) { s.ColourChoice = 7; })},
      {"colour 1 is red", with([](auto& l) { l[6] = "1"; }), true,
       sampleThen([](Settings& s) { s.ColourChoice = 1; })},
      {"colour 8 swaps black and white", with([](auto& l) { l[6] = "8"; }), true,
       sampleThen([](Settings& s) {
         // The choice stays 8 in memory beside the flag, and the swap works on the colours from
         // the file: 0x000001 becomes 0xFFFFFE and 0xFEFDFC becomes 0x010203.
         s.ColourChoice = 8;
         s.SwapBlackWhite = true;
         s.Palette = Swapped(SamplePalette());
       })},
      {"dim mode 3 is 0", with([](auto& l) { l[7] = "3"; }), true,
       sampleThen([](Settings& s) { s.DimMode = 0; })},
      {"dim mode -1 is 0", with([](auto& l) { l[7] = "-1"; }), true,
       sampleThen([](Settings& s) { s.DimMode = 0; })},
      {"dim mode 2", with([](auto& l) { l[7] = "2"; }), true,
       sampleThen([](Settings& s) { s.DimMode = 2; })},
      {"bell volume 250 is 100", with([](auto& l) { l[8] = "250"; }), true,
       sampleThen([](Settings& s) { s.BellVolume = 100; })},
      {"bell volume -5 is 0", with([](auto& l) { l[8] = "-5"; }), true,
       sampleThen([](Settings& s) { s.BellVolume = 0; })},
      {"palette in decimal and with $", with([](auto& l) { l[10] = "255"; l[11] = "$FF0000"; l[12] = "0xff00"; }),
       true, sampleThen([](Settings& s) { s.Palette[1] = 0x0000FF; s.Palette[2] = 0xFF0000; s.Palette[3] = 0x00FF00; })},
      {"palette values keep only 24 bits", with([](auto& l) { l[9] = "0xFF123456"; l[10] = "-1"; }), true,
       sampleThen([](Settings& s) { s.Palette[0] = 0x123456; s.Palette[1] = 0xFFFFFF; })},
      {"extra lines after the palette are ignored", Join(SampleLines()) + "junk\n", true, sample},
      {"bad baud rate", with([](auto& l) { l[2] = "96OO"; }), false, readUpTo(2)},
      {"hexadecimal is no integer field", with([](auto& l) { l[2] = "$2580"; }), false, readUpTo(2)},
      {"baud rate beyond 32 bits", with([](auto& l) { l[2] = "4294967296"; }), false, readUpTo(2)},
      {"bad font size", with([](auto& l) { l[5] = "12pt"; }), false, readUpTo(5)},
      {"bad bell volume", with([](auto& l) { l[8] = "loud"; }), false, readUpTo(8)},
      {"bad palette line", with([](auto& l) { l[14] = "0xGG0000"; }), false, readUpTo(9)},
      {"empty palette line", with([](auto& l) { l[20] = ""; }), false, readUpTo(9)},
      {"file ends in the palette", truncated(15), false, readUpTo(9)},
      {"file ends in the palette while swapped",
       [&] {
         // Fifteen lines are the nine leading ones and six of the sixteen colours, so the choice
         // of 8 has been read when the palette fails.
         std::vector<std::string> l = SampleLines();
         l[6] = "8";
         l.resize(15);
         return Join(l);
       }(),
       false,
       [readUpTo](Settings& s) {
         // The swap also applies to the fallback palette: entry 0 ends as 0xFFFFFF and entry 15 as
         // 0x000000.
         readUpTo(9)(s);
         s.ColourChoice = 8;
         s.SwapBlackWhite = true;
         s.Palette = Swapped(DefaultPalette);
       }},
      // The end of the file reads as 0 for the integer fields and as empty lines.
      {"file ends after the font name", truncated(5), false,
       [readUpTo](Settings& s) {
         // Replaces the markers readUpTo left in place. The colour choice that reads as 0 takes
         // the same path as a written 0 and becomes 7.
         readUpTo(5)(s);
         s.FontSize = 0;
         s.ColourChoice = 7;
         s.DimMode = 0;
         s.BellVolume = 0;
       }},
      {"file ends after the port", truncated(2), false,
       [readUpTo](Settings& s) {
         // The frame and font name become empty here instead of keeping their markers, unlike
         // after a bad number, where later fields are not reached.
         readUpTo(2)(s);
         s.Baud = 0;
         s.Frame = "";
         s.FontName = "";
         s.FontSize = 0;
         s.ColourChoice = 7;
         s.DimMode = 0;
         s.BellVolume = 0;
       }},
  };

  TempDir dir;
  const std::string path = dir / "Quillet64.cfg";
  for (const auto& c : cases) {
    WriteFile(path, c.text);
    // Both values start out equal, so a field that the case does not mention must still hold its
    // marker after the load.
    Settings s = Untouched();
    Settings want = Untouched();
    c.expect(want);
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch; the case name tells
    // which one failed.
    EXPECT_EQ(LoadSettings(path, s), c.ok) << c.name;
    EXPECT_EQ(Dump(s), Dump(want)) << c.name;
  }
}

TEST(LoadSettings, MissingFileOrDirectoryChangesNothing) {
  TempDir dir;
  Settings s = Untouched();
  EXPECT_FALSE(LoadSettings(dir / "none.cfg", s));
  // On Linux a directory can be opened for reading although reading from it fails, so a successful
  // open alone must not count as a load.
  EXPECT_FALSE(LoadSettings(dir.Path(), s));
  EXPECT_EQ(Dump(s), Dump(Untouched()));
}

// Only the port and baud rate are set, so the other 23 lines pin the tag and the defaults of
// Settings; changing a default means changing this text.
TEST(SaveSettings, WritesTheTwentyFiveLines) {
  TempDir dir;
  const std::string path = dir / "Quillet64.cfg";
  Settings s;
  s.Port = "/dev/ttyACM0";
  s.Baud = 9600;
  ASSERT_EQ(SaveSettings(path, s), SaveResult::Saved);
  EXPECT_EQ(ReadFile(path),
            "v5\n/dev/ttyACM0\n9600\n8-N-1\nMonospace\n12\n7\n0\n50\n"
            "0x000000\n0x000080\n0x008000\n0x008080\n0x800000\n0x800080\n0x808000\n0xC0C0C0\n"
            "0x808080\n0x0000FF\n0x00FF00\n0x00FFFF\n0xFF0000\n0xFF00FF\n0xFFFF00\n0xFFFFFF\n");
}

// In memory the palette is already swapped and its entry 0 is 0xFFFFFF, yet the file must hold
// 0x000000 there. Storing the swapped colours would make the next load swap them back while the
// flag says they are swapped.
TEST(SaveSettings, SwapWritesEightAndThePlainColours) {
  Settings s;
  s.ColourChoice = 7;
  s.SwapBlackWhite = true;
  s.Palette = Swapped(DefaultPalette);
  std::string text = FormatSettings(s);
  // The run of lines is font size, colour choice, dim mode, bell volume and first colour, so the 8
  // can only match in the place of the choice.
  EXPECT_NE(text.find("\n12\n8\n0\n50\n0x000000\n"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 9), "0xFFFFFF\n");
}

TEST(SaveSettings, ReadBackRestoresEveryValue) {
  std::vector<Settings> cases;
  cases.push_back(Settings{});
  cases.push_back(SampleSettings());
  // The remainder by 3 passes through all three dim modes, and the volumes run from 14 to 98,
  // inside the limits, so no value is altered on the way back.
  for (int colour = 1; colour <= 7; ++colour) {
    Settings s = SampleSettings();
    s.ColourChoice = colour;
    s.DimMode = colour % 3;
    s.BellVolume = colour * 14;
    cases.push_back(s);
  }
  {
    // The choice must be 8 here, not 7 with the flag set: both are written as 8, and a load
    // returns 8, which would differ from a 7 in the comparison.
    Settings s = SampleSettings();  // swap B/W over a custom palette
    s.ColourChoice = 8;
    s.SwapBlackWhite = true;
    s.Palette = Swapped(SamplePalette());
    cases.push_back(s);
  }
  {
    Settings s;  // swap B/W over the built-in palette, the extremes of each field
    s.ColourChoice = 8;
    s.SwapBlackWhite = true;
    s.Palette = Swapped(DefaultPalette);
    s.BellVolume = 0;
    s.DimMode = 2;
    s.Baud = 4000000;
    s.FontSize = 72;
    s.Frame = "5-O-2";
    s.Port = "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0";
    cases.push_back(s);
  }

  TempDir dir;
  const std::string path = dir / "sub/dir/Quillet64.cfg";  // directories made on the way
  for (const Settings& written : cases) {
    // The first save has to create the directories; the later ones replace an existing file.
    ASSERT_EQ(SaveSettings(path, written), SaveResult::Saved);
    Settings read = Untouched();
    EXPECT_TRUE(LoadSettings(path, read));
    EXPECT_EQ(Dump(read), Dump(written));
    // Nothing but the settings file is left behind in the directory.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(ConfigDirOf(path))) {
      names.push_back(e.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"Quillet64.cfg"});
  }
}

// A regular file stands where a parent directory is needed, so creation fails whatever the
// permissions are, for root too. The message names the directory, not the settings file.
TEST(SaveSettings, DirectoryThatCannotBeCreated) {
  TempDir dir;
  WriteFile(dir / "plain", "not a directory");
  const std::string path = dir / "plain/config/Quillet64.cfg";
  SaveResult r = SaveSettings(path, Settings{});
  EXPECT_EQ(r, SaveResult::DirectoryFailed);
  EXPECT_EQ(SaveFailureMessage(r, path),
            "\r      Failed to create config directory:      \r      " + dir.Path() +
                "/plain/config      \r");
  EXPECT_EQ(ReadFile(dir / "plain"), "not a directory");
}

TEST(SaveSettings, FailedWriteLeavesTheOldFileWhole) {
  TempDir dir;
  const std::string path = dir / "Quillet64.cfg";
  ASSERT_EQ(SaveSettings(path, SampleSettings()), SaveResult::Saved);
  const std::string old = ReadFile(path);

  // Files may not grow beyond 32 bytes (this holds for root as well): the new text
  // cannot be written, which in place would have cut the old file short.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Exceeding the file size limit raises SIGXFSZ, which ends the process by default. Ignored, it
  // lets the write return an error that SaveSettings can report.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered; with the hard limit unchanged, the process may raise it again
  // without privileges.
  small.rlim_cur = 32;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Settings changed;
  changed.Port = "/dev/ttyS0";
  SaveResult r = SaveSettings(path, changed);
  // The limit applies to the whole process, so it is lifted before the checks, and before the
  // signal handler is put back.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(r, SaveResult::WriteFailed);
  EXPECT_EQ(SaveFailureMessage(r, path),
            "\r      Failed to write to config file:      \r      " + path + "      \r");
  EXPECT_EQ(ReadFile(path), old);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
    names.push_back(e.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"Quillet64.cfg"});  // no temporary file left
}

TEST(SaveSettings, TargetThatIsADirectoryFails) {
  TempDir dir;
  const std::string path = dir / "Quillet64.cfg";
  std::filesystem::create_directory(path);
  // The parent directory exists, so this is a write failure and not DirectoryFailed.
  EXPECT_EQ(SaveSettings(path, Settings{}), SaveResult::WriteFailed);
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(SaveSettings, MessagesForEachResult) {
  EXPECT_EQ(CreateDirFailedMessage("/root/.config"),
            "\r      Failed to create config directory:      \r      /root/.config      \r");
  EXPECT_EQ(WriteFailedMessage("/root/.config/Quillet64.cfg"),
            "\r      Failed to write to config file:      \r      /root/.config/Quillet64.cfg      \r");
  EXPECT_EQ(SaveFailureMessage(SaveResult::Saved, "/x/y.cfg"), "");
  // SaveFailureMessage takes the path of the file and reduces it to the directory itself.
  EXPECT_EQ(SaveFailureMessage(SaveResult::DirectoryFailed, "/x/y.cfg"),
            CreateDirFailedMessage("/x"));
}

TEST(ConfigPath, EnvironmentToPath) {
  // A null xdg stands for an unset variable; an empty one must give the same path. A trailing
  // slash must not lead to a double one.
  struct Case {
    const char* xdg;
    const char* home;
    const char* want;
  } cases[] = {
      {nullptr, "/home/ann", "/home/ann/.config/Quillet64.cfg"},
      {"", "/home/ann", "/home/ann/.config/Quillet64.cfg"},
      {nullptr, "/home/ann/", "/home/ann/.config/Quillet64.cfg"},
      {"/cfg", "/home/ann", "/cfg/Quillet64.cfg"},
      {"/cfg/", "/home/ann", "/cfg/Quillet64.cfg"},
  };
  for (const auto& c : cases) {
    // A null pointer must not be streamed as text, hence the substitute.
    EXPECT_EQ(ConfigPathFor(c.xdg, c.home), c.want) << (c.xdg ? c.xdg : "(unset)") << " " << c.home;
  }
}

TEST(ConfigPath, ReadsTheEnvironment) {
  // The old values are copied because setenv may invalidate what getenv returned. Afterwards
  // oldXdgPtr serves only to tell an unset variable from an empty one.
  std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* oldXdgPtr = std::getenv("XDG_CONFIG_HOME");
  std::string oldXdg = oldXdgPtr ? oldXdgPtr : "";
  setenv("HOME", "/home/bob", 1);
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(ConfigPath(), "/home/bob/.config/Quillet64.cfg");
  setenv("XDG_CONFIG_HOME", "/etc/xdg-bob", 1);
  EXPECT_EQ(ConfigPath(), "/etc/xdg-bob/Quillet64.cfg");
  setenv("HOME", oldHome.c_str(), 1);
  if (oldXdgPtr) setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

// Doubled separators before the file name are dropped together, but the root keeps its slash, and
// a bare file name has an empty directory.
TEST(ConfigDirOf, DirectoryWithoutTrailingSeparator) {
  EXPECT_EQ(ConfigDirOf("/home/ann/.config/Quillet64.cfg"), "/home/ann/.config");
  EXPECT_EQ(ConfigDirOf("/cfg//Quillet64.cfg"), "/cfg");
  EXPECT_EQ(ConfigDirOf("/Quillet64.cfg"), "/");
  EXPECT_EQ(ConfigDirOf("Quillet64.cfg"), "");
}

TEST(SettingsValue, ForegroundOfEachChoice) {
  Settings s;
  for (int c = 1; c <= 7; ++c) {
    s.ColourChoice = c;
    EXPECT_EQ(s.Foreground(), c);
  }
  // Choice 8 is white with the swap, so it draws with colour 7.
  s.ColourChoice = 8;
  EXPECT_EQ(s.Foreground(), 7);
}

}  // namespace
}  // namespace quillet
