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
  bool ScreenShows(const std::string& text) {
    for (int r = 1; r <= 24; ++r)
      if (Row(r).find(text) != std::string::npos) return true;
    return false;
  }

  std::string link_;
  int board_ = -1;
};

TEST_F(ReconnectWindow, WaitShowsInTheStatusLineAndTheReturnOnScreen) {
  PlugIn();
  OpenPort(link_, 115200, 8, 0, 1);
  ASSERT_EQ(Connected.load(), 2);
  form_->Timer5Timer();
  Unplug();
  ASSERT_TRUE(StepUntil([] { return ReconnectWaiting(); }));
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
    PlugIn();
    OpenPort(link_, 115200, 8, 0, 1);
    ASSERT_EQ(Connected.load(), 2);
    form_->Timer5Timer();
    Unplug();
    ASSERT_TRUE(StepUntil([] { return ReconnectWaiting(); }));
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

}  // namespace
}  // namespace quillet::testing
