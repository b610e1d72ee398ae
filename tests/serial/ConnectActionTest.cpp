// The CONNECT action with a stand-in for the dialog.
#include <gtest/gtest.h>
#include <termios.h>

#include "ConnectAction.h"
#include "PtyPair.h"
#include "SerialReset.h"

using namespace quillet;
using quillet::test::PtyPair;

namespace {

// Runs ConnectAction with lambdas in place of the dialog and a pseudo-terminal as the port. Its
// first argument is true for the menu, which asks each time, and false for the hot key, which
// tries the saved settings first. The dialog talks to the action through DialogPort, DialogBaud
// and DialogFrame, and its return value confirms or cancels. Results are read from process-wide
// state such as Connected, SerialSettings and the notice slot, so the fixture resets the link
// around each test.
std::atomic<Stamp> FakeNow{1'000'000};
// Stands still between calls, which makes the 300 ms limit testable to the millisecond.
Stamp FakeClock() { return FakeNow.load(); }

class ConnectActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetSerialLink();
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without a usable
    // pty.
    ASSERT_TRUE(pty.Ok());
    SerialCycleTime.store(NowMs());  // a live heartbeat
    DialogPort.clear();
    DialogBaud = 0;
    DialogFrame = "8-N-1";
  }
  void TearDown() override {
    // The fake clock must not outlive its test, since the next SetUp stamps the heartbeat with
    // NowMs().
    SetClockForTesting(nullptr);
    test::ResetSerialLink();
  }
  PtyPair pty;
  int dialogCalls = 0;
};

TEST_F(ConnectActionTest, StuckSerialThreadGivesTheBusyNoticeInsteadOfTheDialog) {
  SetClockForTesting(&FakeClock);
  SerialBusyStep.store(7);
  SerialInRead.store(false);
  SerialInWrite.store(true);
  auto dialog = [&] {
    ++dialogCalls;
    return false;
  };
  SerialCycleTime.store(FakeNow.load() - 300);  // exactly 300 ms: not yet busy
  ConnectAction(true, dialog);
  EXPECT_EQ(dialogCalls, 1);
  EXPECT_EQ(PendingNoticeCode(), 0);

  // One millisecond more crosses the limit: the dialog count stays at 1 and notice 11 is raised.
  SerialCycleTime.store(FakeNow.load() - 301);
  ConnectAction(true, dialog);
  EXPECT_EQ(dialogCalls, 1);
  int code = 0;
  std::string text;
  std::array<int, 4> args{};
  ASSERT_TRUE(TakeNotice(code, text, args));
  EXPECT_EQ(code, 11);
  // The step, the in-read flag and the in-write flag, in that order, then an unused 0.
  EXPECT_EQ(args, (std::array<int, 4>{7, 0, 1, 0}));
  SerialBusyStep.store(0);
  SerialInWrite.store(false);
}

TEST_F(ConnectActionTest, HotKeyReconnectsWithSavedSettingsWithoutDialog) {
  SerialSettings = {pty.SlavePath(), 115200, "8-O-2"};
  // The comma expression counts the call and then confirms, so a dialog shown by mistake is
  // noticed in dialogCalls.
  ConnectAction(false, [&] { return ++dialogCalls, true; });
  EXPECT_EQ(dialogCalls, 0);
  ASSERT_EQ(Connected.load(), 2);
  EXPECT_EQ(PortBaud.load(), 115200);
  EXPECT_EQ(SerialSettings.Port, pty.SlavePath());
  EXPECT_EQ(SerialSettings.Frame, "8-O-2");
  termios t{};
  ASSERT_EQ(tcgetattr(PortFd.load(), &t), 0);
  // Frame 8-O-2 must reach the device: CSTOPB means two stop bits and PARODD odd parity.
  EXPECT_NE(t.c_cflag & CSTOPB, 0u);
  EXPECT_NE(t.c_cflag & PARODD, 0u);
}

TEST_F(ConnectActionTest, FailedQuickReconnectLeadsToTheDialogNextTime) {
  SerialSettings = {"/dev/quillet-gone", 9600, "7-E-1"};
  ConnectAction(false, [&] { return ++dialogCalls, true; });
  EXPECT_EQ(dialogCalls, 0);
  EXPECT_EQ(Connected.load(), 0);
  EXPECT_EQ(PendingNoticeCode(), 21);
  // A failed reconnect empties the saved settings, so the next hot key asks instead of retrying
  // the same port.
  EXPECT_EQ(SerialSettings.Port, "");
  EXPECT_EQ(SerialSettings.Baud, 0);
  EXPECT_EQ(SerialSettings.Frame, "8-N-1");

  // The dialog comes next time, preset to what failed (not to the first port listed).
  ConnectAction(false, [&] {
    ++dialogCalls;
    EXPECT_EQ(DialogPort, "/dev/quillet-gone");
    EXPECT_EQ(DialogBaud, 9600);
    EXPECT_EQ(DialogFrame, "7-E-1");
    return false;
  });
  EXPECT_EQ(dialogCalls, 1);
  EXPECT_EQ(Connected.load(), 0);
  // Also from the menu, until a dialog is confirmed.
  ConnectAction(true, [&] {
    ++dialogCalls;
    EXPECT_EQ(DialogPort, "/dev/quillet-gone");
    // The cancelled dialog before this one did not use up the failed preset; confirming with a
    // working port does.
    DialogPort = pty.SlavePath();
    return true;
  });
  ASSERT_EQ(Connected.load(), 2);
  ClosePort();
  // With the saved settings emptied too, an empty DialogPort shows that the failed port is
  // forgotten after a successful connection.
  SerialSettings = {};
  ConnectAction(true, [&] {
    EXPECT_EQ(DialogPort, "");
    return false;
  });
}

TEST_F(ConnectActionTest, MenuAlwaysShowsTheDialogPresetToTheSavedSettings) {
  SerialSettings = {"/dev/ttyUSB7", 57600, "7-E-1"};
  ConnectAction(true, [&] {
    ++dialogCalls;
    EXPECT_EQ(DialogPort, "/dev/ttyUSB7");
    EXPECT_EQ(DialogBaud, 57600);
    EXPECT_EQ(DialogFrame, "7-E-1");
    // The answer overwrites the presets in place; after true is returned, these values are opened
    // and become the saved settings.
    DialogPort = pty.SlavePath();
    DialogBaud = 9600;
    DialogFrame = "8-N-2";
    return true;
  });
  EXPECT_EQ(dialogCalls, 1);
  ASSERT_EQ(Connected.load(), 2);
  EXPECT_EQ(SerialSettings.Port, pty.SlavePath());
  EXPECT_EQ(SerialSettings.Baud, 9600);
  EXPECT_EQ(SerialSettings.Frame, "8-N-2");
}

TEST_F(ConnectActionTest, CancelOpensNothing) {
  SerialSettings = {pty.SlavePath(), 9600, "8-N-1"};
  ConnectAction(true, [&] { return ++dialogCalls, false; });
  EXPECT_EQ(dialogCalls, 1);
  EXPECT_EQ(Connected.load(), 0);
  EXPECT_EQ(PendingNoticeCode(), 0);
  EXPECT_EQ(SerialSettings.Port, pty.SlavePath()) << "cancel keeps the settings";
}

TEST_F(ConnectActionTest, ShortFrameFromTheDialogOpensWithDefaultsForTheMissingPart) {
  ConnectAction(true, [&] {
    DialogPort = pty.SlavePath();
    DialogBaud = 19200;
    DialogFrame.assign(1, '7');  // (assign: GCC 12 warns falsely on = "7")
    return true;
  });
  ASSERT_EQ(Connected.load(), 2);
  // The given 7 is kept, and the missing parity and stop bits are filled in as N and 1.
  EXPECT_EQ(SerialSettings.Frame, "7-N-1");
}

}  // namespace
