// Which command texts are accepted, and what letter and arguments they give.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "CommandParser.h"

namespace quillet {
namespace {

std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

struct Accepted {
  std::string text;  // between DLE and CR
  char letter;
  std::vector<int> args;
};

TEST(CommandParser, AcceptedForms) {
  const Accepted cases[] = {
      {"LINE 0,0,100,50", 'L', {0, 0, 100, 50}},
      {"line 0 0 100 50", 'L', {0, 0, 100, 50}},
      {"L;0;0;100;50", 'L', {0, 0, 100, 50}},
      {"LINE\t0\t0\t100\t50", 'L', {0, 0, 100, 50}},
      {"  LiNe , 0 ;; 0,\t100 , 50  ", 'L', {0, 0, 100, 50}},
      {"LINE 1,2,3,4,5,6", 'L', {1, 2, 3, 4}},  // the rest is ignored
      {"PLOT-5,-5", 'P', {-5, -5}},
      {"P+7,1E1", 'P', {7, 10}},
      {"MOVETO 10.9,-3.9", 'M', {10, -3}},
      {"m 0.999,-0.999", 'M', {0, 0}},
      {"INK 1e2,+5,.5,2.", 'I', {100, 5, 0, 2}},
      {"ink 2.5e1 15e-1 300 -2", 'I', {25, 1, 300, -2}},
      {"?", '?', {}},
      {" ? ", '?', {}},
      {"? 1 2", '?', {}},
      {"arc 0,0,100,100,0,90", 'A', {0, 0, 100, 100, 0, 90}},
      {"s 0 0 99 99 10 0", 'S', {0, 0, 99, 99, 10, 0}},
      {"SCROLL 0,0,99,99,0,-10", 'S', {0, 0, 99, 99, 0, -10}},
      {"CLEAR 10,10,0,0", 'C', {10, 10, 0, 0}},
      {"fill 3 , 4", 'F', {3, 4}},
      {"DRAWTO 1,,,2", 'D', {1, 2}},
      {"D\x10" "5\x07" "6", 'D', {5, 6}},  // every control byte separates
      // Beyond the 32-bit range the arguments saturate.
      {"P 3000000000,-3000000000", 'P', {INT_MAX, INT_MIN}},
      {"P 2147483647.99,-2147483648.5", 'P', {INT_MAX, INT_MIN}},
      {"P 1e400,-1e400", 'P', {INT_MAX, INT_MIN}},
      {"P 1e-400,0e999999", 'P', {0, 0}},
      {"P 000000000000000000000000042,-2147483648", 'P', {42, INT_MIN}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto cmd = ParseGraphicsCommand(Bytes("\x10" + c.text + "\r"));
    ASSERT_TRUE(cmd.has_value());
    EXPECT_EQ(cmd->letter, c.letter);
    ASSERT_EQ(cmd->argCount, static_cast<int>(c.args.size()));
    for (std::size_t i = 0; i < c.args.size(); ++i) EXPECT_EQ(cmd->args[i], c.args[i]) << "argument " << i;
  }
}

TEST(CommandParser, RejectedForms) {
  const std::string cases[] = {
      "",                  // DLE CR alone
      "  ,; ",             // only separators
      "LIN 0,0,1,1",       // no abbreviations
      "LINES 0,0,1,1",
      "XYZ",
      "Q 1",
      "c",                 // a lone word keeps its case
      "line",
      "C",                 // CLEAR needs four arguments
      "INK 255,255,0",
      "PLOT-5",            // no separator: the whole text is the word
      "-5,3",              // empty word
      "?x",
      "PLOT 1,x",
      "PLOT 0x10,1",       // decimal only
      "PLOT inf,1",
      "PLOT nan,1",
      "PLOT 1e,1",
      "PLOT 1e+,1",
      "PLOT -,1",
      "PLOT .,1",
      "PLOT 1.2.3,1",
      "PLOT 1-2,1",
      "PLOT 5",
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c);
    EXPECT_FALSE(ParseGraphicsCommand(Bytes("\x10" + c + "\r")).has_value());
  }
}

}  // namespace
}  // namespace quillet
