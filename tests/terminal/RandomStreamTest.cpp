// A few megabytes of random bytes (fixed seed) through the whole receive path:
// the cursor never leaves 1..81 x 1..24, the region stays ordered, ScreenText
// holds only printable bytes, and the lazily kept picture equals a fresh one.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "TermTestSupport.h"
#include "Terminal.h"

namespace quillet {
namespace {

// Random bytes, with a fair share of sequence and command shapes so that the
// interpreters get past their first byte.
std::string RandomStream(std::size_t size, std::uint32_t seed) {
  std::mt19937 rng(seed);
  auto below = [&](std::uint32_t n) { return rng() % n; };
  const char finals[] = "ABCDHfJKLMP@Xmnrhl78DEMcz";
  const char* words[] = {"LINE", "PLOT", "FILL", "CLEAR", "INK", "MOVETO", "DRAWTO", "SCROLL", "ARC", "?", "L", "P"};
  std::string s;
  s.reserve(size + 300);
  while (s.size() < size) {
    switch (below(6)) {
      case 0:
      case 1:
        for (std::uint32_t n = below(64); n > 0; --n) s += static_cast<char>(below(256));
        break;
      case 2: {
        s += "\x1b[";
        for (std::uint32_t n = below(6); n > 0; --n) {
          const std::uint32_t k = below(10);
          if (k < 6) {
            s += std::to_string(k < 4 ? below(30) : rng());
          } else {
            s += k < 9 ? ';' : '?';
          }
        }
        s += finals[below(sizeof finals - 1)];
        break;
      }
      case 3:
        s += '\x1b';
        s += finals[below(sizeof finals - 1)];
        break;
      case 4: {
        s += '\x10';
        s += words[below(std::size(words))];
        for (std::uint32_t n = below(7); n > 0; --n) s += " " + std::to_string(static_cast<int>(below(900)) - 100);
        s += below(8) ? "\r\n" : "\n";
        break;
      }
      default:
        for (std::uint32_t n = below(100); n > 0; --n) s += static_cast<char>(0x20 + below(0x5F));
        s += "\r\n";
        break;
    }
  }
  return s;
}

void ExpectPrintableScreen(const TextLayer& text) {
  for (int r = 1; r <= 24; ++r)
    for (const char c : text.ScreenRow(r)) ASSERT_TRUE(c >= 0x20 && c <= 0x7E) << "row " << r;
}

TEST(RandomStream, InvariantsHold) {
  const testing::TestCell cell = testing::TestFont();
  Terminal term(nullptr);
  term.SetCell(cell.font, cell.width, cell.height);
  const std::string stream = RandomStream(3u << 20, 20240607);
  for (std::size_t i = 0; i < stream.size(); ++i) {
    term.FeedByte(static_cast<std::uint8_t>(stream[i]));
    const TextLayer& t = term.Text;
    ASSERT_TRUE(t.CursorCol >= 1 && t.CursorCol <= 81 && t.CursorRow >= 1 && t.CursorRow <= 24)
        << "at byte " << i << ": " << t.CursorCol << "," << t.CursorRow;
    if (i % 4096 == 0) {
      ASSERT_TRUE(t.ScrollTop >= 1 && t.ScrollTop < t.ScrollBottom && t.ScrollBottom <= 24);
      ExpectPrintableScreen(t);
    }
    if (i % 12000 == 0) term.Text.Picture();
  }
  ExpectPrintableScreen(term.Text);
  const QImage lazy = term.Text.Picture().copy();
  term.Text.SetFont(cell.font, cell.width, cell.height);
  EXPECT_TRUE(lazy == term.Text.Picture());
}

// The same stream fed in random batches through Receive gives the same screen.
TEST(RandomStream, BatchesEqualSingleBytes) {
  const std::string stream = RandomStream(1u << 20, 77);
  Terminal batched(nullptr), single(nullptr);
  std::mt19937 rng(5);
  for (std::size_t at = 0; at < stream.size();) {
    const std::size_t n = std::min<std::size_t>(stream.size() - at, rng() % 700);
    batched.Receive(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(stream.data()) + at, n));
    at += n;
  }
  for (const char c : stream)
    if (c != '\x05') single.FeedByte(static_cast<std::uint8_t>(c));
  for (int r = 1; r <= 24; ++r) ASSERT_EQ(batched.Text.ScreenLine(r), single.Text.ScreenLine(r));
  for (int r = 1; r <= 24; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(batched.Text.PaintAt(r, c), single.Text.PaintAt(r, c));
  EXPECT_EQ(batched.Text.CursorCol, single.Text.CursorCol);
  EXPECT_EQ(batched.Text.CursorRow, single.Text.CursorRow);
}

}  // namespace
}  // namespace quillet
