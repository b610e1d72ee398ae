// However a connection ends, what was queued for it never reaches the next one, and the
// application's end hook runs once.  Against real pseudo-terminals.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "ConnectionEnd.h"
#include "Port.h"
#include "PtyPair.h"
#include "SerialReset.h"
#include "StuckCall.h"

using namespace quillet;
using quillet::test::PtyPair;
using quillet::test::WaitUntil;

namespace {

int HookRuns = 0;

class ConnectionEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetSerialLink();
    firstPty = std::make_unique<PtyPair>();
    secondPty = std::make_unique<PtyPair>();
    ASSERT_TRUE(first().Ok() && second().Ok());
    HookRuns = 0;
    SetConnectionEndHook([] { ++HookRuns; });
    StartSerialThread();
    char dir[] = "/tmp/quillet-end-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    linkDir = dir;
    linkPath = linkDir + "/board";
    ASSERT_EQ(symlink(first().SlavePath().c_str(), linkPath.c_str()), 0);
  }
  void TearDown() override {
    test::ResetSerialLink();
    SetConnectionEndHook(nullptr);
    unlink(linkPath.c_str());
    rmdir(linkDir.c_str());
  }

  // Holds the serial thread in its pause loop, so that queued bytes stay queued.
  static void HoldThread() {
    SerialPause.store(true);
    SerialSyncCount.store(3);
    ASSERT_TRUE(WaitUntil([] { return SerialSyncCount.load() == 0; }));
  }

  static void ExpectEndCarriedOut() {
    EXPECT_TRUE(WaitUntil([] {
      ServiceConnectionEnd();  // as the main tick does
      return TxQueue.Empty() && HookRuns == 1;
    })) << "queued " << TxQueue.Backlog() << ", hook runs " << HookRuns;
  }

  // The next connection gets nothing of the old one, and its own bytes go out.
  void ExpectCleanNextConnection(bool alreadyOpen) {
    if (!alreadyOpen) OpenPort(second().SlavePath(), 9600, 8, 0, 1);
    ASSERT_EQ(Connected.load(), 2);
    EXPECT_TRUE(second().Receive(1, 300).empty()) << "bytes of the old connection were sent";
    ASSERT_TRUE(TxPut(std::string_view("fresh")));
    const auto got = second().Receive(5);
    EXPECT_EQ(std::string(got.begin(), got.end()), "fresh");
    EXPECT_EQ(HookRuns, 1) << "opening is not an end";
    ClosePort();
    ClosePort();
    EXPECT_EQ(HookRuns, 2) << "one run per connection";
  }

  PtyPair& first() { return *firstPty; }
  PtyPair& second() { return *secondPty; }

  std::unique_ptr<PtyPair> firstPty, secondPty;
  std::string linkDir, linkPath;
};

struct EndCase {
  const char* name;
  std::function<void(ConnectionEndTest&, PtyPair& first, PtyPair& second, const std::string& link)> end;
  bool opensSecond;
};

const EndCase EndCases[] = {
    {"UserClose", [](auto&, PtyPair&, PtyPair&, const std::string&) { DisconnectAction(); }, false},
    {"OpenOfAnotherPort",
     [](auto&, PtyPair&, PtyPair& second, const std::string&) { OpenPort(second.SlavePath(), 9600, 8, 0, 1); },
     true},
    {"DeviceHangUp", [](auto&, PtyPair& first, PtyPair&, const std::string&) { first.CloseMaster(); }, false},
    {"DeviceWatch",
     [](auto&, PtyPair&, PtyPair&, const std::string& link) {
       unlink(link.c_str());
       std::string box;
       EXPECT_TRUE(DeviceWatchStep(box));
     },
     false},
};

TEST_F(ConnectionEndTest, QueuedBytesDieWithTheirConnection) {
  for (const EndCase& c : EndCases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    OpenPort(linkPath, 115200, 8, 0, 1);
    ASSERT_EQ(Connected.load(), 2);
    HoldThread();
    ASSERT_TRUE(TxPut(std::string_view("stale bytes of the first connection")));
    c.end(*this, first(), second(), linkPath);
    SerialPause.store(false);
    ExpectEndCarriedOut();
    EXPECT_TRUE(first().Receive(1, 100).empty()) << "bytes went out after the end";
    ExpectCleanNextConnection(c.opensSecond);
  }
}

// The thread hangs inside a write when the user closes: the close goes ahead after its
// wait, and the rest of the queue is dropped once the write has returned.
TEST_F(ConnectionEndTest, CloseDuringAHangingWriteDropsTheRestAfterIt) {
  OpenPort(first().SlavePath(), 115200, 8, 0, 1);
  ASSERT_EQ(Connected.load(), 2);
  test::StuckCall stuck(7);
  ASSERT_TRUE(TxPut(std::string_view("first chunk")));
  ASSERT_TRUE(WaitUntil([&] { return stuck.Entered(); }));
  ASSERT_TRUE(TxPut(std::string_view("queued behind it")));
  ClosePort();
  EXPECT_EQ(Connected.load(), 0);
  EXPECT_EQ(HookRuns, 1);
  stuck.Release();
  ExpectEndCarriedOut();
  ASSERT_TRUE(WaitUntil([] { return OrphanFd.load() == -1; }));
  ExpectCleanNextConnection(false);
}

}  // namespace
