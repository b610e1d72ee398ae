// The simulator's line rate and its time per entered line.
#include <gtest/gtest.h>

#include <string>

#include "BoardDriver.h"
#include "LineRate.h"

namespace quillet {
namespace {

TEST(LineRate, CarriesBaudOverTenBytesASecondWithASmallSavedBurst) {
  struct Case {
    long baud;
    Ms quiet;            // how long the line was idle first
    std::size_t burst;   // what it can carry then
    std::size_t perSec;  // and over the following second, spent as it comes
  };
  for (const Case c : {Case{38400, 1000, 15, 3840}, Case{115200, 1000, 46, 11520}, Case{9600, 1, 0, 960}}) {
    LineRate rate(c.baud);
    rate.allowance(1000);
    EXPECT_EQ(rate.allowance(1000 + c.quiet), c.burst) << c.baud;
    rate.spend(c.burst);
    std::size_t carried = 0;
    for (Ms t = 1001 + c.quiet; t <= 2000 + c.quiet; ++t) {
      const std::size_t n = rate.allowance(t);
      carried += n;
      rate.spend(n);
    }
    EXPECT_NEAR(static_cast<double>(carried), static_cast<double>(c.perSec), c.perSec * 0.01 + 1) << c.baud;
  }
  LineRate unlimited;
  EXPECT_FALSE(unlimited.limited());
  EXPECT_EQ(unlimited.nextByteAt(5), 5);
}

TEST(LineRate, NextByteIsDueOnceItsTimeHasPassed) {
  LineRate rate(9600);  // 960 bytes a second: a byte every 1.04 ms
  rate.allowance(100);
  EXPECT_EQ(rate.nextByteAt(100), 102);
  EXPECT_EQ(rate.allowance(102), 1u);
}

TEST(LineTime, InputAfterAnEnteredLineWaitsUntilTheLineIsProcessed) {
  BoardOptions o = test::BoardDriver::quiet();
  o.lineMs = 50;
  test::BoardDriver t(o);
  t.take();
  EXPECT_EQ(t.board.receive("10 REM A\r20 REM B\r", t.now), 9u);  // stops after the first line
  EXPECT_FALSE(t.board.readsInput(t.now + 49));
  EXPECT_TRUE(t.board.readsInput(t.now + 50));
  t.advance(50);
  EXPECT_EQ(t.board.receive("20 REM B\r", t.now), 9u);
  t.advance(50);
  t.type("LIST\r");
  EXPECT_EQ(t.take(), "10 REM A\r\n> 20 REM B\r\n> LIST\r\n10 REM A\r\n20 REM B\r\n> ");
}

TEST(LineTime, ASlowBoardKeepsFillingItsBufferButStopsTakingFromIt) {
  BoardOptions o = test::BoardDriver::quiet();
  o.slow = true;
  o.charMs = 1;
  o.bufferSize = 8;
  o.lineMs = 100;
  test::BoardDriver t(o);
  t.take();
  t.type("NEW\r");
  t.advance(5);
  EXPECT_EQ(t.take(), "NEW\r\n> ");
  t.type("0123456789");  // arrives while the line is processed: 8 kept, 2 dropped
  t.advance(50);
  EXPECT_EQ(t.take(), "");
  t.advance(100);
  EXPECT_EQ(t.take(), "01234567");
  EXPECT_EQ(t.board.dropped(), 2u);
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

TEST(PlotCommand, PrintsFiftyNamedLinesASecondUntilAKey) {
  test::BoardDriver t;
  t.take();
  t.type("PLOT\r");
  t.advance(1000);
  const std::string out = t.take();
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = out.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_GE(lines, 50u);
  EXPECT_LE(lines, 52u);
  EXPECT_NE(out.find("\r\nsin:0.000,cos:1.000,saw:-1.00\r\n"), std::string::npos);
  EXPECT_NE(out.find("sin:1.000,cos:0.000,saw:"), std::string::npos);  // a quarter period on
  t.type(" ");
  EXPECT_EQ(t.take(), "> ");
  t.advance(1000);
  EXPECT_EQ(t.take(), "");
}

}  // namespace
}  // namespace quillet
