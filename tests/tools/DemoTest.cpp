// The DEMO picture must consist of graphics commands the terminal understands, scaled
// to the layer size it reports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BoardDriver.h"

namespace quillet {
namespace {

struct Command {
  std::string word;
  std::vector<long> args;
};

// Splits the board's output into DLE ... CR commands the way the terminal reads them
// (separators: control bytes, blank, comma, semicolon).  Fails the test on a command
// without CR, with a stray control byte, an unknown word, a wrong argument count or
// a non-numeric argument.
std::vector<Command> graphicsCommands(const std::string& out) {
  static const std::map<std::string, std::size_t> kArgs = {
      {"?", 0},    {"CLEAR", 4}, {"INK", 4},    {"LINE", 4},   {"PLOT", 2},
      {"ARC", 6},  {"FILL", 2},  {"MOVETO", 2}, {"DRAWTO", 2}, {"SCROLL", 6}};
  std::vector<Command> cmds;
  for (std::size_t p = out.find('\x10'); p != std::string::npos; p = out.find('\x10', p + 1)) {
    const std::size_t cr = out.find('\r', p);
    EXPECT_NE(cr, std::string::npos) << "command without CR at " << p;
    if (cr == std::string::npos) break;
    std::string body = out.substr(p + 1, cr - p - 1);
    EXPECT_LE(body.size() + 2, 250u);
    for (char& c : body) {
      EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << "control byte inside " << body;
      if (c == ',' || c == ';') c = ' ';
    }
    std::istringstream in(body);
    Command c;
    in >> c.word;
    const auto known = kArgs.find(c.word);
    EXPECT_NE(known, kArgs.end()) << "unknown word in " << body;
    std::string a;
    while (in >> a) {
      char* end = nullptr;
      c.args.push_back(std::strtol(a.c_str(), &end, 10));
      EXPECT_EQ(*end, '\0') << "not a number: " << a << " in " << body;
    }
    if (known != kArgs.end()) {
      EXPECT_EQ(c.args.size(), known->second) << body;
    }
    cmds.push_back(c);
  }
  return cmds;
}

void expectPictureWithin(const std::vector<Command>& cmds, long w, long h) {
  std::set<std::string> used;
  for (const Command& c : cmds) {
    used.insert(c.word);
    if (c.word == "INK") {
      for (int i = 0; i < 3; ++i) EXPECT_TRUE(c.args[i] >= 0 && c.args[i] <= 255);
      EXPECT_GE(c.args[3], 1);
      continue;
    }
    if (c.word == "ARC") {
      EXPECT_TRUE(c.args[4] >= 0 && c.args[5] <= 360);
    }
    const std::size_t points = c.word == "ARC" ? 4 : c.args.size();
    for (std::size_t i = 0; i + 1 < points; i += 2) {
      EXPECT_TRUE(c.args[i] >= 0 && c.args[i] < w) << c.word << " x=" << c.args[i];
      EXPECT_TRUE(c.args[i + 1] >= 0 && c.args[i + 1] < h) << c.word << " y=" << c.args[i + 1];
    }
  }
  for (const char* word : {"CLEAR", "INK", "LINE", "PLOT", "ARC", "FILL", "MOVETO", "DRAWTO"})
    EXPECT_TRUE(used.count(word)) << word << " not shown";
  ASSERT_FALSE(cmds.empty());
  EXPECT_EQ(cmds.front().word, "CLEAR");
  EXPECT_EQ(cmds.front().args, (std::vector<long>{0, 0, w - 1, h - 1}));
}

TEST(Demo, AsksForTheLayerSizeAndDrawsWithKnownCommandsScaledToIt) {
  test::BoardDriver t;
  t.type("demo\r");
  EXPECT_EQ(t.take(), "> demo\r\n\x10?\r");
  t.type("800, 480\r");
  const std::string out = t.take();
  EXPECT_FALSE(t.board.busy());
  EXPECT_EQ(out.substr(out.size() - 2), "> ");
  expectPictureWithin(graphicsCommands(out), 800, 480);
  EXPECT_NE(out.find("\x1b[16;10H\x1b[1;31mLINE"), std::string::npos);  // labels in colour
}

TEST(Demo, FallsBackTo640By384WithoutAReply) {
  test::BoardDriver t;
  t.type("DEMO\r");
  t.take();
  t.advance(Basic::kReplyTimeout - 1);
  EXPECT_TRUE(t.board.busy());
  t.advance(1);
  EXPECT_FALSE(t.board.busy());
  expectPictureWithin(graphicsCommands(t.take()), 640, 384);
}

TEST(Demo, EditorUsesARegionAndRestoresTheScreen) {
  test::BoardDriver t;
  t.type("EDITOR\r");
  t.type("HELP\r");  // ignored while the demo runs
  t.advance(30 * Basic::kEditorStep);
  const std::string out = t.take();
  EXPECT_FALSE(t.board.busy());
  const std::size_t region = out.find("\x1b[2;23r");
  ASSERT_NE(region, std::string::npos);
  EXPECT_LT(out.find("\x1b[2J"), region);
  for (const char* seq : {"\x1b[L", "\x1b[M", "\x1b[K", "\x1b[7m", "\x1bM"})
    EXPECT_NE(out.find(seq, region), std::string::npos) << seq + 1;
  EXPECT_EQ(out.find("commands:"), std::string::npos);
  const std::size_t restore = out.rfind("\x1b[r");
  ASSERT_NE(restore, std::string::npos);
  EXPECT_GT(restore, region);
  EXPECT_EQ(out.find("\x1b[2;23r", region + 1), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 2), "> ");
  graphicsCommands(out);  // no graphics, and nothing that looks like a broken one
}

}  // namespace
}  // namespace quillet
