#include "Settings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>

namespace quillet {
namespace {

QString ToQt(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlankOrControl(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlankOrControl(s.back())) s.remove_suffix(1);
  return s;
}

// A whole decimal number with an optional sign, within 32 bits.
std::optional<std::int64_t> ParseDecimal(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    if (v > std::int64_t{1} << 31) return std::nullopt;
  }
  v = negative ? -v : v;
  if (v > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return v;
}

std::optional<std::int64_t> ParseHex(std::string_view s) {
  if (s.empty() || s.size() > 8) return std::nullopt;
  std::int64_t v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    v = v * 16 + d;
  }
  return v;
}

// A colour line: decimal, or hexadecimal after "0x" or "$".  Only 24 bits are colour.
std::optional<Colour> ParseColour(std::string_view s) {
  std::optional<std::int64_t> v;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) v = ParseHex(s.substr(2));
  else if (!s.empty() && s[0] == '$') v = ParseHex(s.substr(1));
  else v = ParseDecimal(s);
  if (!v) return std::nullopt;
  return static_cast<Colour>(static_cast<std::uint64_t>(*v) & 0xFFFFFF);
}

// Line-by-line reading of a text file held in memory, with the settings file's rules.
class TextReader {
 public:
  explicit TextReader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }

  // The next line without its LF or CR LF; "" once the text is used up.
  std::string_view ReadLine() {
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view line = text_.substr(pos_, end - pos_);
    pos_ = end < text_.size() ? end + 1 : text_.size();
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

  // An integer field: blanks and line ends before the number are skipped, the token runs
  // to the next character of code 32 or less, and the rest of its line is dropped.  The
  // end of the text yields 0; a token that is not a decimal number is an error.
  std::optional<int> ReadInteger() {
    while (!AtEnd() && IsBlankOrControl(text_[pos_])) ++pos_;
    if (AtEnd()) return 0;
    std::size_t start = pos_;
    while (!AtEnd() && !IsBlankOrControl(text_[pos_])) ++pos_;
    std::string_view token = text_.substr(start, pos_ - start);
    ReadLine();
    std::optional<std::int64_t> v = ParseDecimal(token);
    if (!v) return std::nullopt;
    return static_cast<int>(*v);
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

std::optional<std::string> ReadWholeFile(const std::string& path) {
  QFile file(ToQt(path));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return data.toStdString();
}

// Lines 2 to 25; stops at the first fault, leaving what was read before it in s.
bool ReadSettingsBody(TextReader& in, Settings& s) {
  s.Port = std::string(Trim(in.ReadLine()));
  std::optional<int> v = in.ReadInteger();
  if (!v) return false;
  s.Baud = *v;
  s.Frame = std::string(Trim(in.ReadLine()).substr(0, 5));
  s.FontName = std::string(Trim(in.ReadLine()));
  if (!(v = in.ReadInteger())) return false;
  s.FontSize = *v;

  // Font colour: 1..8, anything else is white.
  if (!(v = in.ReadInteger())) return false;
  s.ColourChoice = *v >= 1 && *v <= 8 ? *v : 7;
  s.SwapBlackWhite = s.ColourChoice == 8;

  if (!(v = in.ReadInteger())) return false;
  s.DimMode = *v >= 0 && *v <= 2 ? *v : 0;

  if (!(v = in.ReadInteger())) return false;
  s.BellVolume = *v < 0 ? 0 : (*v > 100 ? 100 : *v);

  for (Colour& c : s.Palette) {
    std::optional<Colour> colour = ParseColour(Trim(in.ReadLine()));
    if (!colour) return false;
    c = *colour;
  }
  if (s.SwapBlackWhite) ComplementBlackWhite(s.Palette);
  return true;
}

// One palette file entry: one empty line may come first; a blank, and then a
// backspace, start a comment.
std::optional<Colour> ReadPaletteEntry(TextReader& in) {
  if (in.AtEnd()) return std::nullopt;
  std::string_view line = in.ReadLine();
  if (line.empty()) {
    if (in.AtEnd()) return std::nullopt;
    line = in.ReadLine();
  }
  line = line.substr(0, line.find(' '));
  line = line.substr(0, line.find('\b'));
  return ParseColour(line);
}

std::string Framed(std::string_view first, const std::string& second) {
  return "\r      " + std::string(first) + "      \r      " + second + "      \r";
}

}  // namespace

std::string ConfigPathFor(const char* xdgConfigHome, const char* home) {
  std::string dir;
  if (xdgConfigHome && *xdgConfigHome) {
    dir = xdgConfigHome;
    if (dir.back() != '/') dir += '/';
  } else {
    dir = home ? home : "";
    while (!dir.empty() && dir.back() == '/') dir.pop_back();  // HOME may or may not end in '/'
    dir += "/.config/";
  }
  return dir + kAppTitle + ".cfg";
}

std::string ConfigPath() { return ConfigPathFor(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")); }

bool LoadSettings(const std::string& path, Settings& s) {
  QFileInfo info(ToQt(path));
  if (!info.exists() || info.isDir()) return false;
  std::optional<std::string> text = ReadWholeFile(path);
  if (!text) return false;
  TextReader in(*text);
  if (in.ReadLine() != "v5") return false;
  if (ReadSettingsBody(in, s)) return true;
  ApplyDefaultPalette(s.Palette, s.SwapBlackWhite);  // a partly read palette is never used
  return false;
}

std::string FormatSettings(const Settings& s) {
  std::string out = "v5\n";
  auto line = [&out](const std::string& text) { out += text + "\n"; };
  line(s.Port);
  line(std::to_string(s.Baud));
  line(s.Frame.substr(0, 5));
  line(s.FontName);
  line(std::to_string(s.FontSize));
  line(std::to_string(s.SwapBlackWhite ? 8 : s.Foreground()));
  line(std::to_string(s.DimMode));
  line(std::to_string(s.BellVolume));
  PaletteTable plain = s.Palette;
  if (s.SwapBlackWhite) ComplementBlackWhite(plain);
  for (Colour c : plain) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%.6X", static_cast<unsigned>(c & 0xFFFFFF));
    line(hex);
  }
  return out;
}

std::string ConfigDirOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  std::string dir = path.substr(0, slash);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir.empty() ? "/" : dir;
}

SaveResult SaveSettings(const std::string& path, const Settings& s) {
  const std::string dir = ConfigDirOf(path);
  if (!dir.empty() && !QDir().mkpath(ToQt(dir))) return SaveResult::DirectoryFailed;

  // QSaveFile writes a temporary file beside the target and renames it over the old
  // one only when everything was written, so a failed save leaves the old file whole.
  // Unbuffered, so that a short write shows here: QSaveFile's own buffer flush at
  // commit() does not notice one and would rename a cut-off file into place.
  QSaveFile file(ToQt(path));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return SaveResult::WriteFailed;
  const std::string text = FormatSettings(s);
  if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
    file.cancelWriting();
    return SaveResult::WriteFailed;
  }
  return file.commit() ? SaveResult::Saved : SaveResult::WriteFailed;
}

std::string CreateDirFailedMessage(const std::string& dir) {
  return Framed("Failed to create config directory:", dir);
}

std::string WriteFailedMessage(const std::string& path) {
  return Framed("Failed to write to config file:", path);
}

std::string SaveFailureMessage(SaveResult result, const std::string& path) {
  switch (result) {
    case SaveResult::DirectoryFailed: return CreateDirFailedMessage(ConfigDirOf(path));
    case SaveResult::WriteFailed: return WriteFailedMessage(path);
    case SaveResult::Saved: break;
  }
  return "";
}

std::string PaletteFilePath(const std::string& exePath) {
  std::filesystem::path p = std::filesystem::absolute(exePath);
  p.replace_extension(".pal");
  return p.string();
}

bool ReadPaletteFile(const std::string& path, PaletteTable& out, bool swapBlackWhite) {
  std::optional<std::string> text = ReadWholeFile(path);
  PaletteTable read{};
  bool ok = text.has_value();
  if (ok) {
    TextReader in(*text);
    for (Colour& c : read) {
      std::optional<Colour> colour = ReadPaletteEntry(in);
      if (!colour) {
        ok = false;
        break;
      }
      c = *colour;
    }
  }
  if (!ok) {
    ApplyDefaultPalette(out, swapBlackWhite);
    return false;
  }
  if (swapBlackWhite) ComplementBlackWhite(read);
  out = read;
  return true;
}

void ApplyDefaultPalette(PaletteTable& palette, bool swapBlackWhite) {
  palette = DefaultPalette;
  if (swapBlackWhite) ComplementBlackWhite(palette);
}

}  // namespace quillet
