// Shared pieces of the terminal tests: a recording reply sink, the test font, and
// helpers that feed bytes and read the screen back as text.
#pragma once
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DeviceReplies.h"
#include "Palette.h"
#include "Terminal.h"

namespace quillet::testing {

class RecordingReplies : public DeviceReplies {
 public:
  void Reply(std::string_view bytes) override { replies.emplace_back(bytes); }
  std::vector<std::string> replies;
};

struct TestCell {
  QFont font;
  int width = 0, height = 0;
};

// The application's screen font: "#" gives the cell.
inline TestCell TestFont() {
  TestCell c;
  c.font = QFont(QStringLiteral("DejaVu Sans Mono"));
  c.font.setStyleHint(QFont::TypeWriter);
  c.font.setPixelSize(16);
  const QFontMetrics m(c.font);
  c.width = m.horizontalAdvance(QLatin1Char('#'));
  c.height = m.height();
  return c;
}

inline std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

inline void FeedEach(Terminal& t, std::string_view s) {
  for (const char c : s) t.FeedByte(static_cast<std::uint8_t>(c));
}

inline void FeedWhole(Terminal& t, std::string_view s) {
  const std::vector<std::uint8_t> b = Bytes(s);
  t.Receive(b);
}

inline std::string Padded(std::string s) {
  s.resize(80, ' ');
  return s;
}

// Text written straight into cells (setup of a screen), cursor untouched.
inline void Prefill(TextLayer& text, int row, std::string_view s) {
  for (std::size_t i = 0; i < s.size() && i < 80; ++i)
    text.DrawCell(static_cast<int>(i) + 1, row, static_cast<std::uint8_t>(s[i]));
}

// Every row: the expected ones as given (padded to 80), the others blank.
inline std::string ScreenDiff(const TextLayer& text, const std::vector<std::pair<int, std::string>>& rows) {
  std::string diff;
  for (int r = 1; r <= 24; ++r) {
    std::string want(80, ' ');
    for (const auto& [row, s] : rows)
      if (row == r) want = Padded(s);
    const std::string got = text.ScreenLine(r);
    if (got != want) diff += "row " + std::to_string(r) + ": got \"" + got + "\"\n        want \"" + want + "\"\n";
  }
  return diff;
}

inline QRgb Rgb(int paletteIndex) { return ToQRgb(Palette[static_cast<std::size_t>(paletteIndex)]); }

}  // namespace quillet::testing
