// The serial thread against a real pseudo-terminal: the test plays the device on the master.
#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <numeric>
#include <thread>

#include "Port.h"
#include "PortRequests.h"
#include "PtyPair.h"
#include "SerialReset.h"
#include "StuckCall.h"

using namespace quillet;
using quillet::test::PtyPair;
using quillet::test::WaitUntil;

namespace {

class SerialThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetSerialLink();
    ASSERT_TRUE(pty.Ok());
    StartSerialThread();
  }
  void TearDown() override { test::ResetSerialLink(); }

  void Open(int baud = 115200) {
    OpenPort(pty.SlavePath(), baud, 8, 0, 1);
    ASSERT_EQ(Connected.load(), 2) << "notice " << PendingNoticeCode();
  }

  static std::vector<std::uint8_t> Drain(std::size_t n, int limitMs = 5000) { return test::DrainRx(n, limitMs); }

  PtyPair pty;
};

std::vector<std::uint8_t> Pattern(std::size_t n, unsigned seed) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>((i * 7 + seed + (i >> 9)) & 0xFF);
  return v;
}

TEST_F(SerialThreadTest, IdleThreadKeepsItsHandShakesAlive) {
  const Stamp before = NowMs();
  SerialSyncCount.store(3);
  EXPECT_TRUE(WaitUntil([] { return SerialSyncCount.load() == 0; }, 1000));
  EXPECT_GE(SerialCycleTime.load(), before);
  EXPECT_EQ(SerialSyncCount.load(), 0) << "counted below zero";
}

TEST_F(SerialThreadTest, BytesFromTheDeviceReachRxRing) {
  Open();
  const auto data = Pattern(5000, 3);
  const Stamp before = NowMs();
  ASSERT_TRUE(pty.Send(data));
  EXPECT_EQ(Drain(data.size()), data);
  EXPECT_GE(LastRxTime.load(), before);
  EXPECT_EQ(RxDroppedBytes.load(), 0u);
  EXPECT_EQ(Connected.load(), 2);
}

// A non-blocking port with nothing to read answers EAGAIN: that is not an error.
TEST_F(SerialThreadTest, QuietPortStaysOnline) {
  Open();
  SerialSyncCount.store(3);
  ASSERT_TRUE(WaitUntil([] { return SerialSyncCount.load() == 0; }));
  SerialSyncCount.store(3);
  ASSERT_TRUE(WaitUntil([] { return SerialSyncCount.load() == 0; }));
  EXPECT_EQ(Connected.load(), 2);
  EXPECT_EQ(PendingNoticeCode(), 0);
}

TEST_F(SerialThreadTest, QueuedBytesReachTheDeviceInOrder) {
  Open();
  std::string sent;
  for (int i = 0; i < 40; ++i) {
    std::string s = "line " + std::to_string(i) + " of the test text\r\n";
    ASSERT_TRUE(TxPut(s));
    sent += s;
  }
  const auto got = pty.Receive(sent.size());
  EXPECT_EQ(std::string(got.begin(), got.end()), sent);
  EXPECT_GE(LastTxTime.load(), ConnectTime.load());
}

// More than the driver holds while the device does not read: the port refuses writes
// for a while (EAGAIN), the connection stays up and nothing is lost or reordered.
TEST_F(SerialThreadTest, BurstLargerThanTheDriverBufferArrivesWhole) {
  Open();
  const auto burst = Pattern(96 * 1024, 11);
  std::size_t pos = 0;
  // This test is TxQueue's producer; it fills the queue directly, without TxPut's limit.
  auto topUp = [&] {
    std::uint32_t w = TxQueue.write.load();
    std::uint32_t room = TxQueue.Free();
    while (room-- > 0 && pos < burst.size()) {
      TxQueue.buffer[w] = burst[pos++];
      w = (w + 1) % TxQueueSize;
    }
    TxQueue.write.store(w);
  };
  // Fill until the queue stays full for three turns: the driver refuses more.
  bool driverFull = false;
  const Stamp t0 = NowMs();
  while (!driverFull && ElapsedMs(t0) <= 5000 && pos < burst.size()) {
    topUp();
    SerialSyncCount.store(3);
    WaitUntil([] { return SerialSyncCount.load() == 0; });
    driverFull = TxQueue.Free() == 0;
  }
  ASSERT_TRUE(driverFull) << "the driver never filled up";
  EXPECT_EQ(Connected.load(), 2) << "a full driver buffer ended the connection";
  EXPECT_EQ(PendingNoticeCode(), 0);

  std::vector<std::uint8_t> got;
  std::thread device([&] { got = pty.Receive(burst.size()); });
  const Stamp t1 = NowMs();
  while (pos < burst.size() && ElapsedMs(t1) <= 10000) {
    topUp();
    SleepMs(1);
  }
  device.join();
  EXPECT_EQ(got.size(), burst.size());
  EXPECT_TRUE(got == burst);
  EXPECT_EQ(Connected.load(), 2);
  EXPECT_EQ(PendingNoticeCode(), 0);
}

TEST_F(SerialThreadTest, DeviceHangUpGivesNotice24AndGoesOffline) {
  Open();
  const int fd = PortFd.load();
  pty.CloseMaster();
  ASSERT_TRUE(WaitUntil([] { return Connected.load() == 0; }));
  int code = 0;
  std::string text;
  std::array<int, 4> args{};
  ASSERT_TRUE(WaitUntil([] { return PendingNoticeCode() != 0; }));
  ASSERT_TRUE(TakeNotice(code, text, args));
  EXPECT_EQ(code, 24);
  EXPECT_EQ(text, pty.SlavePath());
  EXPECT_NE(NoticeMessage(code, text, args).find(pty.SlavePath()), std::string::npos);
  EXPECT_EQ(PortFd.load(), -1);
  EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "descriptor leaked";
  // Path and rate stay for the title until the next ClosePort.
  EXPECT_EQ(GetPortPath(), pty.SlavePath());
  ClosePort();
  ClosePort();
  EXPECT_EQ(GetPortPath(), "");
  EXPECT_EQ(PendingNoticeCode(), 0);
}

// An old connection's failure must not touch a connection opened after it.
TEST_F(SerialThreadTest, ReconnectAfterHangUpWorks) {
  Open();
  pty.CloseMaster();
  ASSERT_TRUE(WaitUntil([] { return Connected.load() == 0; }));
  PtyPair second;
  ASSERT_TRUE(second.Ok());
  OpenPort(second.SlavePath(), 9600, 8, 0, 1);
  ASSERT_EQ(Connected.load(), 2);
  ASSERT_TRUE(second.Send("hello"));
  const auto got = Drain(5);
  EXPECT_EQ(std::string(got.begin(), got.end()), "hello");
  ASSERT_TRUE(TxPut(std::string_view("back")));
  const auto back = second.Receive(4);
  EXPECT_EQ(std::string(back.begin(), back.end()), "back");
  EXPECT_EQ(Connected.load(), 2);
}

// With RxRing full, what the device sends waits in the driver and arrives in order once
// the consumer makes room; nothing is dropped.
TEST_F(SerialThreadTest, FullRingHoldsBackInsteadOfDropping) {
  const auto fill = Pattern(RxRingSize - 1, 5);
  ASSERT_EQ(RxPut(fill), fill.size());
  Open();
  const auto more = Pattern(3000, 77);
  ASSERT_TRUE(pty.Send(more));
  SerialSyncCount.store(3);
  ASSERT_TRUE(WaitUntil([] { return SerialSyncCount.load() == 0; }));
  EXPECT_EQ(RxDroppedBytes.load(), 0u);
  EXPECT_EQ(Connected.load(), 2);
  const auto first = Drain(fill.size());
  ASSERT_EQ(first.size(), fill.size());
  EXPECT_TRUE(first == fill);
  EXPECT_EQ(Drain(more.size()), more);
  EXPECT_EQ(RxDroppedBytes.load(), 0u);
}

TEST_F(SerialThreadTest, PasteLineCRsCountsReceivedLFsDownToZero) {
  Open();
  PasteLineCRs.store(3);
  ASSERT_TRUE(pty.Send("a\nb\n"));
  ASSERT_EQ(Drain(4).size(), 4u);
  EXPECT_EQ(PasteLineCRs.load(), 1);
  ASSERT_TRUE(pty.Send("\n\n\n\n"));
  ASSERT_EQ(Drain(4).size(), 4u);
  EXPECT_EQ(PasteLineCRs.load(), 0);
}

TEST_F(SerialThreadTest, FlushRingsDiscardsBothRingsAndTheLinkGoesOn) {
  Open();
  ASSERT_TRUE(pty.Send("old received bytes"));
  ASSERT_TRUE(WaitUntil([] { return RxRing.Backlog() == 18; }));
  SerialPause.store(true);  // keep queued bytes from leaving before the flush
  SleepMs(50);
  ASSERT_TRUE(TxPut(std::string_view("unsent")));
  FlushRings();
  EXPECT_FALSE(SerialPause.load());
  EXPECT_TRUE(RxRing.Empty());
  EXPECT_TRUE(TxQueue.Empty());
  EXPECT_TRUE(pty.Receive(1, 100).empty()) << "flushed bytes were sent";
  ASSERT_TRUE(TxPut(std::string_view("fresh")));
  const auto got = pty.Receive(5);
  EXPECT_EQ(std::string(got.begin(), got.end()), "fresh");
  ASSERT_TRUE(pty.Send("new"));
  const auto in = Drain(3);
  EXPECT_EQ(std::string(in.begin(), in.end()), "new");
}

TEST_F(SerialThreadTest, ClosePortWaitsForTheThreadAndClosesTheDescriptor) {
  Open();
  const int fd = PortFd.load();
  ClosePort();
  EXPECT_EQ(Connected.load(), 0);
  EXPECT_EQ(PortFd.load(), -1);
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
  EXPECT_EQ(OrphanFd.load(), -1);
  EXPECT_EQ(PendingNoticeCode(), 0) << "a user close is not an error";
}

// A read that never returns (a driver gone bad) must not hold the shutdown: the close
// goes ahead after its wait and the join gives up after about a second.
TEST_F(SerialThreadTest, ShutdownDoesNotWaitForAReadStuckInTheDriver) {
  Open();
  const int fd = PortFd.load();
  test::StuckCall stuck(6);
  ASSERT_TRUE(WaitUntil([&] { return stuck.Entered(); }));
  ClosePort();
  EXPECT_EQ(Connected.load(), 0);
  EXPECT_EQ(OrphanFd.load(), fd) << "closed under a running call";
  const Stamp t0 = NowMs();
  EXPECT_FALSE(StopSerialThread(1000));
  EXPECT_LT(ElapsedMs(t0), 5000) << "the join is not bounded";
  stuck.Release();
  EXPECT_TRUE(StopSerialThread()) << "the released thread did not end";
  EXPECT_EQ(OrphanFd.load(), -1);
  EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "the orphaned descriptor was not closed";
}

// Modem-line changes and the break are carried out by the serial thread: a break that
// hangs in the driver leaves the window free, and the close does not pull the
// descriptor from under it.
TEST_F(SerialThreadTest, ModemLineCallsRunOnTheSerialThread) {
  Open();
  const int fd = PortFd.load();
  test::StuckCall stuck(3);
  SendBreak();  // returns at once although the call will hang
  SetModemBits(TIOCM_DTR, true);
  ASSERT_TRUE(WaitUntil([&] { return stuck.Entered(); }));
  ClosePort();
  EXPECT_EQ(OrphanFd.load(), fd);
  stuck.Release();
  ASSERT_TRUE(WaitUntil([] { return OrphanFd.load() == -1; }));
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
  // Requests made while offline go nowhere.
  SetModemBits(TIOCM_RTS, false);
  SendBreak();
  int bits = 0;
  EXPECT_FALSE(QueryModemLines(bits));
}

// A pseudo-terminal has no modem lines: the status line shows them as unknown, and the
// link stays up while the thread keeps asking.
TEST_F(SerialThreadTest, UnknownModemLinesOnAPseudoTerminal) {
  Open();
  SerialSyncCount.store(3);
  ASSERT_TRUE(WaitUntil([] { return SerialSyncCount.load() == 0; }));
  int bits = 0, known = -1;
  EXPECT_FALSE(QueryModemLines(bits, known));
  EXPECT_EQ(known, 0);
  EXPECT_EQ(Connected.load(), 2);
}

// Requests belong to the connection they were posted for.
TEST(PortRequestBox, RequestsOfAnEndedConnectionAreDropped) {
  PortRequest out;
  while (TakePortRequest(~0u >> 1, out)) {
  }
  ASSERT_TRUE(PostPortRequest({PortRequestKind::Break, 0, 0, 8, 0, 1, 5}));
  ASSERT_TRUE(PostPortRequest({PortRequestKind::RaiseLines, 2, 0, 8, 0, 1, 6}));
  ASSERT_TRUE(PostPortRequest({PortRequestKind::DropLines, 4, 0, 8, 0, 1, 7}));
  EXPECT_FALSE(TakePortRequest(4, out)) << "taken before its connection began";
  ASSERT_TRUE(TakePortRequest(6, out));
  EXPECT_EQ(out.Kind, PortRequestKind::RaiseLines) << "the older request was not dropped";
  EXPECT_FALSE(TakePortRequest(6, out));
  ASSERT_TRUE(TakePortRequest(7, out));
  EXPECT_EQ(out.Mask, 4);
  EXPECT_FALSE(TakePortRequest(7, out));
}

}  // namespace
