// Reconnecting after an unplug, on real pseudo-terminals with the serial thread running:
// a pty stands in for the board; "unplugging" removes its node (a link) and hangs it up.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "ConnectionEnd.h"
#include "FakeUsbTree.h"
#include "Port.h"
#include "PtyPair.h"
#include "Reconnect.h"
#include "SerialReset.h"
#include "SerialThread.h"

using namespace quillet;
using quillet::test::FakeUsbTree;
using quillet::test::PtyPair;
using quillet::test::WaitUntil;

namespace {

class ReconnectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetSerialLink();
    StopReconnectWait();
    SetAutoReconnect(true);
    SetReconnectDirs(tree.Dirs());
    SetConnectionEndHook(NoteConnectionEnd);
    StartSerialThread();
  }
  void TearDown() override {
    StopReconnectWait();
    SetAutoReconnect(true);
    SetReconnectDirs({});
    test::ResetSerialLink();
    SetConnectionEndHook({});
  }

  // Steps the watch as the window's timer does until cond holds (a generous bound).
  bool StepUntil(const std::function<bool(LinkEvent)>& cond, int limitMs = 5000) {
    LinkEvent e = LinkEvent::None;
    return WaitUntil([&] {
      e = ReconnectStep();
      if (cond(e)) return true;
      SleepMs(20);
      return false;
    }, limitMs);
  }

  void Open(const std::string& path) {
    OpenPort(path, 115200, 8, 0, 2);  // a pty keeps no parity: 8-N-2 shows the frame
    ASSERT_EQ(Connected.load(), 2) << "errno " << LastOpenError();
    ReconnectStep();  // notes what was opened
  }

  // Unplug: the node goes and the board side hangs up.
  static void Unplug(std::unique_ptr<PtyPair>& board, const std::string& node) {
    std::filesystem::remove(node);
    board.reset();
  }

  FakeUsbTree tree;
};

int Pending() {
  int code = 0;
  std::string t;
  std::array<int, 4> a{};
  return PeekNotice(code, t, a) ? code : 0;
}

TEST_F(ReconnectTest, SamePathComesBackWithTheSameRateAndFrameAndNoBox) {
  const std::string link = tree.Dev("board");
  auto board = std::make_unique<PtyPair>();
  std::filesystem::create_symlink(board->SlavePath(), link);
  Open(link);

  Unplug(board, link);
  ASSERT_TRUE(StepUntil([](LinkEvent) { return ReconnectWaiting(); }));
  EXPECT_EQ(Connected.load(), 0);
  EXPECT_EQ(ReconnectStatusText(), "waiting for " + link);
  EXPECT_EQ(Pending(), 0) << "the loss must not show a box while the link waits";
  // Bytes queued for the lost connection are not for the next one.
  TxPut(std::string_view("stale"));

  board = std::make_unique<PtyPair>();
  std::filesystem::create_symlink(board->SlavePath(), link);
  ASSERT_TRUE(StepUntil([](LinkEvent e) { return e == LinkEvent::Reconnected; }));
  EXPECT_FALSE(ReconnectWaiting());
  EXPECT_EQ(GetPortPath(), link);
  EXPECT_EQ(PortBaud.load(), 115200);
  EXPECT_EQ(SerialSettings.Frame, "8-N-2");
  EXPECT_EQ(ReconnectedLine(link), "\r\n[reconnected to " + link + "]\r\n");

  TxPut(std::string_view("new"));
  const std::vector<std::uint8_t> got = board->Receive(3);
  EXPECT_EQ(std::string(got.begin(), got.end()), "new");
}

TEST_F(ReconnectTest, SameAdapterUnderAnotherNameIsFoundByItsIdentity) {
  auto board = std::make_unique<PtyPair>();
  tree.AddUsbPort("ttyACM0", {"2e8a", "000a", "Pico", "E66", "1-2.3"}, board->SlavePath());
  Open(tree.Dev("ttyACM0"));

  tree.RemovePort("ttyACM0");
  board.reset();
  ASSERT_TRUE(StepUntil([](LinkEvent) { return ReconnectWaiting(); }));

  // Another adapter of the same kind with another serial number is not it.
  PtyPair other;
  tree.AddUsbPort("ttyACM1", {"2e8a", "000a", "Pico", "F77", "1-6"}, other.SlavePath());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ReconnectStep(), LinkEvent::None);
  EXPECT_TRUE(ReconnectWaiting());

  board = std::make_unique<PtyPair>();
  tree.AddUsbPort("ttyACM2", {"2e8a", "000a", "Pico", "E66", "1-1"}, board->SlavePath());
  ASSERT_TRUE(StepUntil([](LinkEvent e) { return e == LinkEvent::Reconnected; }));
  EXPECT_EQ(GetPortPath(), tree.Dev("ttyACM2"));
}

TEST_F(ReconnectTest, UserDisconnectNeverReconnectsAndStopEndsTheWait) {
  const std::string link = tree.Dev("board");
  auto board = std::make_unique<PtyPair>();
  std::filesystem::create_symlink(board->SlavePath(), link);
  Open(link);
  DisconnectAction();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ReconnectStep(), LinkEvent::None);
  EXPECT_FALSE(ReconnectWaiting());
  EXPECT_EQ(Connected.load(), 0);

  // A wait stopped (Ctrl+Space, DISCONNECT, CONNECT) opens nothing when the port returns.
  Open(link);
  Unplug(board, link);
  ASSERT_TRUE(StepUntil([](LinkEvent) { return ReconnectWaiting(); }));
  StopReconnectWait();
  board = std::make_unique<PtyPair>();
  std::filesystem::create_symlink(board->SlavePath(), link);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ReconnectStep(), LinkEvent::None);
  EXPECT_EQ(Connected.load(), 0);
}

TEST_F(ReconnectTest, OptionOffKeepsTheBoxAndOpensNothing) {
  SetAutoReconnect(false);
  const std::string link = tree.Dev("board");
  auto board = std::make_unique<PtyPair>();
  std::filesystem::create_symlink(board->SlavePath(), link);
  Open(link);
  Unplug(board, link);
  // The serial thread's read error ends the connection and its box stays.
  ASSERT_TRUE(WaitUntil([] { return Connected.load() == 0; }));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ReconnectStep(), LinkEvent::None);
  EXPECT_FALSE(ReconnectWaiting());
  EXPECT_EQ(Pending(), 24);

  board = std::make_unique<PtyPair>();
  std::filesystem::create_symlink(board->SlavePath(), link);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ReconnectStep(), LinkEvent::None);
  EXPECT_EQ(Connected.load(), 0);
}

TEST_F(ReconnectTest, AbsentAtStartIsWaitedForAndFailedOpensAreRetriedQuietly) {
  const std::string link = tree.Dev("later");
  BeginReconnectWait(link, 9600, "8-N-2");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReconnectStep(), LinkEvent::None);
  // A node that exists but cannot be opened yet (here: not a terminal) is tried again
  // without a notice.
  { std::ofstream(link) << ""; }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReconnectStep(), LinkEvent::None);
  EXPECT_EQ(Pending(), 0);
  EXPECT_TRUE(ReconnectWaiting());
  std::filesystem::remove(link);

  PtyPair board;
  std::filesystem::create_symlink(board.SlavePath(), link);
  // Not while a transfer cut by the loss is still ending.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReconnectStep(false), LinkEvent::None);
  EXPECT_EQ(Connected.load(), 0);
  ASSERT_TRUE(StepUntil([](LinkEvent e) { return e == LinkEvent::Reconnected; }));
  EXPECT_EQ(PortBaud.load(), 9600);
  EXPECT_EQ(SerialSettings.Frame, "8-N-2");
}

// A plain TCP listener on the loopback stands in for a board behind a network server.
class Listener {
 public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) == 0 && ::listen(fd_, 4) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port_ = ntohs(a.sin_port);
  }
  ~Listener() { ::close(fd_); }
  int Port() const { return port_; }
  // The next connection, or -1 when none came within ms.
  int Accept(int ms) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return -1;
    return ::accept(fd_, nullptr, nullptr);
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST_F(ReconnectTest, NetworkPortIsDialledAgainAfterTheConnectionDrops) {
  Listener server;
  ASSERT_GT(server.Port(), 0);
  const std::string port = "tcp://127.0.0.1:" + std::to_string(server.Port());
  OpenPort(port, 1234567, 8, 0, 1);  // any rate for a network port
  ASSERT_EQ(Connected.load(), 2);
  int peer = server.Accept(3000);
  ASSERT_GE(peer, 0);
  ReconnectStep();
  ASSERT_EQ(::write(peer, "hi", 2), 2);
  EXPECT_TRUE(WaitUntil([] { return RxRing.Backlog() == 2; })) << "backlog " << RxRing.Backlog();

  ::close(peer);  // the server drops the connection
  // The far end is still listening, so the first try after the loss may already succeed.
  ASSERT_TRUE(StepUntil([](LinkEvent e) { return e == LinkEvent::Reconnected; }, 10000))
      << "connected " << Connected.load() << " notice " << Pending();
  EXPECT_EQ(Pending(), 0) << "the loss must not show a box while the link waits";
  EXPECT_EQ(GetPortPath(), port);
  EXPECT_EQ(PortBaud.load(), 1234567);
  peer = server.Accept(3000);
  ASSERT_GE(peer, 0);
  TxPut(std::string_view("back"));
  char buf[8] = {};
  pollfd p{peer, POLLIN, 0};
  ASSERT_GT(::poll(&p, 1, 3000), 0);
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(::read(peer, buf, sizeof buf))), "back");
  ::close(peer);
}

// A port held by another program (EBUSY) is tried again without a box until it is free.
// Root passes the exclusive hold, so the waiting side runs as an unprivileged child.
TEST_F(ReconnectTest, PortInUseIsRetriedQuietlyUntilItIsFree) {
  PtyPair board;
  ASSERT_EQ(chmod(board.SlavePath().c_str(), 0666), 0);
  const int holder = ::open(board.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(ioctl(holder, TIOCEXCL), 0);
  const std::string path = board.SlavePath();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SerialThreadRunning.store(false);  // the thread did not come along into the child
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    BeginReconnectWait(path, 9600, "8-N-1");
    for (int i = 0; i < 3; ++i)
      if (ReconnectStep() != LinkEvent::None || Pending() != 0 || LastOpenError() != EBUSY) _exit(3);
    ioctl(holder, TIOCNXCL);  // the other program lets go
    ::close(holder);
    for (int i = 0; i < 20; ++i)
      if (ReconnectStep() == LinkEvent::Reconnected) _exit(Connected.load() == 2 && Pending() == 0 ? 0 : 4);
    _exit(5);
  }
  ::close(holder);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot drop privileges";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: a busy port gave a notice or a reopen; 4/5: not reopened once free";
}

}  // namespace
