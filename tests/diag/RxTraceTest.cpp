/*
 * Checks the two-line trace of a received chunk: a header with time of day and byte count, the
 * bytes made visible, and an empty line. FormatRxTrace gets the time as arguments and can be
 * compared exactly; RxTrace takes it from the clock and prints, so its output is captured and the
 * time read back from it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CaptureStdout.h"
#include "RxTrace.h"

namespace quillet {
namespace {

// The buffer is sized by RxTraceCapacity, so a call also checks that this capacity is enough for
// the chunk.
std::string Format(const std::vector<std::uint8_t>& chunk, int h, int m, int s, int ms) {
  std::vector<char> buf(RxTraceCapacity(chunk.size()));
  std::size_t n = FormatRxTrace(chunk, h, m, s, ms, buf.data(), buf.size());
  EXPECT_LE(n, buf.size());
  return std::string(buf.data(), n);
}

struct TraceCase {
  const char* name;
  std::vector<std::uint8_t> chunk;
  int h, m, s, ms;
  std::string expected;
};

TEST(FormatRxTrace, HeaderBytesAndEmptyLine) {
  // Seven controls have names and the rest are hex. Three blanks precede the count whatever its
  // width, and '<' is not escaped.
  const std::vector<TraceCase> cases = {
      {"OK CR LF", {'O', 'K', 13, 10}, 14, 3, 7, 45,
       "14h 03m 07s 045ms   4 bytes\nOK<CR><LF>\n\n"},
      {"single BEL keeps the plural", {7}, 0, 0, 0, 0, "00h 00m 00s 000ms   1 bytes\n<BEL>\n\n"},
      {"named controls", {7, 8, 9, 10, 13, 27, 127}, 23, 59, 59, 999,
       "23h 59m 59s 999ms   7 bytes\n<BEL><BS><TAB><LF><CR><ESC><DEL>\n\n"},
      {"other controls and high bytes as hex", {0, 12, 26, 28, 0x80, 0xFF}, 9, 8, 7, 6,
       "09h 08m 07s 006ms   6 bytes\n<00><0C><1A><1C><80><FF>\n\n"},
      {"printable edges and the blank", {32, 'a', 126, '%', '<'}, 1, 2, 3, 4,
       "01h 02m 03s 004ms   5 bytes\n a~%<\n\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.chunk, c.h, c.m, c.s, c.ms), c.expected) << c.name;
}

TEST(FormatRxTrace, FullChunkOfWidestTokensFits) {
  // Named tokens of five characters are the longest in these tables, so this needs 1250 characters
  // for the bytes alone.
  std::vector<std::uint8_t> chunk(250, 27);
  std::string text = Format(chunk, 12, 0, 0, 0);
  std::string bytes;
  for (int i = 0; i < 250; ++i) bytes += "<ESC>";
  EXPECT_EQ(text, "12h 00m 00s 000ms   250 bytes\n" + bytes + "\n\n");
}

TEST(FormatRxTrace, ShortBufferGetsPrefixAndFullLength) {
  std::vector<std::uint8_t> chunk = {'O', 'K'};
  char buf[10];
  std::size_t n = FormatRxTrace(chunk, 14, 3, 7, 45, buf, sizeof buf);
  // The header line takes 28 characters, "OK" 2 and the newlines 2, so 32 is returned although
  // only 10 are stored.
  EXPECT_EQ(n, std::string("14h 03m 07s 045ms   2 bytes\nOK\n\n").size());
  EXPECT_EQ(std::string(buf, sizeof buf), "14h 03m 07");
}

TEST(RxTrace, WritesTheTraceWithTheLocalTimeToStandardOutput) {
  std::vector<std::uint8_t> chunk = {'O', 'K', 13, 10};
  std::string out = testing::CaptureStdout([&] { RxTrace(chunk); });
  // "HHh MMm SSs mmmms   4 bytes": only the time of day is unknown in advance.
  ASSERT_EQ(out.size(), std::string("00h 00m 00s 000ms   4 bytes\nOK<CR><LF>\n\n").size()) << out;
  int h = -1, m = -1, s = -1, ms = -1;
  // Parsing the printed time and formatting the same chunk with it allows an exact comparison
  // without controlling the clock.
  ASSERT_EQ(std::sscanf(out.c_str(), "%2dh %2dm %2ds %3dms", &h, &m, &s, &ms), 4) << out;
  EXPECT_EQ(out, Format(chunk, h, m, s, ms));
  // Second 60 is accepted because the C library's time structure allows a leap second.
  EXPECT_TRUE(h >= 0 && h <= 23 && m >= 0 && m <= 59 && s >= 0 && s <= 60 && ms >= 0 && ms <= 999)
      << out;
}

TEST(RxTrace, EveryByteValueLeavesOnlyPrintableCharactersAndLineEnds) {
  std::vector<std::uint8_t> chunk;
  for (int i = 0; i < 250; ++i) chunk.push_back(static_cast<std::uint8_t>(i));
  std::string out = testing::CaptureStdout([&] { RxTrace(chunk); });
  ASSERT_GE(out.size(), 6u);
  EXPECT_NE(out.find("   250 bytes\n<00><01>"), std::string::npos);
  // The chunk ends with value 249, which is F9 in hex.
  EXPECT_EQ(out.substr(out.size() - 6), "<F9>\n\n");
  std::size_t lineEnds = 0;
  for (char ch : out) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\n') ++lineEnds;
    else EXPECT_TRUE(c >= 32 && c <= 126) << int(c);
  }
  EXPECT_EQ(lineEnds, 3u);  // header, byte line, empty line
}

}  // namespace
}  // namespace quillet
