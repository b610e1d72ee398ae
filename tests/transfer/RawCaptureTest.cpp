// The raw capture with real files and a pty: every byte the device sent, whoever
// took it from RxRing (the drain, a transfer's reads, a discard), and the failures.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>

#include "Clock.h"
#include "Notices.h"
#include "PtyTools.h"
#include "RawCapture.h"
#include "Rings.h"
#include "SerialState.h"
#include "Terminal.h"

namespace quillet {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;

// Checks that a capture file holds the received bytes in order, whichever reader takes them from
// the ring, and that a file that cannot be created or written ends in a notice. One test sends
// bytes through a pty and the receive ring; the others call the capture directly. The ring, the
// pause flag and the pending notice live outside the fixture, so it clears them before each test.
class NoReplies : public DeviceReplies {
 public:
  void Reply(std::string_view) override {}
};

// Takes one pending notice and returns its code. With none waiting it returns 0 and leaves text
// untouched, so a comparison with 0 asserts that nothing was reported.
int TakePendingNotice(std::string* text = nullptr) {
  int code = 0;
  std::string t;
  std::array<int, 4> args{};
  if (!TakeNotice(code, t, args)) return 0;
  if (text) *text = NoticeMessage(code, t, args);
  return code;
}

std::span<const std::uint8_t> Span(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

class RawCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RxDiscard();
    DisplayPaused = false;
    TakePendingNotice();
  }
  void TearDown() override {
    // Stopped first, so that bytes still in the ring are discarded without going into the file.
    capture.Stop();
    RxDiscard();
  }
  // Declared before the capture and so destroyed after it: the directory outlives the writer.
  TempDir dir;
  RawCaptureWriter capture;
};

TEST_F(RawCaptureTest, FileHoldsExactlyWhatThePtySent) {
  // Text, escape sequences, graphics commands, ENQ, NUL and every other byte value.
  std::mt19937 rng(14);
  std::string sent = "READY\r\n\x1b[2J\x1b[1;31mred\x1b[0m\x05\x10PLOT 3,4\r\n";
  // The length is given because the literal starts with NUL, where a plain conversion would end.
  sent += std::string("\0\x7f\xff\x1b", 4);
  while (sent.size() < 300000) {
    const unsigned pick = rng() % 8;
    if (pick == 0) sent += "\x1b[" + std::to_string(rng() % 30) + "m";
    else if (pick == 1) sent += "line " + std::to_string(rng()) + "\r\n";
    else sent += static_cast<char>(rng() % 256);
  }
  const std::string path = dir.Path("board.raw");
  ASSERT_TRUE(capture.Start(path));
  testing::PtyPair pty;
  testing::RingPump pump(pty.slave);
  NoReplies replies;
  Terminal term(&replies);
  // Sends from its own thread, so the loop below can empty the ring while bytes still arrive.
  std::thread device([&] {
    testing::ScriptedDevice d(pty.master);
    d.Write(sent);
  });
  // Taken three ways, as the program takes them: the drain, a transfer's reads and
  // the "ring buffer" clear.
  std::size_t taken = 0;
  int round = 0;
  const Stamp t0 = NowMs();
  while (ElapsedMs(t0) < 20000) {
    // Flushed before the size is read; otherwise bytes still buffered would look missing.
    capture.Flush();
    taken = ReadFileBytes(path).size();
    if (taken >= sent.size()) break;
    switch (++round % 3) {
      case 0: term.Drain(NowMs()); break;
      case 1:
        for (std::uint8_t b; RxGet(b, 0) && b != '\n';) {
        }
        break;
      // Reached when round % 3 is 2, but it discards on rounds 2, 32, 62 and so on; in between it
      // takes nothing.
      default: if (round % 30 == 2) RxDiscard(); break;
    }
    SleepMs(1);
  }
  device.join();
  capture.Stop();
  const std::string got = ReadFileBytes(path);
  // Sizes must match before the mismatch search below, which walks sent for as long as got lasts.
  ASSERT_EQ(got.size(), sent.size());
  EXPECT_TRUE(got == sent) << "first difference at " << std::mismatch(got.begin(), got.end(), sent.begin()).first - got.begin();
  EXPECT_EQ(TakePendingNotice(), 0);
}

TEST_F(RawCaptureTest, BytesLostToAFullRingGoInAsAMarkedLine) {
  const std::string path = dir.Path("lost.raw");
  ASSERT_TRUE(capture.Start(path));
  capture.Taken(Span("before"));
  // Raising the counter by hand imitates an overflow. The next Taken writes the marked line ahead
  // of its own bytes, and the one after adds no second line.
  RxDroppedBytes.fetch_add(1234);
  capture.Taken(Span("after"));
  capture.Taken(Span("!"));
  capture.Stop();
  EXPECT_EQ(ReadFileBytes(path), "before" + LostBytesLine(1234) + "after!");
  EXPECT_EQ(LostBytesLine(1234), "\r\n### quillet: 1234 received bytes lost (receive buffer full) ###\r\n");
}

TEST_F(RawCaptureTest, AFullDiskIsANoticeAndTurnsTheCaptureOff) {
  // Linux lets /dev/full be opened but fails writes to it with ENOSPC, so Start succeeds and the
  // error comes later.
  ASSERT_TRUE(capture.Start("/dev/full"));
  const std::string block(100000, 'x');
  capture.Taken(Span(block));
  capture.Flush();
  EXPECT_FALSE(capture.On());
  std::string text;
  EXPECT_EQ(TakePendingNotice(&text), NoticeCaptureWriteFailed);
  EXPECT_NE(text.find("Error writing to Raw Capture File:"), std::string::npos) << text;
  EXPECT_NE(text.find("/dev/full"), std::string::npos) << text;
  EXPECT_NE(text.find("No space left on device"), std::string::npos) << text;
  capture.Taken(Span("more"));  // harmless once off
  capture.Flush();
  EXPECT_EQ(TakePendingNotice(), 0);
}

TEST_F(RawCaptureTest, AFileThatCannotBeCreatedIsANotice) {
  EXPECT_FALSE(capture.Start(dir.Path("no/such/dir/x.raw")));
  EXPECT_FALSE(capture.On());
  std::string text;
  EXPECT_EQ(TakePendingNotice(&text), NoticeCaptureCreateFailed);
  EXPECT_NE(text.find("Could not create Raw Capture File:"), std::string::npos) << text;
  EXPECT_NE(text.find("No such file or directory"), std::string::npos) << text;
}

}  // namespace
}  // namespace quillet
