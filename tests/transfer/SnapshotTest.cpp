// The select/copy view's text.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "ScreenSnapshot.h"

namespace quillet {
namespace {

std::array<std::string, 24> BlankScreen() {
  std::array<std::string, 24> rows;
  rows.fill(std::string(80, ' '));
  return rows;
}

// Row and col count from 1. The row keeps its 80 columns only while col - 1 + s.size() is at most
// 80; a longer s makes the string grow.
void Put(std::array<std::string, 24>& rows, int row, int col, const std::string& s) {
  rows[row - 1].replace(col - 1, s.size(), s);
}

TEST(Snapshot, BlankScreenIsTwentyFourEmptyLines) {
  EXPECT_EQ(SnapshotText(BlankScreen()), std::string(23, '\n'));
}

TEST(Snapshot, TrailingBlanksGoAndNoBreakAfterTheLastRow) {
  auto rows = BlankScreen();
  Put(rows, 1, 1, "READY");
  Put(rows, 2, 3, "a  b");
  Put(rows, 4, 80, "z");
  Put(rows, 24, 1, "> ?");
  // Row 5 stays blank: an empty fifth line.
  std::string expected = "READY\n  a  b\n\n" + std::string(79, ' ') + "z\n" + std::string(19, '\n') + "> ?";
  // Row 4 keeps its 79 leading blanks, since only the blanks after the last character go. The
  // blank rows 5 to 23 give the 19 breaks.
  EXPECT_EQ(SnapshotText(rows), expected);
}

TEST(Snapshot, LastRowKeepsItsLastCharacter) {
  auto rows = BlankScreen();
  rows[23] = std::string(80, 'X');
  const std::string text = SnapshotText(rows);
  EXPECT_EQ(text, std::string(23, '\n') + std::string(80, 'X'));
}

TEST(Snapshot, RowCallbackAsksForRowsOneToTwentyFour) {
  // The array is static because the returned view must stay valid after the lambda ends. The index
  // needs row from 1 to 24; 0 or 25 would fall outside the array.
  const std::string text = SnapshotText([](int row) -> std::string_view {
    static const std::string digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12",
                                         "13", "14", "15", "16", "17", "18", "19", "20", "21", "22", "23", "24"};
    return digits[row - 1];
  });
  EXPECT_EQ(text.substr(0, 4), "1\n2\n");
  EXPECT_EQ(text.substr(text.size() - 5), "23\n24");
}

}  // namespace
}  // namespace quillet
