// A slow interpreter with a 64-byte buffer: what overflows is dropped, paced lines
// all arrive.
#include <gtest/gtest.h>

#include <string>

#include "BoardDriver.h"

namespace quillet {
namespace {

BoardOptions slow() {
  BoardOptions o = test::BoardDriver::quiet();
  o.slow = true;
  o.charMs = 3;
  o.bufferSize = 64;
  return o;
}

TEST(SlowMode, TakesCharactersAtItsOwnPace) {
  test::BoardDriver t(slow());
  t.take();
  // The first character is taken at once and each later one 3 ms after the last: 2 ms bring
  // nothing, the third brings B, and 12 more bring the remaining four.
  t.type("ABCDEF");
  EXPECT_EQ(t.take(), "A");
  t.advance(2);
  EXPECT_EQ(t.take(), "");
  t.advance(1);
  EXPECT_EQ(t.take(), "B");
  t.advance(3 * 4);
  EXPECT_EQ(t.take(), "CDEF");
}

TEST(SlowMode, DropsWhatOverflowsTheBufferWhenFedTooFast) {
  test::BoardDriver t(slow());
  t.take();
  std::string burst;
  for (int line = 1; line <= 5; ++line)
    burst += std::to_string(line * 10) + " PRINT \"" + std::string(30, char('a' + line)) + "\"\r";
  ASSERT_GT(burst.size(), 64u);
  t.type(burst);
  t.advance(1000);
  const std::string echoed = t.take();
  // Exactly the first 64 bytes were kept (and echoed, CR as CR LF).
  std::string kept = burst.substr(0, 64);
  std::string expectedEcho;
  for (char c : kept) expectedEcho += c == '\r' ? std::string("\r\n> ") : std::string(1, c);
  EXPECT_EQ(echoed, expectedEcho);
  t.type("\rSTATS\r");
  t.advance(1000);
  const std::size_t total = burst.size() + 7;
  EXPECT_NE(t.take().find("received " + std::to_string(total) + " bytes, dropped " +
                          std::to_string(burst.size() - 64)),
            std::string::npos);
}

TEST(SlowMode, KeepsAPastedListingSentLineByLineWithWaitsForTheEcho) {
  test::BoardDriver t(slow());
  t.take();
  std::string listing;
  for (int line = 1; line <= 12; ++line)
    listing += std::to_string(line * 10) + " PRINT \"line " + std::to_string(line) + " " + std::string(35, '*') + "\"\r\n";
  std::size_t pos = 0;
  while (pos < listing.size()) {
    const std::size_t end = listing.find('\n', pos);
    t.type(listing.substr(pos, end - pos));  // the line and its CR, as a paste sends it
    pos = end + 1;
    std::string echo;
    // The longest line is 56 bytes with its CR, so it fits the buffer once the line before is
    // worked off. The prompt shows that; the wait gives up after 200 * 5 = 1000 ms.
    for (int i = 0; i < 200 && echo.find("> ") == std::string::npos; ++i) {
      t.advance(5);
      echo += t.take();
    }
    ASSERT_NE(echo.find("> "), std::string::npos);
  }
  EXPECT_EQ(t.board.dropped(), 0u);
  t.type("LIST\r");
  t.advance(1000);
  EXPECT_EQ(t.take(), "LIST\r\n" + listing + "> ");
}

}  // namespace
}  // namespace quillet
