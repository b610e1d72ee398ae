// Text cleaning for paste (SUB kept, no padding) and XModem LOAD (SUB removed, padded).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "PrepareText.h"

namespace quillet {
namespace {

// The eight rules applied one after another, literally, as repeated search and
// delete.  Slow, but obviously right; the one-pass version must agree with it.
std::string PrepareLiterally(std::string t, bool keepSub, bool pad) {
  for (char& c : t) c = static_cast<char>(static_cast<unsigned char>(c) & 0x7F);
  for (std::size_t p; (p = t.find("\r\n")) != std::string::npos;) t.erase(p + 1, 1);
  for (char& c : t) {
    if (c == '\n') c = '\r';
  }
  for (std::size_t i = t.size(); i-- > 0;) {
    const auto b = static_cast<unsigned char>(t[i]);
    if (b < 32 && b != 9 && b != 13 && !(keepSub && b == 26)) t.erase(i, 1);
  }
  for (std::size_t p; (p = t.find(" \r")) != std::string::npos;) t.erase(p, 1);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  if (!t.empty() && t.back() != '\r' && t.back() != '\x1a') t.push_back('\r');
  if (pad) {
    while (t.size() % 128 != 0) t.push_back('\0');
  }
  return t;
}

std::string Prepared(std::string text, bool keepSub, bool pad) {
  PrepareText(text, keepSub, pad);
  return text;
}

struct Case {
  const char* name;
  std::string input;
  std::string forPaste;  // keepSub = true, pad = false
  std::string forLoad;   // keepSub = false, pad = true (before the NULs)
};

std::string Padded(std::string s) {
  if (s.size() % 128 != 0) s.append(128 - s.size() % 128, '\0');
  return s;
}

TEST(PrepareText, TableForBothFlagSets) {
  const std::string sub = "\x1a";
  const Case cases[] = {
      {"empty", "", "", ""},
      {"only blanks", "   ", "", ""},
      {"two lines, trailing blanks, no final line end", "10 PRINT\n20 END   ",
       "10 PRINT\r20 END\r", "10 PRINT\r20 END\r"},
      {"CR LF line ends", "A\r\nB\r\n", "A\rB\r", "A\rB\r"},
      {"lone LF line ends", "A\nB\n", "A\rB\r", "A\rB\r"},
      {"empty line", "A\n\nB", "A\r\rB\r", "A\r\rB\r"},
      {"CR followed by several LFs keeps one CR", "A\r\n\n\nB", "A\rB\r", "A\rB\r"},
      {"LF CR stays two line ends", "A\n\rB", "A\r\rB\r", "A\r\rB\r"},
      {"control byte between CR and LF", "A\r\x01\nB", "A\r\rB\r", "A\r\rB\r"},
      {"blanks before every CR go", "A  \rB \r", "A\rB\r", "A\rB\r"},
      {"blank before a removed control still goes", "A \x02\r", "A\r", "A\r"},
      {"blank before TAB stays", "A \t \r", "A \t\r", "A \t\r"},
      {"TAB at end gets CR", "A\t", "A\t\r", "A\t\r"},
      {"ending in SUB", "A\r" + sub, "A\r" + sub, "A\r"},
      {"SUB then blanks", "A" + sub + "  ", "A" + sub, "A\r"},
      {"SUB inside", "A" + sub + "B", "A" + sub + "B\r", "AB\r"},
      {"NUL and BEL removed, DEL kept", std::string("A\0\x07\x7f", 4), "A\x7f\r", "A\x7f\r"},
      {"two-byte character loses its top bits", "\xc3\xa9", "C)\r", "C)\r"},
      {"top bit falling below 32 is removed", "A\x81\x89", "A\t\r", "A\t\r"},
      {"masked CR LF pair", "A\x8d\x8a" "B", "A\rB\r", "A\rB\r"},
      {"single letter", "A", "A\r", "A\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Prepared(c.input, true, false), c.forPaste);
    EXPECT_EQ(Prepared(c.input, false, true), Padded(c.forLoad));
    EXPECT_EQ(Prepared(c.input, true, false), PrepareLiterally(c.input, true, false));
    EXPECT_EQ(Prepared(c.input, false, true), PrepareLiterally(c.input, false, true));
  }
}

TEST(PrepareText, PaddingToWholeBlocks) {
  // 300 bytes before the NULs grow to 384; 128 stay 128; empty stays empty.
  EXPECT_EQ(Prepared(std::string(299, 'x'), false, true).size(), 384u);
  EXPECT_EQ(Prepared(std::string(127, 'x'), false, true).size(), 128u);
  EXPECT_EQ(Prepared(std::string(128, 'x'), false, true).size(), 256u);
  EXPECT_TRUE(Prepared("\x01\x02  ", false, true).empty());
}

TEST(PrepareText, AgreesWithTheLiteralRulesOnRandomText) {
  // Short texts over an alphabet rich in the bytes the rules care about.
  const char alphabet[] = {'a', ' ', ' ', '\r', '\n', '\t', '\x1a', '\0', '\x01',
                           '\x8d', '\x8a', '\xa0', '\x7f', '\xff'};
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> pick(0, sizeof alphabet - 1);
  std::uniform_int_distribution<int> length(0, 40);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int i = length(rng); i > 0; --i) text.push_back(alphabet[pick(rng)]);
    for (const bool keepSub : {false, true}) {
      for (const bool pad : {false, true}) {
        ASSERT_EQ(Prepared(text, keepSub, pad), PrepareLiterally(text, keepSub, pad))
            << "round " << round << " keepSub " << keepSub << " pad " << pad;
      }
    }
  }
}

TEST(PrepareText, FourMegabytePasteFinishes) {
  // A pasted file of several megabytes with CR LF ends and trailing blanks on every
  // line: the literal repeated search-and-delete would take hours here.
  std::string text;
  std::string expected;
  while (text.size() < 4u * 1024 * 1024) {
    text += "10 PRINT \"HELLO\"   \r\n";
    expected += "10 PRINT \"HELLO\"\r";
  }
  PrepareText(text, true, false);
  EXPECT_EQ(text, expected);
}

}  // namespace
}  // namespace quillet
