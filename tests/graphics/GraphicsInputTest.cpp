// The byte-level behaviour of the graphics command interpreter.
#include "CaptureStdout.h"
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Diag.h"
#include "GraphicsInput.h"
#include "LayerProbe.h"

namespace quillet {
namespace {

using test::kRed;

class RecordingReplies : public DeviceReplies {
 public:
  // Copies the bytes, since the view need not outlive the call. One entry per call lets the tests
  // count replies.
  void Reply(std::string_view bytes) override { replies.emplace_back(bytes); }
  std::vector<std::string> replies;
};

class GraphicsInputTest : public ::testing::Test {
 protected:
  // Feeds every byte and returns what was handed on, in order.
  std::string Feed(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
      // One byte per call, so a command builds up in the interpreter's own state and may even span
      // several calls of Feed. The span owns nothing, so its bytes are copied before the next
      // call.
      auto span = interp.GraphicsInput(static_cast<std::uint8_t>(c));
      out.append(reinterpret_cast<const char*>(span.data()), span.size());
    }
    return out;
  }

  GraphicsLayer layer;
  RecordingReplies replies;
  // Declared last because it holds on to the layer and the reply sink: members are built in order
  // of declaration and destroyed in reverse.
  GraphicsInterpreter interp{layer, &replies};
};

TEST_F(GraphicsInputTest, PlainBytesPassStraightThrough) {
  const std::string text = "Hello\r\n\x1b[1m\x7f\xff";
  EXPECT_EQ(Feed(text), text);
  EXPECT_FALSE(interp.InGraphicsCommand());
  EXPECT_FALSE(layer.Visible());
}

TEST_F(GraphicsInputTest, ExecutedCommandIsConsumedWithItsLineFeed) {
  EXPECT_EQ(Feed("\x10LINE 0,0,100,50\r\n"), "");
  EXPECT_TRUE(layer.Visible());
  EXPECT_EQ(layer.PixelAt(0, 0), kRed);
  EXPECT_EQ(layer.PixelAt(100, 50), kRed);
  EXPECT_EQ(layer.PenPos(), QPoint(100, 50));
  EXPECT_EQ(Feed("after"), "after");
}

TEST_F(GraphicsInputTest, AcceptedSpellingsDrawTheSameLine) {
  for (const std::string cmd : {"LINE 0,0,100,50", "line 0 0 100 50", "L;0;0;100;50", "l\t0\t0\t100\t50"}) {
    SCOPED_TRACE(cmd);
    // Erases the previous spelling's line and moves the pen away, so that neither can make this
    // round pass by itself.
    layer.ClearRect(0, 0, 1000, 1000);
    layer.MovePen(7, 7);
    EXPECT_EQ(Feed("\x10" + cmd + "\r"), "");
    EXPECT_EQ(layer.PixelAt(50, 25), kRed);
    EXPECT_EQ(layer.PenPos(), QPoint(100, 50));
  }
}

TEST_F(GraphicsInputTest, CommandsReachTheirPrimitives) {
  // Fractions are cut towards zero, so -3.9 becomes -3 and not -4.
  Feed("\x10MOVETO 10.9,-3.9\r");
  EXPECT_EQ(layer.PenPos(), QPoint(10, -3));
  Feed("\x10PLOT-5,-5\r\x10P 3,4\r");
  EXPECT_EQ(layer.PixelAt(3, 4), kRed);
  Feed("\x10INK 300,-5,128,2\r");
  EXPECT_EQ(layer.InkColour(), MakeColour(255, 0, 128));
  EXPECT_EQ(layer.PenWidth(), 2);
  Feed("\x10I 0,255,0,1\r\x10M 20,20\r\x10" "D 30,20\r");
  EXPECT_EQ(layer.PixelAt(25, 20), MakeColour(0, 255, 0));
  Feed("\x10" "CLEAR 30,20,20,20\r");
  EXPECT_EQ(layer.PixelAt(25, 20), 0u);
  Feed("\x10" "A 0,0,100,100,90,90\r");
  EXPECT_EQ(layer.PixelAt(100, 50), MakeColour(0, 255, 0));
  // The circle's rightmost pixel moves from (100, 50) to (100, 60). Its old place takes what was
  // at (100, 40), which is empty because the circle is only about 99 wide there.
  Feed("\x10S 0,0,200,200,0,10\r");
  EXPECT_EQ(layer.PixelAt(100, 60), MakeColour(0, 255, 0));
  EXPECT_EQ(layer.PixelAt(100, 50), 0u);
  Feed("\x10" "F 0,300\r");
  EXPECT_EQ(layer.PixelAt(639, 383), MakeColour(0, 255, 0));
}

TEST_F(GraphicsInputTest, HugeArgumentsSaturate) {
  Feed("\x10MOVETO 3e9,-99999999999\r");
  EXPECT_EQ(layer.PenPos(), QPoint(INT_MAX, INT_MIN));
  Feed("\x10LINE -99999999999,100,1e30,100\r");
  for (int x : {0, 320, 639}) EXPECT_EQ(layer.PixelAt(x, 100), kRed) << x;
  EXPECT_EQ(layer.PixelAt(5, 99), 0u);
}

TEST_F(GraphicsInputTest, RejectedCommandsAreHandedOnWhole) {
  const std::string cases[] = {
      "\x10LIN 0,0,1,1\r", "\x10INK 255,255,0\r", "\x10" "C\r", "\x10\r", "\x10XYZ\r", "\x10PLOT 1,x\r",
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c);
    // Nothing is held back: the DLE and the CR come out together with the text between them.
    EXPECT_EQ(Feed(c), c);
    EXPECT_FALSE(interp.InGraphicsCommand());
    EXPECT_FALSE(interp.SkipNextLF());
    EXPECT_EQ(Feed("\n"), "\n");  // an LF after a rejected command reaches the screen
  }
  EXPECT_FALSE(layer.Visible());
  EXPECT_EQ(layer.InkColour(), kRed);  // the three-argument INK did nothing
}

TEST_F(GraphicsInputTest, LineFeedsAfterACommand) {
  // Both line feeds are swallowed, and the flag stays set until some other byte arrives.
  EXPECT_EQ(Feed("\x10?\r\n\n"), "");
  EXPECT_TRUE(interp.SkipNextLF());
  EXPECT_EQ(Feed(" \n"), " \n");  // the blank clears it and the LF shows
  EXPECT_FALSE(interp.SkipNextLF());
  // The second CR ends the skipping, so it is passed on and so is the LF behind it.
  EXPECT_EQ(Feed("\x10?\r\r\n"), "\r\n");
}

// A DLE does not start the command afresh. After the word it separates like a blank; within the
// word it leaves "PL", which is no command.
TEST_F(GraphicsInputTest, DleInsideACommandIsCollectedAsASeparator) {
  EXPECT_EQ(Feed("\x10PLOT\x10" "1,1\r"), "");
  EXPECT_EQ(layer.PixelAt(1, 1), kRed);
  const std::string bad = "\x10PL\x10OT 1,1\r";
  EXPECT_EQ(Feed(bad), bad);
}

TEST_F(GraphicsInputTest, CommandLengthLimit) {
  // 250 bytes, DLE and CR included, is still a command.
  std::string longest = "\x10PLOT 2,2";
  // Pads with blanks to 249 bytes so that the CR is the 250th. Trailing separators do not affect
  // the arguments.
  longest += std::string(249 - longest.size(), ' ') + "\r";
  ASSERT_EQ(longest.size(), 250u);
  EXPECT_EQ(Feed(longest), "");
  EXPECT_EQ(layer.PixelAt(2, 2), kRed);

  // One more and it is rejected at its 251st byte, all of which are shown.
  std::string tooLong = "\x10" + std::string(250, 'x');
  std::string out;
  for (std::size_t i = 0; i < tooLong.size(); ++i) {
    auto span = interp.GraphicsInput(static_cast<std::uint8_t>(tooLong[i]));
    if (i + 1 < tooLong.size()) {
      EXPECT_TRUE(span.empty()) << i;
      EXPECT_TRUE(interp.InGraphicsCommand());
    } else {
      out.assign(reinterpret_cast<const char*>(span.data()), span.size());
    }
  }
  EXPECT_EQ(out, tooLong);
  EXPECT_FALSE(interp.InGraphicsCommand());
  EXPECT_EQ(Feed("z\r"), "z\r");

  // Here the CR itself is the 251st byte, so the limit wins over the end of the command: the text
  // is handed on and nothing is plotted.
  std::string overByCr = "\x10PLOT 3,3";
  overByCr += std::string(250 - overByCr.size(), ' ') + "\r";
  EXPECT_EQ(Feed(overByCr), overByCr);
  EXPECT_EQ(layer.PixelAt(3, 3), 0u);
}

TEST_F(GraphicsInputTest, SizeReplyGoesToTheSink) {
  EXPECT_EQ(Feed("\x10?\r"), "");
  ASSERT_EQ(replies.replies.size(), 1u);
  EXPECT_EQ(replies.replies[0], "640, 384\r");
  EXPECT_TRUE(layer.Visible());
  // The reply follows the layer's current size: 80 * 10 = 800 by 24 * 20 = 480.
  layer.Resize(10, 20);
  Feed("\x10 ? \r");
  ASSERT_EQ(replies.replies.size(), 2u);
  EXPECT_EQ(replies.replies[1], "800, 480\r");
}

// Without a sink the reply is dropped, but the command still counts as executed: it is consumed,
// shows the layer and arms the skipping of a line feed.
TEST(GraphicsInputNoSink, SizeRequestStillSucceeds) {
  GraphicsLayer layer;
  GraphicsInterpreter interp(layer, nullptr);
  interp.GraphicsInput(0x10);
  interp.GraphicsInput('?');
  EXPECT_TRUE(interp.GraphicsInput('\r').empty());
  EXPECT_TRUE(layer.Visible());
  EXPECT_TRUE(interp.SkipNextLF());
}


TEST_F(GraphicsInputTest, DiagnosticLinesInVtAndGfxMode) {
  const std::uint8_t probe[] = {'x'};
  // A trial line finds out whether this build writes to the console at all; without that there is
  // no output to compare.
  if (testing::CaptureStdout([&] { WriteDiagLine("", probe); }).empty())
    GTEST_SKIP() << "console diagnostics not written by this build of diag";

  DiagMode = 2;
  const std::string out = testing::CaptureStdout([&] {
    Feed("\x10LINE 0,0,9,9\r");
    Feed("\x10XYZ\r");
    Feed("\x10\r");
    // The ESC acts as a separator and is logged by name, while the closing CR is left out of the
    // logged line.
    Feed("\x10P\x1b" "1,1\r");
  });
  // DiagMode is global, so it is put back before the comparison. The last check relies on this
  // too: in mode 0 the same commands log nothing.
  DiagMode = 0;
  EXPECT_EQ(out,
            "PASS: <DLE>LINE 0,0,9,9\n"
            "FAIL: <DLE>XYZ\n"
            "FAIL: <DLE>\n"
            "PASS: <DLE>P<ESC>1,1\n");
  EXPECT_EQ(testing::CaptureStdout([&] { Feed("\x10LINE 0,0,9,9\r\x10XYZ\r"); }), "");
}

}  // namespace
}  // namespace quillet
