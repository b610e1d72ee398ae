// The settings file (25 lines, tag "v5") and the optional palette file beside the
// program.  Widget-free: the main window copies a Settings value to and from its state.
#pragma once
#include <string>

#include "Palette.h"

namespace quillet {

inline constexpr char kAppTitle[] = "Quillet64";

struct Settings {
  std::string Port;              // SerialSettings port, "" = none chosen
  int Baud = 0;                  // SerialSettings baud, 0 = none chosen
  std::string Frame = "8-N-1";   // at most 5 characters
  std::string FontName = "Monospace";
  int FontSize = 12;             // points (16 px at 96 dpi); stored as given
  // Font colour menu item: 1..7 "Red".."WHITE", 8 "swap B/W".  After loading, check
  // MenuItem6A..MenuItem6H by this number and set DefaultForeground and
  // CurrentForeground to Foreground().  For saving, DefaultForeground is enough: the
  // file gets 8 whenever SwapBlackWhite is set.
  int ColourChoice = 7;
  int DimMode = 0;               // 0..2: check MenuItem7A..MenuItem7C
  int BellVolume = 50;           // 0..100
  // The palette as held in memory: entries 0 and 15 complemented while SwapBlackWhite
  // is set.  The file always holds the plain colours.
  PaletteTable Palette = DefaultPalette;
  bool SwapBlackWhite = false;

  int Foreground() const { return ColourChoice > 7 ? 7 : ColourChoice; }
};

// Where the settings live: $XDG_CONFIG_HOME/ or $HOME/.config/, then "Quillet64.cfg".
std::string ConfigPath();
// The same from given values (nullptr or "" for an unset variable).
std::string ConfigPathFor(const char* xdgConfigHome, const char* home);

// Reads the settings file into s.  True only when all 25 lines were read.  A missing
// file or a first line other than "v5" changes nothing.  Any later fault stops the
// reading: the fields read before it keep their new values, and s.Palette is the
// built-in palette (with entries 0 and 15 complemented if SwapBlackWhite was read).
bool LoadSettings(const std::string& path, Settings& s);

enum class SaveResult { Saved, DirectoryFailed, WriteFailed };

// Writes the 25 lines.  The file is replaced atomically: on failure the previous file
// is left as it was.  The directory (and its parents) are created when missing.
SaveResult SaveSettings(const std::string& path, const Settings& s);

// The file text SaveSettings writes.
std::string FormatSettings(const Settings& s);

// The directory part of a settings path, without a trailing separator.
std::string ConfigDirOf(const std::string& path);

// Message box texts for a failed save; "" for SaveResult::Saved.
std::string CreateDirFailedMessage(const std::string& dir);
std::string WriteFailedMessage(const std::string& path);
std::string SaveFailureMessage(SaveResult result, const std::string& path);

// The palette file: the executable's absolute path with the extension ".pal".
std::string PaletteFilePath(const std::string& exePath);

inline constexpr char kPaletteErrorMessage[] =
    "\r      Error reading .PAL file, using default VT palette      \r";

// Reads the 16 colours of a palette file into out (entries 0 and 15 complemented when
// swapBlackWhite).  On any fault out becomes the built-in palette, swapped likewise,
// and the result is false: show kPaletteErrorMessage then.
bool ReadPaletteFile(const std::string& path, PaletteTable& out, bool swapBlackWhite);

// The built-in palette as it must look in memory for the given "swap B/W" state.
void ApplyDefaultPalette(PaletteTable& palette, bool swapBlackWhite);

}  // namespace quillet
