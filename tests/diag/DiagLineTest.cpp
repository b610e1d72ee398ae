/*
 * Checks that a diagnostic line is the prefix unchanged, then the bytes made visible, then one
 * newline. Each table row goes through WriteDiagLine, with standard output captured, and through
 * FormatDiagLine, which fills a caller's buffer, so both must give the same text. Further tests
 * cover the 256 byte values, a line of about 4000 characters and a buffer that is too small.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaptureStdout.h"
#include "Diag.h"

namespace quillet {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

struct DiagCase {
  const char* name;
  std::string_view prefix;
  std::vector<std::uint8_t> bytes;
  std::string expected;
};

TEST(WriteDiagLine, WritesPrefixAndVisibleBytesAsOneLine) {
  // Byte 27 becomes <ESC>; other bytes outside 32 to 126 become two upper-case hex digits in angle
  // brackets, so 31, 32, 126, 127 give "<1F> ~<7F>".
  const std::vector<DiagCase> cases = {
      {"escape sequence", "PASS: <ESC>", Bytes("[2J"), "PASS: <ESC>[2J\n"},
      {"rejected sequence", "FAIL: <ESC>", Bytes("[2z"), "FAIL: <ESC>[2z\n"},
      {"graphics command", "PASS: <DLE>", Bytes("LINE 0,0,9,9"), "PASS: <DLE>LINE 0,0,9,9\n"},
      {"nothing after the prefix", "FAIL: <DLE>", {}, "FAIL: <DLE>\n"},
      {"escape inside", "FAIL: <ESC>", {'[', 27, 'c'}, "FAIL: <ESC>[<ESC>c\n"},
      {"controls as hex", "X", {0, 7, 9, 10, 13, 31}, "X<00><07><09><0A><0D><1F>\n"},
      {"edges of the printable range", "", {31, 32, 126, 127}, "<1F> ~<7F>\n"},
      {"high bytes", "", {0x80, 0x9B, 0xFF}, "<80><9B><FF>\n"},
      {"percent signs are data, not a format", "%s", Bytes("%n%d"), "%s%n%d\n"},
  };
  for (const auto& c : cases) {
    std::string out = testing::CaptureStdout([&] { WriteDiagLine(c.prefix, c.bytes); });
    EXPECT_EQ(out, c.expected) << c.name;
    char buf[256];
    std::size_t n = FormatDiagLine(c.prefix, c.bytes, buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n), c.expected) << c.name;
  }
}

TEST(WriteDiagLine, EveryByteValueLeavesOnlyPrintableCharacters) {
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  std::string out = testing::CaptureStdout([&] { WriteDiagLine("ALL: ", all); });
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), '\n');
  // The last character is left out because the closing newline is the one control character
  // allowed.
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    EXPECT_TRUE(c >= 32 && c <= 126) << "byte " << int(c) << " at " << i;
  }
  // Of the neighbours 26, 27 and 28 only 27 has a name.
  EXPECT_NE(out.find("<1A><ESC><1C>"), std::string::npos);
}

TEST(WriteDiagLine, LongLineArrivesWhole) {
  // Longer than the stack buffer: the line is split into several writes but arrives whole.
  std::vector<std::uint8_t> bytes(1000, 0x01);
  std::string expected = "FAIL: <ESC>";
  for (int i = 0; i < 1000; ++i) expected += "<01>";
  expected += "\n";
  EXPECT_EQ(testing::CaptureStdout([&] { WriteDiagLine("FAIL: <ESC>", bytes); }), expected);
}

TEST(FormatDiagLine, ReportsFullLengthWhenTheBufferIsShort) {
  char buf[6] = {'.', '.', '.', '.', '.', '.'};
  std::size_t n = FormatDiagLine("PASS: ", Bytes("AB"), buf, 4);
  // Six prefix characters, two bytes and the newline make 9, though only 4 fit. The dots left in
  // place show that nothing, not even a terminator, went past the limit.
  EXPECT_EQ(n, 9u);
  EXPECT_EQ(std::string(buf, 6), "PASS..");
}

}  // namespace
}  // namespace quillet
