/*
 * Checks how a sixteen-colour palette is read from a text file, what takes its place when reading
 * fails, and where the file is looked for. The table test writes each case to the same temporary
 * file and reads it twice, with and without the black and white swap. Expected palettes start from
 * the same sixteen colours as the file text, so a case states only what it changes. A failed read
 * must return false and leave the complete built-in palette, never a partly read one.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Settings.h"
#include "TempDir.h"

namespace quillet {
namespace {

using testing::TempDir;
using testing::WriteFile;

// Sixteen distinct colours and their lines as "0x%.6X".
PaletteTable Colours() {
  PaletteTable p{};
  // Entry 1 is 0x0B0C0D and entry 15 is 0x191A1B. No byte carries into the next and no two entries
  // are equal, so a line stored in the wrong place shows up.
  for (int i = 0; i < 16; ++i) p[i] = static_cast<Colour>(0x0A0B0C + 0x010101 * i);
  return p;
}

std::vector<std::string> ColourLines() {
  std::vector<std::string> lines;
  for (Colour c : Colours()) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%.6X", c);
    lines.push_back(hex);
  }
  return lines;
}

std::string Join(const std::vector<std::string>& lines, const std::string& end = "\n") {
  std::string text;
  for (const auto& l : lines) text += l + end;
  return text;
}

// Only entries 0 and 15 change, each to its 24-bit complement: 0x0A0B0C becomes 0xF5F4F3.
PaletteTable Swapped(PaletteTable p) {
  p[0] = 0xFFFFFF - p[0];
  p[15] = 0xFFFFFF - p[15];
  return p;
}

struct PaletteCase {
  const char* name;
  std::string text;
  bool ok;
  PaletteTable want;  // for swapBlackWhite off
};

// A value may be written as 0x, $ or decimal, with red in the low byte, so 255 equals 0x0000FF. A
// blank or backspace ends it, but a tab makes it invalid. One empty line before an entry is
// skipped, while two in a row fail the whole file.
TEST(ReadPaletteFile, Files) {
  auto with = [](std::function<void(std::vector<std::string>&)> edit) {
    std::vector<std::string> lines = ColourLines();
    edit(lines);
    return Join(lines);
  };
  auto colours = [](std::function<void(PaletteTable&)> edit) {
    PaletteTable p = Colours();
    edit(p);
    return p;
  };
  const std::vector<PaletteCase> cases = {
      {"sixteen lines", Join(ColourLines()), true, Colours()},
      {"CR LF line ends", Join(ColourLines(), "\r\n"), true, Colours()},
      {"lines after the sixteenth are ignored", Join(ColourLines()) + "rubbish\n0xZZ\n", true, Colours()},
      {"pure red two ways", with([](auto& l) { l[1] = "0x0000FF"; l[9] = "255 red"; }), true,
       colours([](auto& p) { p[1] = 0x0000FF; p[9] = 0x0000FF; })},
      {"comment after a blank", with([](auto& l) { l[3] = "0x808080 grey, as a note"; }), true,
       colours([](auto& p) { p[3] = 0x808080; })},
      {"comment after a backspace", with([](auto& l) { l[4] = "$00FF00\bgreen"; }), true,
       colours([](auto& p) { p[4] = 0x00FF00; })},
      {"one empty line before an entry is skipped",
       with([](auto& l) { l.insert(l.begin() + 5, ""); }), true, Colours()},
      {"CR LF empty line before an entry is skipped",
       [] {
         // Built by hand because the helper above joins with LF only. The inserted line holds just
         // CR LF and must still count as empty.
         std::vector<std::string> l = ColourLines();
         l.insert(l.begin() + 8, "");
         return Join(l, "\r\n");
       }(),
       true, Colours()},
      {"values keep only 24 bits", with([](auto& l) { l[0] = "0x7F00FF00"; }), true,
       colours([](auto& p) { p[0] = 0x00FF00; })},
      {"two empty lines", with([](auto& l) { l.insert(l.begin() + 5, 2, ""); }), false, DefaultPalette},
      {"fifteen lines", with([](auto& l) { l.pop_back(); }), false, DefaultPalette},
      {"empty file", "", false, DefaultPalette},
      {"not a number", with([](auto& l) { l[7] = "white"; }), false, DefaultPalette},
      {"tab does not start a comment", with([](auto& l) { l[2] = "0x112233\tnote"; }), false, DefaultPalette},
      {"leading blank leaves nothing to read", with([](auto& l) { l[2] = " 0x112233"; }), false, DefaultPalette},
      {"blank-only line is not empty", with([](auto& l) { l.insert(l.begin() + 2, "   "); }), false,
       DefaultPalette},
  };

  TempDir dir;
  const std::string path = dir / "quillet.pal";
  for (const auto& c : cases) {
    WriteFile(path, c.text);
    for (bool swap : {false, true}) {
      PaletteTable p;
      // The filler is none of the test colours, so an entry that the reader leaves unset does not
      // go unnoticed.
      p.fill(0x777777);
      EXPECT_EQ(ReadPaletteFile(path, p, swap), c.ok) << c.name << " swap " << swap;
      // The swap applies to the fallback as well, so a failed read with swap on expects the
      // built-in palette with its two ends complemented.
      PaletteTable want = swap ? Swapped(c.want) : c.want;
      EXPECT_EQ(p, want) << c.name << " swap " << swap;
    }
  }
}

TEST(ReadPaletteFile, MissingFileGivesTheBuiltInPalette) {
  TempDir dir;
  // Starts with other colours to prove that a missing file overwrites what the caller had.
  PaletteTable p = Colours();
  EXPECT_FALSE(ReadPaletteFile(dir / "none.pal", p, true));
  EXPECT_EQ(p, Swapped(DefaultPalette));
}

TEST(ReadPaletteFile, ErrorText) {
  EXPECT_STREQ(kPaletteErrorMessage, "\r      Error reading .PAL file, using default VT palette      \r");
}

TEST(ApplyDefaultPalette, SwapComplementsBlackAndWhite) {
  PaletteTable p = Colours();
  ApplyDefaultPalette(p, false);
  EXPECT_EQ(p, DefaultPalette);
  // The second call starts again from the built-in colours and does not depend on what the first
  // one left in the table.
  ApplyDefaultPalette(p, true);
  EXPECT_EQ(p[0], 0xFFFFFFu);
  EXPECT_EQ(p[15], 0x000000u);
  for (int i = 1; i < 15; ++i) EXPECT_EQ(p[i], DefaultPalette[i]) << i;
}

TEST(PaletteFilePath, BesideTheExecutableWithThePalExtension) {
  EXPECT_EQ(PaletteFilePath("/usr/bin/quillet"), "/usr/bin/quillet.pal");
  EXPECT_EQ(PaletteFilePath("/opt/q/quillet.bin"), "/opt/q/quillet.pal");
  // Only a dot in the file name counts as the start of an extension; the one in the directory q.d
  // is left alone.
  EXPECT_EQ(PaletteFilePath("/opt/q.d/quillet"), "/opt/q.d/quillet.pal");
  // A relative program path is resolved against the current directory, so the result is absolute.
  EXPECT_EQ(PaletteFilePath("build/quillet"),
            (std::filesystem::current_path() / "build/quillet.pal").string());
}

}  // namespace
}  // namespace quillet
