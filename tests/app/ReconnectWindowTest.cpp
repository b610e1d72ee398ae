// The reconnect watch in the real window (offscreen): the status line while the link
// waits, the local line when the board is back, and Ctrl+Space / DISCONNECT / CONNECT
// ending the wait.  A pty behind a link stands in for the board.
#include <gtest/gtest.h>
#include <pty.h>

#include <QLabel>
#include <QTest>
#include <filesystem>
#include <functional>

#include "AppFixture.h"
#include "ConnectDialog.h"
#include "ModalHelper.h"
#include "PopupMenu.h"
#include "Reconnect.h"

namespace quillet::testing {
namespace {

class ReconnectWindow : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    SetAutoReconnect(true);
    link_ = home_ / "board";
  }
  void TearDown() override {
    StopReconnectWait();
    if (board_ >= 0) close(board_);
    AppFixture::TearDown();
  }
  // A new board: a fresh pty under the same link.
  void PlugIn() {
    int slave = -1;
    char name[128];
    ASSERT_EQ(openpty(&board_, &slave, name, nullptr, nullptr), 0);
    close(slave);
    std::filesystem::create_symlink(name, link_);
  }
  void Unplug() {
    std::filesystem::remove(link_);
    close(board_);
    board_ = -1;
  }
  // Runs the watch as its timer would, until cond holds (a generous bound).
  bool StepUntil(const std::function<bool()>& cond) {
    for (int t = 0; t < 5000; t += 20) {
      form_->Timer5Timer();
      Tick();
      if (cond()) return true;
      QTest::qWait(20);
    }
    return false;
  }
  // Connected to a board that is then unplugged: the watch waits for it.
  void ConnectThenUnplug(int baud = 115200, int stopBits = 1) {
    PlugIn();
    OpenPort(link_, baud, 8, 0, stopBits);
    ASSERT_EQ(Connected.load(), 2);
    form_->Timer5Timer();
    Unplug();
    ASSERT_TRUE(StepUntil([] { return ReconnectWaiting(); }));
  }
  bool ScreenShows(const std::string& text) {
    for (int r = 1; r <= 24; ++r)
      if (Row(r).find(text) != std::string::npos) return true;
    return false;
  }

  std::string link_;
  int board_ = -1;
};

TEST_F(ReconnectWindow, WaitShowsInTheStatusLineAndTheReturnOnScreen) {
  ConnectThenUnplug();
  EXPECT_TRUE(form_->Label10->isVisible());
  EXPECT_EQ(form_->Label10->text().toStdString(), "waiting for " + link_);
  // DISCONNECT is offered to stop the wait, CONNECT to choose another port.
  form_->PopupMenu1Popup();
  EXPECT_TRUE(form_->Popup->MenuItem1B->isVisible());
  EXPECT_TRUE(form_->Popup->MenuItem1A->isVisible());

  PlugIn();
  ASSERT_TRUE(StepUntil([] { return Connected.load() == 2; }));
  EXPECT_FALSE(form_->Label10->isVisible());
  EXPECT_TRUE(ScreenShows("[reconnected to " + link_ + "]"));
  EXPECT_EQ(GetPortPath(), link_);
}

TEST_F(ReconnectWindow, CtrlSpaceAndDisconnectStopTheWait) {
  for (bool hotKey : {true, false}) {
    SCOPED_TRACE(hotKey ? "Ctrl+Space" : "DISCONNECT");
    ConnectThenUnplug();
    if (hotKey) form_->MenuItem1AClick(false);  // what Ctrl+Space does while offline
    else form_->MenuItem1BClick();
    EXPECT_FALSE(ReconnectWaiting());
    PlugIn();
    for (int i = 0; i < 10; ++i) form_->Timer5Timer();
    EXPECT_EQ(Connected.load(), 0) << "a stopped wait must not reconnect";
    Tick();
    EXPECT_FALSE(form_->Label10->isVisible());
    Unplug();
  }
}

// CONNECT while the link waits ends the wait and opens the dialog preset to the port
// waited for, marked as not present, at its rate and frame.
TEST_F(ReconnectWindow, ConnectStopsTheWaitAndOffersThePortWaitedFor) {
  ConnectThenUnplug(19200, 2);
  QString shownPort, shownRate, shownFrame;
  bool waitingWhileShown = true;
  testing_support::WhenModal<TForm3>([&](TForm3* d) {
    shownPort = d->ComboBox1->currentText();
    shownRate = d->ComboBox2->currentText();
    shownFrame = d->Label3->text();
    waitingWhileShown = ReconnectWaiting();
    d->Button1Click();
  });
  form_->MenuItem1AClick(true);
  EXPECT_FALSE(waitingWhileShown);
  EXPECT_EQ(shownPort.toStdString(), link_ + " (not present)");
  EXPECT_EQ(shownRate, QStringLiteral("19200"));
  EXPECT_EQ(shownFrame, QStringLiteral("8-N-2"));
  EXPECT_FALSE(ReconnectWaiting());
}

}  // namespace
}  // namespace quillet::testing
