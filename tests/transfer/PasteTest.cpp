// Paste pacing against the real TxQueue, with the clock in the test's hand.  The test
// plays the serial thread: it takes what was queued after each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <span>
#include <string>
#include <vector>

#include "Clock.h"
#include "Paste.h"
#include "Rings.h"
#include "SerialState.h"

namespace quillet {
namespace {

std::atomic<Stamp> FakeNow{0};
std::atomic<Stamp> FakeStep{0};  // added on every reading, so waits on the clock can end

Stamp FakeClock() { return FakeNow.fetch_add(FakeStep.load()) ; }

// What the steps queued so far, taken out as the serial thread would.
std::string TakeSent() {
  std::string sent;
  std::uint32_t r = TxQueue.read.load();
  const std::uint32_t w = TxQueue.write.load();
  while (r != w) {
    sent.push_back(static_cast<char>(TxQueue.buffer[r]));
    r = (r + 1) % TxQueueSize;
  }
  TxQueue.read.store(r);
  return sent;
}

class PasteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeNow = 50000;
    FakeStep = 0;
    SetClockForTesting(&FakeClock);
    CancelPaste();
    TakeSent();
    Connected = 2;
    PortBaud = 115200;
    LastRxTime = 0;  // the device has been quiet for a long time
    LastEscSeqTime = 0;
    PasteLineCRs = 0;
    interval_ = PasteIdleInterval;
  }
  void TearDown() override {
    CancelPaste();
    TakeSent();
    Connected = 0;
    PortBaud = 0;
    SetClockForTesting(nullptr);
  }

  // One Timer3 tick at the current fake time; returns what it queued.
  std::string Step() {
    interval_ = PasteStep(interval_);
    return TakeSent();
  }
  // Begins a paste whose first line is empty: the first tick sends its CR in the slow
  // mode every paste starts with, then the clock moves past that first second.
  // The drain showing the paste what the device sent.
  void Echo(const std::string& bytes) {
    LastRxTime = FakeNow.load();
    PasteEchoTap().Received(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  }
  void StartAfterSlowSecond(const std::string& rest) {
    ASSERT_TRUE(StartPaste("\n" + rest));
    ASSERT_EQ(Step(), "\r");
    EXPECT_EQ(interval_, PasteBusyInterval);
    FakeNow += 1001;
  }
  std::vector<std::string> StepUntilDone() {
    std::vector<std::string> chunks;
    for (int guard = 0; PastePos != 0 && guard < 100; ++guard) {
      std::string s = Step();
      if (!s.empty()) chunks.push_back(s);
    }
    return chunks;
  }

  int interval_ = PasteIdleInterval;
};

TEST_F(PasteTest, LongLineGoesInChunksOfEightyAt115200) {
  StartAfterSlowSecond(std::string(200, 'x'));
  const auto chunks = StepUntilDone();
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0], std::string(80, 'x'));
  EXPECT_EQ(chunks[1], std::string(80, 'x'));
  EXPECT_EQ(chunks[2], std::string(40, 'x') + "\r");
  // The paste ended on the tick after its last chunk; the next tick slows Timer3 down.
  EXPECT_EQ(PasteLen, 0);
  EXPECT_TRUE(PasteBuffer.empty());
  EXPECT_EQ(interval_, PasteBusyInterval);
  Step();
  EXPECT_EQ(interval_, PasteIdleInterval);
}

TEST_F(PasteTest, LongLineGoesInChunksOfFortyAbove120000Baud) {
  PortBaud = 230400;
  StartAfterSlowSecond(std::string(200, 'x'));
  const auto chunks = StepUntilDone();
  ASSERT_EQ(chunks.size(), 6u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(chunks[i], std::string(40, 'x')) << i;
  EXPECT_EQ(chunks[5], "\r");
}

TEST_F(PasteTest, TabEndsAChunkAndTheLineGoesOnWithoutWaiting) {
  StartAfterSlowSecond("AB\tCD");
  EXPECT_EQ(Step(), "AB\t");
  LastRxTime = FakeNow.load();  // the device is echoing: only a CR waits for silence
  EXPECT_EQ(Step(), "CD\r");
}

TEST_F(PasteTest, ANeverEchoingDeviceGetsALinePerTick) {
  StartAfterSlowSecond("L1\nL2\nL3\n");
  EXPECT_EQ(Step(), "L1\r");
  EXPECT_EQ(Step(), "L2\r");  // nothing came back since the paste began: no wait
  EXPECT_EQ(Step(), "L3\r");
}

TEST_F(PasteTest, AnEchoingDeviceGetsWhatTheWindowHoldsAndMoreAsTheEchoReturns) {
  const std::string line = std::string(20, 'a') + "\n";
  std::string text;
  for (int i = 0; i < 4; ++i) text += line;
  StartAfterSlowSecond(text);
  Echo("\r\n> ");  // the device echoed the first (empty) line
  // 32 bytes may be in flight: the first line and 11 bytes of the second.
  EXPECT_EQ(Step(), std::string(20, 'a') + "\r" + std::string(11, 'a'));
  EXPECT_EQ(Step(), "");
  PasteAfterDrain();
  EXPECT_EQ(TakeSent(), "");  // no echo yet: nothing more
  // Output that is not the echo ("OK", a prompt) makes no room.
  Echo("OK\a> ");
  PasteAfterDrain();
  EXPECT_EQ(TakeSent(), "");
  // The drain shows the echo of the first line (letters in another case count too):
  // it came back at once, so the window widens to 64 (no wider before the echo's pace
  // is known), and the rest goes without waiting for Timer3.
  Echo(std::string(20, 'A') + "\r\n");
  PasteAfterDrain();
  EXPECT_EQ(TakeSent(), std::string(9, 'a') + "\r" + line.substr(0, 20) + "\r" + line.substr(0, 20) + "\r");
  EXPECT_EQ(Step(), "");
  EXPECT_EQ(PastePos, 0);
}

// A device that echoes everything at once lets the window open to its widest with
// nothing in flight: a send of the whole window (more than TxPut takes in one call)
// still arrives whole and in order.
TEST_F(PasteTest, TheWidestWindowSendsEveryByte) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += std::string(100, static_cast<char>('a' + i % 26)) + "\n";
  StartAfterSlowSecond(text);
  Echo("\r\n");
  std::string sent, unechoed;
  std::size_t widest = 0;
  const auto queued = [&](const std::string& bytes) {
    widest = std::max(widest, bytes.size());
    sent += bytes;
    unechoed += bytes;
  };
  for (int tick = 0; tick < 400 && PastePos != 0; ++tick) {
    // Each tick the device has echoed all that went in the tick before (CR as CR LF).
    FakeNow += 15;
    std::string echo;
    for (const char c : unechoed) echo += c == '\r' ? std::string("\r\n") : std::string(1, c);
    unechoed.clear();
    Echo(echo);
    PasteAfterDrain();
    queued(TakeSent());
    queued(Step());
  }
  EXPECT_EQ(PastePos, 0);
  EXPECT_EQ(widest, TxPutMax);  // the window opened wider than one call takes
  std::string expected = text;
  std::replace(expected.begin(), expected.end(), '\n', '\r');
  EXPECT_EQ(sent.size(), expected.size());
  EXPECT_TRUE(sent == expected);  // whole and in order
}

// The device may still hold what is in flight while it is quiet for a moment (a line
// that takes a while to run, a stall): the paste waits a second before it goes on.
TEST_F(PasteTest, AnEchoThatStopsIsWaitedForOneSecond) {
  StartAfterSlowSecond(std::string(100, 'b') + "\n");
  Echo("\r\n");
  EXPECT_EQ(Step(), std::string(32, 'b'));
  FakeNow += 1000;
  EXPECT_EQ(Step(), "");
  FakeNow += 1;  // more than a second without a byte from the device
  EXPECT_EQ(Step(), std::string(32, 'b'));
}

// Lines that end in CR LF or LF are paced as lines too: their echo settles them.
TEST_F(PasteTest, LinesEndingInCrLfOrLfAreSettledByTheirEcho) {
  for (const std::string_view lineEnd : {std::string_view("\r\n"), std::string_view("\n")}) {
    CancelPaste();
    const std::string end(lineEnd);
    ASSERT_TRUE(StartPaste("\n" + std::string(20, 'c') + "\n" + std::string(20, 'd') + "\n", lineEnd));
    EXPECT_EQ(Step(), lineEnd.substr(0, 1));
    if (lineEnd.size() == 2) {
      FakeNow += 301;  // slow mode's wait after a line
      LastRxTime = 0;
      EXPECT_EQ(Step(), "\n");
    }
    FakeNow += 1001;
    Echo("\r\n");  // the empty line's echo
    // 32 bytes in flight: the first line and what fits of the second.
    const std::string first = std::string(20, 'c') + end;
    EXPECT_EQ(Step(), first + std::string(32 - first.size(), 'd'));
    Echo(std::string(20, 'c') + end);
    PasteAfterDrain();
    EXPECT_EQ(TakeSent(), std::string(20 - (32 - first.size()), 'd') + end);
  }
}

TEST_F(PasteTest, EscapeSequenceSwitchesToSlowModeWithPausesAfterCR) {
  StartAfterSlowSecond("AB\nC\n");
  LastEscSeqTime = FakeNow.load();  // the device just sent an escape sequence
  EXPECT_EQ(Step(), "A");
  FakeNow += 15;
  EXPECT_EQ(Step(), "B");
  FakeNow += 15;
  EXPECT_EQ(Step(), "\r");
  const Stamp crTime = FakeNow.load();
  LastRxTime = crTime + 100;  // echo still coming 100 ms after the CR
  FakeNow = crTime + 299;
  EXPECT_EQ(Step(), "");  // fewer than 300 ms since the CR
  FakeNow = crTime + 350;
  EXPECT_EQ(Step(), "");  // 300 ms since the CR, but only 250 ms of silence
  FakeNow = crTime + 400;
  EXPECT_EQ(Step(), "C");
  // Once escape sequences have stopped for more than a second, whole lines again.
  FakeNow = LastEscSeqTime.load() + 1001;
  EXPECT_EQ(Step(), "\r");
  EXPECT_TRUE(StepUntilDone().empty());
}

TEST_F(PasteTest, EveryPasteBeginsSlowAndStampsItsStart) {
  ASSERT_TRUE(StartPaste("10 REM\n"));
  EXPECT_EQ(Step(), "1");
  EXPECT_EQ(PasteStartTime, FakeNow.load());
  EXPECT_EQ(LastEscSeqTime.load(), FakeNow.load());
  FakeNow += 15;
  EXPECT_EQ(Step(), "0");
  EXPECT_EQ(PasteEndTime, FakeNow.load());
  EXPECT_EQ(PasteStartTime, FakeNow.load() - 15);
}

TEST_F(PasteTest, SecondStartWhileRunningIsIgnored) {
  ASSERT_TRUE(StartPaste("first\n"));
  EXPECT_FALSE(StartPaste("second\n"));
  EXPECT_EQ(PasteBuffer, "first\r");
  EXPECT_FALSE(StartPaste(""));
}

// The lines end in what Enter sends (the "line" options).
TEST_F(PasteTest, LinesEndAsEnterSends) {
  const struct {
    std::string_view lineEnd;
    const char* want;
  } cases[] = {{"\r", "10 A\r20 B\r"}, {"\r\n", "10 A\r\n20 B\r\n"}, {"\n", "10 A\n20 B\n"}};
  for (const auto& c : cases) {
    CancelPaste();
    ASSERT_TRUE(StartPaste("10 A\r\n20 B", c.lineEnd));
    EXPECT_EQ(PasteBuffer, c.want);
    EXPECT_EQ(PasteLen, static_cast<int>(PasteBuffer.size()));
  }
}

TEST_F(PasteTest, TextThatPreparesToNothingStartsNothing) {
  EXPECT_FALSE(StartPaste("   \x01\x02"));
  EXPECT_EQ(PastePos, 0);
}

TEST_F(PasteTest, PasteKeepsATrailingSub) {
  ASSERT_TRUE(StartPaste("A\x1a"));
  EXPECT_EQ(PasteBuffer, "A\x1a");
  EXPECT_EQ(PasteLen, 2);
}

TEST_F(PasteTest, CancelEndsThePasteButQueuedBytesStay) {
  StartAfterSlowSecond(std::string(200, 'y'));
  interval_ = PasteStep(interval_);  // queued, not yet taken by the serial thread
  CancelPaste();
  EXPECT_EQ(PastePos, 0);
  EXPECT_EQ(PasteLen, 0);
  EXPECT_TRUE(PasteBuffer.empty());
  EXPECT_EQ(TakeSent(), std::string(80, 'y'));
  EXPECT_EQ(Step(), "");
  EXPECT_EQ(interval_, PasteIdleInterval);
  EXPECT_TRUE(StartPaste("again\n"));  // a new paste may start
}

TEST_F(PasteTest, ClosedPortEndsThePaste) {
  StartAfterSlowSecond(std::string(200, 'z'));
  EXPECT_EQ(Step(), std::string(80, 'z'));
  Connected = 0;
  EXPECT_EQ(Step(), "");
  EXPECT_EQ(PastePos, 0);
  EXPECT_TRUE(PasteBuffer.empty());
}

TEST_F(PasteTest, PasteStartedOfflineIsDroppedOnTheFirstTick) {
  Connected = 0;
  ASSERT_TRUE(StartPaste("hello\n"));
  EXPECT_EQ(Step(), "");
  EXPECT_EQ(PastePos, 0);
}

TEST_F(PasteTest, RefusedChunkIsTriedAgainLater) {
  StartAfterSlowSecond("12345\n");
  // A full transmit backlog: TxPut gives up, the chunk stays where it was.
  const std::string filler(255, '#');
  ASSERT_TRUE(TxPut(filler));
  ASSERT_TRUE(TxPut(filler));
  FakeStep = 50;  // let TxPut's 200 ms give-up pass on the fake clock
  interval_ = PasteStep(interval_);
  FakeStep = 0;
  EXPECT_EQ(TakeSent(), filler + filler);
  FakeNow += 200;  // the device stayed quiet
  EXPECT_EQ(Step(), "12345\r");
}

}  // namespace
}  // namespace quillet
