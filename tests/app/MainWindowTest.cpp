// The main window as a user meets it: geometry, the status line, the drain with its
// answers to the device, keys and mouse through Qt events, the select/copy view.
#include <QTest>

#include "AppFixture.h"
#include "Keyboard.h"
#include "PopupMenu.h"

namespace quillet::testing {
namespace {

using MainWindow = AppFixture;

// The width is 80 cells plus 4 pixels. The height takes 24 rows and the same 4 pixels, starting
// from wherever Shape1 begins, so it follows the status line above it. Equal minimum and maximum
// sizes keep the window from being resized.
TEST_F(MainWindow, HasTheFixedSizeOfTheFramePlusTheStatusLine) {
  TForm1& f = *form_;
  EXPECT_GE(f.CellWidth, 8);
  EXPECT_EQ(f.width(), 80 * f.CellWidth + 4);
  EXPECT_EQ(f.height(), f.Shape1->y() + 24 * f.CellHeight + 4);
  EXPECT_EQ(f.minimumSize(), f.maximumSize());
  EXPECT_EQ(f.Image1->size(), QSize(80 * f.CellWidth, 24 * f.CellHeight));
  EXPECT_EQ(f.Term.Graphics.Picture().size(), f.Image1->size());
  EXPECT_EQ(f.Label1->pos(), QPoint(2, 2));
  EXPECT_EQ(f.Label2->pos(), QPoint(175, 2));
  EXPECT_EQ(f.Panel2->pos(), QPoint(0, 0));  // the volume pop-up is not moved with the labels
  EXPECT_EQ(f.Panel1->pos(), QPoint(2, f.Label1->height() + 6));
  EXPECT_FALSE(f.Term.Graphics.Visible());
}

TEST_F(MainWindow, TimersStartOnlyAtTheFirstActivation) {
  // SetUp has already activated its form and stopped the timers, so only a newly built form can
  // show the state before activation. The old one is destroyed first because a plain assignment
  // would build the second form while the first still exists.
  form_.reset();
  form_ = std::make_unique<TForm1>();
  EXPECT_FALSE(form_->Timer1->isActive());
  EXPECT_FALSE(form_->Timer4->isActive());
  form_->ApplicationPropertiesActivate();
  EXPECT_TRUE(form_->Timer1->isActive());
  EXPECT_TRUE(form_->Timer3->isActive());
  EXPECT_TRUE(form_->Timer4->isActive());
}

// The first field is the last received character in hex, so 'B' gives 42 and 'x' gives 78. The key
// code is hex too, 10 giving 0A, except that 255 is shown as \n.
TEST_F(MainWindow, StatusLineShowsCharacterCursorAndKey) {
  Feed("AB");
  Tick();  // the status line shows what the previous tick's drain left
  EXPECT_EQ(form_->Label1->text().toStdString(), "42 row=01 col=03 key=00");
  form_->Keys->LastKeyCode = 255;
  Tick();
  EXPECT_EQ(form_->Label1->text().toStdString(), "42 row=01 col=03 key=\\n");
  form_->Keys->LastKeyCode = 10;
  // The carriage return goes back to column 1 and 80 characters then fill the row. The cursor
  // stands at column 81 without having moved to row 2.
  Feed("\r" + std::string(80, 'x'));
  Tick();
  EXPECT_EQ(form_->Label1->text().toStdString(), "78 row=01 col=81 key=0A");
  // A pending wrap shows the block on column 80.
  EXPECT_EQ(form_->VTcursor->pos(), QPoint(79 * form_->CellWidth, 0));
  EXPECT_FALSE(form_->Label2->isVisible());  // offline: no ages
}

TEST_F(MainWindow, RingUsageAndBacklogFlagWithHysteresis) {
  // The ring must still hold its bytes when the tick measures it, so the display is paused to hold
  // back the drain.
  DisplayPaused.store(true);
  const std::string chunk(1000, 'x');
  auto fill = [&](int percent) {
    RxDiscard();
    // The product is taken in 64 bits so that it cannot overflow an int. The extra 100 bytes lift
    // the level just over the wanted percentage, so that rounding down gives that number and not
    // the one below.
    const int n = static_cast<int>(std::int64_t(percent) * RxRingSize / 100) + 100;
    for (int done = 0; done < n; done += 1000)
      RxPut(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(chunk.data()),
                                          std::min(1000, n - done)));
  };
  fill(7);
  Tick();
  EXPECT_EQ(form_->Label4->text(), "07%");
  fill(99);
  Tick();
  EXPECT_EQ(form_->Label4->text(), "99%");
  EXPECT_TRUE(form_->Term.Text.RxBacklogHigh);
  // On the way down from 99% the flag still holds at 96% and is gone at 94%. The order of the
  // fills matters, since the state at 96% is checked only after the flag was set.
  fill(96);
  Tick();
  EXPECT_TRUE(form_->Term.Text.RxBacklogHigh);
  fill(94);
  Tick();
  EXPECT_FALSE(form_->Term.Text.RxBacklogHigh);
}

TEST_F(MainWindow, EnqIsAnsweredOnlyOnlineAndNotWhilePasting) {
  Feed("\x05");
  EXPECT_EQ(Row(1).substr(0, 1), " ");
  ConnectPty();
  // The literal is split because a hex escape takes in every hex digit after it, and the b would
  // become part of the number.
  Feed("a\x05" "b");
  EXPECT_EQ(ReadDevice(), "\x06");
  EXPECT_EQ(Row(1).substr(0, 2), "ab");
  // A nonzero PastePos marks a paste as running. The ENQ must then stay unanswered, as an extra
  // byte would land in the middle of the pasted text.
  PastePos = 1;
  PasteLen = 5;
  Feed("\x05");
  PastePos = 0;
  EXPECT_EQ(ReadDevice(200), "");
}

TEST_F(MainWindow, ReceivedTextReachesTheScreenThroughThePort) {
  ConnectPty();
  const char text[] = "\x1b[2J\x1b[3;5HREADY\r\n> ";
  ASSERT_EQ(write(master_, text, sizeof text - 1), static_cast<ssize_t>(sizeof text - 1));
  // The bytes come in through the port at their own pace, so up to 50 rounds of 20 ms are allowed.
  // Timer1 is stopped, and without the Tick nothing would be drained to the screen.
  for (int i = 0; i < 50 && Row(4).substr(0, 2) != "> "; ++i) {
    QTest::qWait(20);
    Tick();
  }
  EXPECT_EQ(Row(3).substr(4, 5), "READY");
  EXPECT_EQ(Row(4).substr(0, 2), "> ");
  EXPECT_TRUE(form_->Label2->isVisible());
  EXPECT_TRUE(form_->windowTitle().contains(":115200   Quillet (LINUX)"));
}

TEST_F(MainWindow, KeysThroughTheWindowEchoOfflineAndGoToTheDeviceOnline) {
  QTest::keyClick(form_.get(), Qt::Key_A, Qt::NoModifier);
  QTest::keyClick(form_.get(), Qt::Key_Up);
  // Offline, the escape sequence of the Up key is spelled out on the screen and does not move the
  // cursor.
  EXPECT_EQ(Row(1).substr(0, 9), "a esc\"[A\"");
  ConnectPty();
  QTest::keyClicks(form_.get(), "hi");
  QTest::keyClick(form_.get(), Qt::Key_Return);
  QTest::keyClick(form_.get(), Qt::Key_Up);
  QTest::keyClick(form_.get(), Qt::Key_F5);
  QTest::keyClick(form_.get(), Qt::Key_Return, Qt::AltModifier);
  // Return sends CR alone and Alt+Return sends CR LF. The latter is recorded as key code 255, the
  // value the status line shows as \n.
  EXPECT_EQ(ReadDevice(), "hi\r\x1b[A\x1b[15~\r\n");
  EXPECT_EQ(form_->Keys->LastKeyCode, 255);
  // Ctrl+Space disconnects.
  QTest::keyClick(form_.get(), Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(Connected.load(), 0);
}

TEST_F(MainWindow, F12ArmsTheXModemWatchForAQuarterSecond) {
  ConnectPty();
  QTest::keyClick(form_.get(), Qt::Key_F12);
  EXPECT_EQ(ReadDevice(), "\x1b[24~");
  EXPECT_EQ(form_->Term.XModemArmMs, 250);
  // The line is cut in two so that the match has to carry over from one tick to the next.
  Feed("XMODEM SE");
  Feed("ND\r\n");
  // Only the request is checked. The transfer itself runs from Timer3Timer, and Timer3 is stopped
  // here.
  EXPECT_TRUE(form_->Term.XModemSaveActive);
  EXPECT_TRUE(form_->Term.XModemStartRequest);
  form_->Term.XModemSaveActive = form_->Term.XModemStartRequest = false;
  // Without the key (or once the 250 ms are over) the same line starts nothing.
  for (int i = 0; i < 20; ++i) Tick();
  EXPECT_EQ(form_->Term.XModemArmMs, 0);
  Feed("XMODEM SEND\r\n");
  EXPECT_FALSE(form_->Term.XModemSaveActive);
}

TEST_F(MainWindow, SelectCopyViewShowsTheScreenAndKeepsKeysFromTheDevice) {
  ConnectPty();
  Feed("first line   \r\n\r\nthird\xb0\x1b[24;1Hlast");
  form_->MenuItem3Click();
  ASSERT_TRUE(form_->Memo1->isVisible());
  EXPECT_EQ(form_->Memo1->size(), form_->Image1->size());
  const QString text = form_->Memo1->toPlainText();
  // Blanks at the end of a row are dropped, the empty second row is kept, and the byte B0 comes
  // out as a question mark.
  EXPECT_TRUE(text.startsWith("first line\n\nthird?\n"));
  // All 24 rows are present, so there are 23 line ends between them.
  EXPECT_EQ(text.count('\n'), 23);
  EXPECT_TRUE(text.endsWith("\nlast"));
  QTest::keyClick(form_->Memo1, Qt::Key_X);
  QTest::keyClick(form_->Memo1, Qt::Key_F5);
  // In this view Ctrl+C belongs to copying and must not count as the abort key.
  QTest::keyClick(form_->Memo1, Qt::Key_C, Qt::ControlModifier);
  EXPECT_FALSE(form_->Keys->AbortKeyTyped);
  EXPECT_TRUE(form_->Memo1->isVisible());
  QTest::keyClick(form_->Memo1, Qt::Key_Escape);
  EXPECT_FALSE(form_->Memo1->isVisible());
  EXPECT_EQ(form_->Memo1->size(), QSize(94, 90));
  EXPECT_EQ(ReadDevice(200), "");
}

TEST_F(MainWindow, MouseClicksAreReportedInTheModeTheDeviceAskedFor) {
  ConnectPty();
  Feed("\x1b[?1000h\x1b[?1006h");
  // Reported cells count from 1, so column 10, row 5 begins 9 widths and 4 heights in. The 2 extra
  // pixels keep the point off the cell's edge.
  const QPoint cell10x5(9 * form_->CellWidth + 2, 4 * form_->CellHeight + 2);
  QTest::mouseClick(form_->Panel1, Qt::LeftButton, Qt::ControlModifier, cell10x5);
  // The button code 16 is the left button, 0, plus 16 for Ctrl. The final M is the press and the
  // final m the release.
  EXPECT_EQ(ReadDevice(), "\x1b[<16;10;5M\x1b[<16;10;5m");
  QTest::mouseClick(form_->Panel1, Qt::RightButton, Qt::NoModifier, cell10x5);
  EXPECT_EQ(ReadDevice(200), "");
}

TEST_F(MainWindow, MenuFollowsTheConnectionAndPaste) {
  form_->PopupMenu1Popup();
  EXPECT_TRUE(form_->Popup->MenuItem1A->isVisible());
  EXPECT_FALSE(form_->Popup->MenuItem1B->isVisible());
  EXPECT_FALSE(form_->Popup->MenuItem4A1->isEnabled());
  ConnectPty();
  PastePos = 1;
  // The handler sets the entries from the state at the moment of the call, so it runs again after
  // the connection and paste have changed.
  form_->PopupMenu1Popup();
  EXPECT_FALSE(form_->Popup->MenuItem1A->isVisible());
  EXPECT_TRUE(form_->Popup->MenuItem1B->isVisible());
  EXPECT_TRUE(form_->Popup->MenuItem4B->isVisible());
  EXPECT_FALSE(form_->Popup->MenuItem4A->menuAction()->isVisible());
  PastePos = 0;
}

TEST_F(MainWindow, FullResetFromTheMenuClearsModesAndRings) {
  Feed("\x1b[5;20r\x1b[4h\x1b[31mX");
  // No tick follows, so these six bytes are still queued when the reset is triggered and only the
  // reset can empty the ring.
  RxPut(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("queued"), 6));
  form_->Popup->MenuItem9D->trigger();
  EXPECT_EQ(form_->Term.Text.ScrollTop, 1);
  EXPECT_EQ(form_->Term.Text.ScrollBottom, 24);
  EXPECT_FALSE(form_->Term.Text.InsertMode);
  EXPECT_TRUE(RxRing.Empty());
  EXPECT_EQ(Row(1), std::string(80, ' '));
}

}  // namespace
}  // namespace quillet::testing

namespace quillet::testing {
namespace {

using Restart = AppFixture;

TEST_F(Restart, SettingsAndPaletteSurviveARestart) {
  const int cw = form_->CellWidth, ch = form_->CellHeight;
  form_->Popup->MenuItem6B->trigger();  // Green
  form_->Popup->MenuItem7C->trigger();  // bright #2
  Palette[4] = 0x123456;
  SerialSettings = {"/dev/ttyUSB7", 57600, "7-E-1"};
  form_->close();
  form_.reset();
  // These two are globals and outlive the form. Without putting them back to defaults, the checks
  // below would pass even if nothing had been loaded.
  Palette = DefaultPalette;
  SerialSettings = {};
  form_ = std::make_unique<TForm1>();
  EXPECT_EQ(form_->CellWidth, cw);
  EXPECT_EQ(form_->CellHeight, ch);
  EXPECT_EQ(form_->Term.Text.DefaultForeground, 2);
  EXPECT_EQ(form_->Term.Text.DimMode, 2);
  EXPECT_TRUE(form_->Popup->MenuItem6B->isChecked());
  EXPECT_TRUE(form_->Popup->MenuItem7C->isChecked());
  EXPECT_EQ(Palette[4], 0x123456u);
  EXPECT_EQ(SerialSettings.Port, "/dev/ttyUSB7");
  EXPECT_EQ(SerialSettings.Baud, 57600);
  EXPECT_EQ(SerialSettings.Frame, "7-E-1");
}

TEST_F(Restart, ClosingDuringATransferEndsTheTransferFirst) {
  ConnectPty();
  form_->Term.XModemSaveActive = form_->Term.XModemStartRequest = true;
  // The close request arrives while Timer3Timer below is still on the stack, since the transfer
  // processes events as it waits.
  QTimer::singleShot(200, form_.get(), [this] { form_->close(); });
  form_->Timer3Timer();  // the transfer waits for the device, processing events
  EXPECT_FALSE(form_->Term.XModemSaveActive);
  EXPECT_TRUE(form_->Destroyed);
  // The terminal asked for the program (NAK) and then cancelled (CAN) without closing
  // the window under the transfer.
  const std::string sent = ReadDevice(200);
  EXPECT_EQ(sent.substr(0, 1), "\x15");
}

}  // namespace
}  // namespace quillet::testing
