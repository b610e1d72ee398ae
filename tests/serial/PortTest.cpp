// OpenPort / ClosePort on real pseudo-terminals (no serial thread running).
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>

#include "Port.h"
#include "PtyPair.h"
#include "SerialReset.h"

using namespace quillet;
using quillet::test::PtyPair;

namespace {

// Opens and closes real pseudo-terminals through OpenPort and ClosePort and checks the shared
// state they leave: Connected, PortFd, the path, the rate, the saved settings and the pending
// notice. The serial thread is not running, so tests that need it imitate it by setting its flags,
// and one starts it for a moment. Exclusive access is checked directly, or as root in a forked
// child without privileges. The link is reset before and after each test because this state is
// global.
class PortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetSerialLink();
    ASSERT_TRUE(pty.Ok());
  }
  void TearDown() override { test::ResetSerialLink(); }
  PtyPair pty;
};

// Peeks, so the notice stays in the slot for a later TakeNotice. Returns 0 when nothing is pending
// and then leaves the text untouched.
int Pending(std::string* text = nullptr) {
  int code = 0;
  std::string t;
  std::array<int, 4> a{};
  if (!PeekNotice(code, t, a)) return 0;
  if (text) *text = t;
  return code;
}

TEST_F(PortTest, OpensAtRatesAndFramesAndProgramsTheLine) {
  // The requested and the recorded rate are separate columns because 12345 is not supported and
  // must be stored as 38400, the speed really set.
  struct Case { int baud, data, parity, stop; int recordedBaud; speed_t speed; const char* frame; };
  const Case cases[] = {
      {115200, 7, 2, 1, 115200, B115200, "7-E-1"}, {9600, 8, 0, 2, 9600, B9600, "8-N-2"},
      {50, 8, 1, 1, 50, B50, "8-O-1"},             {4000000, 8, 0, 1, 4000000, B4000000, "8-N-1"},
      {12345, 8, 0, 1, 38400, B38400, "8-N-1"},    {921600, 9, -1, 1, 921600, B921600, "9-N-1"},
  };
  for (const Case& c : cases) {
    const Stamp before = NowMs();
    OpenPort(pty.SlavePath(), c.baud, c.data, c.parity, c.stop);
    ASSERT_EQ(Connected.load(), 2) << c.baud << " notice " << Pending();
    ASSERT_GE(PortFd.load(), 0);
    EXPECT_EQ(GetPortPath(), pty.SlavePath());
    EXPECT_EQ(PortBaud.load(), c.recordedBaud);
    EXPECT_EQ(SerialSettings.Port, pty.SlavePath());
    EXPECT_EQ(SerialSettings.Baud, c.recordedBaud);
    EXPECT_EQ(SerialSettings.Frame, c.frame);
    EXPECT_GE(ConnectTime.load(), before);
    // One stamp is used for all four times, so idle periods are counted from the moment of
    // connection.
    EXPECT_EQ(LastRxTime.load(), ConnectTime.load());
    EXPECT_EQ(LastTxTime.load(), ConnectTime.load());
    EXPECT_EQ(LastEscSeqTime.load(), ConnectTime.load());

    termios t{};
    ASSERT_EQ(tcgetattr(PortFd.load(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ(cfgetispeed(&t), c.speed);
    // Parity and stop bits are judged by PARODD and CSTOPB alone: the Linux pty driver forces CS8
    // and clears PARENB, so those cannot be read back here.
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.stop == 2);
    EXPECT_EQ((t.c_cflag & PARODD) != 0, c.parity == 1);
    EXPECT_NE(t.c_cflag & CREAD, 0u);
    EXPECT_NE(t.c_cflag & CLOCAL, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
    const int flags = fcntl(PortFd.load(), F_GETFL);
    EXPECT_NE(flags & O_NONBLOCK, 0);
    EXPECT_EQ(Pending(), 0);
    ClosePort();
  }
}

TEST_F(PortTest, OpeningClearsDisplayPaused) {
  DisplayPaused.store(true);
  OpenPort(pty.SlavePath(), 9600, 8, 0, 1);
  EXPECT_EQ(Connected.load(), 2);
  EXPECT_FALSE(DisplayPaused.load());
}

TEST_F(PortTest, ClosePortTwiceIsHarmless) {
  OpenPort(pty.SlavePath(), 9600, 8, 0, 1);
  // Kept because ClosePort sets PortFd to -1. Asking for the flags of this number afterwards fails
  // if it was really closed.
  const int fd = PortFd.load();
  ASSERT_GE(fd, 0);
  ClosePort();
  EXPECT_EQ(Connected.load(), 0);
  EXPECT_EQ(PortFd.load(), -1);
  EXPECT_EQ(GetPortPath(), "");
  EXPECT_EQ(PortBaud.load(), 0);
  EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "descriptor left open";
  ClosePort();
  EXPECT_EQ(PortFd.load(), -1);
  EXPECT_EQ(Pending(), 0);
  // SerialSettings keeps what was opened.
  EXPECT_EQ(SerialSettings.Port, pty.SlavePath());
  DisconnectAction();  // offline: nothing happens
  EXPECT_EQ(Connected.load(), 0);
}

TEST_F(PortTest, FailedOpenGivesNotice21AndClosesThePreviousPort) {
  OpenPort(pty.SlavePath(), 9600, 8, 0, 1);
  const int old = PortFd.load();
  ASSERT_EQ(Connected.load(), 2);
  const std::string missing = "/dev/quillet-no-such-device";
  // The old port is closed even though the new one cannot be opened, so a failed switch ends
  // offline and not on the previous device.
  OpenPort(missing, 9600, 8, 0, 1);
  EXPECT_EQ(Connected.load(), 0);
  EXPECT_EQ(PortFd.load(), -1);
  EXPECT_EQ(fcntl(old, F_GETFD), -1) << "old port left open";
  std::string text;
  EXPECT_EQ(Pending(&text), 21);
  EXPECT_EQ(text, missing);
  EXPECT_EQ(SerialSettings.Port, pty.SlavePath()) << "settings of a failed open must stay";
}

TEST_F(PortTest, OpenWhileOpenClosesTheOldPortFirst) {
  PtyPair other;
  ASSERT_TRUE(other.Ok());
  OpenPort(pty.SlavePath(), 9600, 8, 0, 1);
  const int old = PortFd.load();
  OpenPort(other.SlavePath(), 19200, 8, 0, 1);
  EXPECT_EQ(Connected.load(), 2);
  EXPECT_EQ(GetPortPath(), other.SlavePath());
  EXPECT_EQ(PortBaud.load(), 19200);
  // The kernel hands out the lowest free number, so the new port often gets the old one's
  // descriptor. The check would then look at the new port and fail wrongly.
  if (PortFd.load() != old) {
    EXPECT_EQ(fcntl(old, F_GETFD), -1);
  }
}

// TIOCEXCL: a second open of the device is refused (root bypasses it, so as root the
// check runs in a child that drops to an unprivileged user).
TEST_F(PortTest, SecondOpenIsRefusedByExclusiveMode) {
  OpenPort(pty.SlavePath(), 9600, 8, 0, 1);
  ASSERT_EQ(Connected.load(), 2);
  if (geteuid() != 0) {
    const int fd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    // Saved at once, because the close below could change errno.
    const int err = errno;
    if (fd >= 0) ::close(fd);
    EXPECT_LT(fd, 0);
    EXPECT_EQ(err, EBUSY);
    return;
  }
  // Opens the node to everyone, so that a refusal in the child comes from exclusive mode and not
  // from file permissions.
  ASSERT_EQ(chmod(pty.SlavePath().c_str(), 0666), 0);
  const std::string path = pty.SlavePath();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, since after setuid the process may no longer change it. _exit ends the
    // child without running the test framework's or the parent's cleanup a second time.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    // Exit codes: 0 for the expected EBUSY, 1 if the open succeeded, 3 for another error; 2 above
    // means that privileges could not be dropped.
    _exit(fd < 0 && errno == EBUSY ? 0 : fd < 0 ? 3 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot drop privileges to check TIOCEXCL";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "an unprivileged open of the held device was not refused with EBUSY";
}

// A device held in exclusive mode by someone else cannot be opened: notice 21.
TEST_F(PortTest, DeviceHeldExclusivelyGivesNotice21) {
  const int holder = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(holder, 0);
  // The mark belongs to the terminal and lasts while it is open, so the holder must stay open
  // until OpenPort has been tried.
  ASSERT_EQ(ioctl(holder, TIOCEXCL), 0);
  if (geteuid() != 0) {
    OpenPort(pty.SlavePath(), 9600, 8, 0, 1);
    std::string text;
    EXPECT_EQ(Pending(&text), 21);
    EXPECT_EQ(text, pty.SlavePath());
    EXPECT_EQ(Connected.load(), 0);
    ::close(holder);
    return;
  }
  ASSERT_EQ(chmod(pty.SlavePath().c_str(), 0666), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    OpenPort(pty.SlavePath(), 9600, 8, 0, 1);
    // The child has its own copy of the notice slot, so the code travels back as the exit status.
    // 99 and 100 stay clear of the expected 21.
    _exit(Connected.load() == 0 ? PendingNoticeCode() : 99);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ::close(holder);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 100) GTEST_SKIP() << "cannot drop privileges";
  EXPECT_EQ(WEXITSTATUS(status), 21);
}

// ClosePort found the serial thread inside a call on the descriptor: it must not close
// under that call, and a new open is refused with the busy notice until the thread has
// closed the old descriptor.
TEST_F(PortTest, CloseUnderAStuckCallIsLeftToTheThread) {
  OpenPort(pty.SlavePath(), 9600, 8, 0, 1);
  const int fd = PortFd.load();
  ThreadCallFd.store(fd);  // as if the thread were stuck in a read on it
  SerialBusyStep.store(6);
  ClosePort();
  ThreadCallFd.store(-1);
  EXPECT_EQ(Connected.load(), 0);
  EXPECT_EQ(PortFd.load(), -1);
  // ClosePort has gone offline but parked the descriptor here. Closing it now would free its
  // number, and the running call could end up on an unrelated file.
  EXPECT_EQ(OrphanFd.load(), fd);
  EXPECT_NE(fcntl(fd, F_GETFD), -1) << "closed under a running call";

  SerialBusyStep.store(6);
  // Step 6 with the read flag makes the refusal name the blocked call: the notice arrives as 11
  // with arguments 6 and 1.
  SerialInRead.store(true);
  OpenPort(pty.SlavePath(), 9600, 8, 0, 1);
  SerialInRead.store(false);
  int code = 0;
  std::string text;
  std::array<int, 4> args{};
  ASSERT_TRUE(TakeNotice(code, text, args));
  EXPECT_EQ(code, 11);
  EXPECT_EQ(args[0], 6);
  EXPECT_EQ(args[1], 1);
  EXPECT_EQ(Connected.load(), 0);

  // The thread closes the orphan at its next turn; then opening works again.
  StartSerialThread();
  // OrphanFd returning to -1 is the sign that the thread has closed the descriptor; the wait is
  // bounded so that a failure ends the test.
  ASSERT_TRUE(test::WaitUntil([] { return OrphanFd.load() == -1; }));
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
  OpenPort(pty.SlavePath(), 9600, 8, 0, 1);
  EXPECT_EQ(Connected.load(), 2);
  ClosePort();
  StopSerialThread();
}

TEST_F(PortTest, ModemLineCallsWithoutPortAreHarmless) {
  // An arbitrary value, to show that a failed query leaves the caller's variable alone. The two
  // calls at the end return nothing and just have to come back.
  int bits = 77;
  EXPECT_FALSE(QueryModemLines(bits));
  EXPECT_EQ(bits, 77);
  SetModemBits(TIOCM_DTR, true);
  SendBreak();
}

}  // namespace

namespace {

// As an unprivileged user (a child of a root test drops to nobody): the errno and group
// OpenPort leaves in notice 21, as "code errno gid" in the exit status bits.
struct Refusal {
  int code = 0, err = 0, gid = 0;
  bool skipped = false;
};

Refusal OpenAsNobody(const std::string& path) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {0, 0, 0, true};
  const pid_t child = fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    int out[3] = {-1, 0, 0};
    if (geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0)) {
      OpenPort(path, 9600, 8, 0, 1);
      std::string text;
      std::array<int, 4> args{};
      int code = 0;
      PeekNotice(code, text, args);
      out[0] = code;
      out[1] = args[0];
      out[2] = args[1];
    }
    (void)!::write(pipeFds[1], out, sizeof out);
    _exit(0);
  }
  ::close(pipeFds[1]);
  int in[3] = {-1, 0, 0};
  const bool got = ::read(pipeFds[0], in, sizeof in) == sizeof in;
  ::close(pipeFds[0]);
  waitpid(child, nullptr, 0);
  if (!got || in[0] < 0) return {0, 0, 0, true};
  return {in[0], in[1], in[2], false};
}

}  // namespace

// The notice of a refused open carries the reason and the node's group, so that it can
// tell the user about the dialout group or the other program.
TEST_F(PortTest, RefusedOpensCarryTheReasonAndTheGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a node another user cannot open";
  ASSERT_EQ(chown(pty.SlavePath().c_str(), 0, 20), 0);  // group dialout on Debian
  ASSERT_EQ(chmod(pty.SlavePath().c_str(), 0660), 0);
  Refusal r = OpenAsNobody(pty.SlavePath());
  if (r.skipped) GTEST_SKIP() << "cannot drop privileges";
  EXPECT_EQ(r.code, 21);
  EXPECT_EQ(r.err, EACCES);
  EXPECT_EQ(r.gid, 20);

  ASSERT_EQ(chmod(pty.SlavePath().c_str(), 0666), 0);
  const int holder = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(ioctl(holder, TIOCEXCL), 0);
  r = OpenAsNobody(pty.SlavePath());
  ::close(holder);
  EXPECT_EQ(r.code, 21);
  EXPECT_EQ(r.err, EBUSY);
}
