/*
 * Compares the status line's formatting functions with literal strings, without a window, mostly
 * at the values where a field would overflow or change form.
 */
#include <gtest/gtest.h>

#include "StatusText.h"

namespace quillet {
namespace {

TEST(StatusText, AgeTextBoundaries) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "00.0s"},      {1234, "01.2s"},   {59999, "59.9s"},   {60000, "01:00"},
      {61000, "01:01"},  {3599999, "59:59"}, {3600000, " >1h "}, {99999999, " >1h "},
      {-5, "00.0s"},     {100, "00.1s"},    {9999, "09.9s"},    {600000, "10:00"},
  };
  // Ages are cut, not rounded: 59999 ms stays 59.9s. A negative age reads as zero.
  for (const auto& [ms, text] : cases) EXPECT_EQ(AgeText(ms), text) << ms;
}

TEST(StatusText, CursorFieldUsageAndPasteLeft) {
  // The character code shows its low byte, 0x1E0 as E0; key codes 0xFF and 0x1FF show as \n, while
  // 0x0A stays 0A.
  EXPECT_EQ(CursorStatusText(0x41, 3, 81, 0x0A), "41 row=03 col=81 key=0A");
  EXPECT_EQ(CursorStatusText(0xFF, 24, 1, 0xFF), "FF row=24 col=01 key=\\n");
  EXPECT_EQ(CursorStatusText(0x0A, 1, 100, 0x1FF), "0A row=01 col=100 key=\\n");
  EXPECT_EQ(CursorStatusText(0x1E0, 9, 10, 0xFE), "E0 row=09 col=10 key=FE");
  EXPECT_EQ(UsageText(7), "07%");
  EXPECT_EQ(UsageText(150), "99%");
  EXPECT_EQ(PasteLeftText(false, 12), "000000");
  EXPECT_EQ(PasteLeftText(true, 123), "[000123]");
  EXPECT_EQ(PasteLeftText(true, 5000000), "[999999]");
  EXPECT_EQ(ModemLinesText(0x002 | 0x100), "DTR rts cts DSR");
  // A network port knows the lines it was told about.
  EXPECT_EQ(ModemLinesText(0x002 | 0x020, 0x002 | 0x004 | 0x020), "DTR rts CTS ---");
  // The second mask says which lines are known: known but off is lower case, unknown is dashes.
  EXPECT_EQ(ModemLinesText(0, 0x020 | 0x100), "--- --- cts dsr");
}

}  // namespace
}  // namespace quillet
