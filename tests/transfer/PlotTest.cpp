// The live plot's line reader and its data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlotData.h"
#include "PlotLine.h"

namespace quillet {
namespace {

// One value a line should yield; an empty name stands for a number that came without one.
struct Expected {
  std::string name;
  double value;
};

TEST(PlotLine, ReadsNumbersNamesSignsAndExponentsAndSkipsJunk) {
  struct Case {
    std::string line;
    std::vector<Expected> values;
  };
  // A name belongs only to the number right behind it: in "T=25C 7" the 25C is no number, and T
  // does not pass on to the 7. Ten numbers in a line yield the first eight.
  const std::vector<Case> cases = {
      {"1,2,3", {{"", 1}, {"", 2}, {"", 3}}},
      {"1 2\t3", {{"", 1}, {"", 2}, {"", 3}}},
      {"  4 ,, 5  ", {{"", 4}, {"", 5}}},
      {"temp:21.5,hum:40", {{"temp", 21.5}, {"hum", 40}}},
      {"a=1 b=-2", {{"a", 1}, {"b", -2}}},
      {"x: 3  y = 4", {{"x", 3}, {"y", 4}}},
      {"-1.5 +2 .25", {{"", -1.5}, {"", 2}, {"", 0.25}}},
      {"1e3 -2.5E-2 3e+1", {{"", 1000}, {"", -0.025}, {"", 30}}},
      {"ADC 512 mV", {{"", 512}}},
      {"T=25C 7", {{"", 7}}},
      {"> READY", {}},
      {"", {}},
      {"inf nan 1x 0x10 --1 +", {}},
      {":5 =6", {}},
      {"1,2,3,4,5,6,7,8,9,10", {{"", 1}, {"", 2}, {"", 3}, {"", 4}, {"", 5}, {"", 6}, {"", 7}, {"", 8}}},
  };
  for (const Case& c : cases) {
    const PlotLine got = ParsePlotLine(c.line);
    // Stops the test on a count mismatch, so that the loop cannot index past the shorter list.
    ASSERT_EQ(got.count, c.values.size()) << c.line;
    for (std::size_t i = 0; i < got.count; ++i) {
      EXPECT_EQ(got.values[i].name, c.values[i].name) << c.line << " #" << i;
      EXPECT_DOUBLE_EQ(got.values[i].value, c.values[i].value) << c.line << " #" << i;
    }
  }
}

// Sets the time before the bytes, as rows are stamped from ReceiveTime, and calls ReadPending
// before the caller looks at any rows.
void Feed(PlotData& data, const std::string& text, Stamp now) {
  data.ReceiveTime = now;
  for (const char c : text) data.Feed(static_cast<std::uint8_t>(c));
  data.ReadPending();
}

TEST(PlotData, CsvHoldsOneRowPerLineReadWithTheNamesAsHeader) {
  PlotData data;
  Feed(data, "sin:0,cos:1\r\n", 1000);
  Feed(data, "booting...\r\n", 1010);  // no number: not a row
  Feed(data, "sin:0.5,cos:0.25,saw:-3\r\n", 1020);
  Feed(data, "cos:2.5e-3\n", 1500);
  // Seconds count from the first row: 1020 - 1000 ms gives 0.02. The line without a number uses up
  // no row number. A series first seen later, or absent from a row, leaves an empty field there.
  EXPECT_EQ(data.Csv(),
            "line,seconds,sin,cos,saw\n"
            "1,0,0,1,\n"
            "2,0.02,0.5,0.25,-3\n"
            "3,0.5,,0.0025,\n");
  double last = 0;
  // The newest row has no sin, so its last value comes from the row before, 0.5.
  ASSERT_TRUE(data.LastValue(0, last));
  EXPECT_EQ(last, 0.5);
  ASSERT_TRUE(data.LastValue(1, last));
  EXPECT_EQ(last, 0.0025);
  // Asking takes the mark away, so the second call finds nothing new.
  EXPECT_TRUE(data.TakeChanged());
  EXPECT_FALSE(data.TakeChanged());
}

TEST(PlotData, KeepsTheLastNRowsAndAtMostEightSeries) {
  PlotData data;
  data.SetCapacity(10);
  for (int i = 1; i <= 25; ++i) data.AddLine(std::to_string(i), i);
  // Of 25 rows the oldest 15 are gone, leaving 16 to 25.
  ASSERT_EQ(data.Rows(), 10u);
  EXPECT_EQ(data.Row(0).values[0], 16);
  EXPECT_EQ(data.Row(9).values[0], 25);
  data.SetCapacity(12);  // widening keeps what is there
  EXPECT_EQ(data.Rows(), 10u);
  EXPECT_EQ(data.Row(0).values[0], 16);
  // The unnamed series holds index 0, so s0 to s6 fill 1 to 7 and s7 to s9 find no place.
  for (int s = 0; s < 10; ++s) data.AddLine("s" + std::to_string(s) + "=" + std::to_string(s), 100);
  EXPECT_EQ(data.SeriesCount(), 8u);  // "1" and seven named ones
  EXPECT_EQ(data.SeriesName(7), "s6");
}

TEST(PlotData, PauseTakesNothingAndClearForgetsAll) {
  PlotData data;
  data.AddLine("1 2", 0);
  data.Paused = true;
  data.AddLine("3 4", 1);
  EXPECT_EQ(data.Rows(), 1u);
  data.Paused = false;
  data.Clear();
  EXPECT_EQ(data.Rows(), 0u);
  EXPECT_EQ(data.SeriesCount(), 0u);
  data.AddLine("x=9", 5);
  // Clear also restarts the line numbers and frees the series places.
  EXPECT_EQ(data.Row(0).line, 1u);
  EXPECT_EQ(data.SeriesName(0), "x");
}

}  // namespace
}  // namespace quillet
