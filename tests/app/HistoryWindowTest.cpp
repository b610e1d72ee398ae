// The scrollback, the line options, the log options and the hex view in the real
// main window (offscreen): keys, wheel, the status marker, the pictures shown, the
// select/copy view, the menu items and the options file across a restart.
#include <QFile>
#include <QTest>
#include <QWheelEvent>

#include "AppFixture.h"
#include "FileDialogs.h"
#include "Keyboard.h"
#include "LogWriter.h"
#include "PopupMenu.h"
#include "RawCapture.h"

namespace quillet::testing {
namespace {

using HistoryWindow = AppFixture;

std::string Numbered(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += "\x1b[3" + std::to_string(i % 8) + "mline " + std::to_string(i) + "\r\n";
  return s;
}

void Wheel(QWidget* w, int delta) {
  const QPointF at(10, 10);
  // The angle delta counts eighths of a degree: 120 is one notch, positive away from the user.
  // sendEvent delivers at once and takes no ownership, so the event can live on the stack.
  QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}

TEST_F(HistoryWindow, ShiftPageUpShowsTheScrollbackAndATypedKeyReturns) {
  ConnectPty();
  Feed(Numbered(1, 100) + "\x10" "PLOT 5,5\r\n");  // 77 lines kept; the graphics layer shows
  Tick();
  ASSERT_TRUE(form_->Image2->isVisible());
  QTest::keyClick(form_.get(), Qt::Key_PageUp, Qt::ShiftModifier);
  Tick();
  ASSERT_TRUE(form_->Term.History.Shown());
  EXPECT_TRUE(form_->ShowingHistory);
  EXPECT_TRUE(form_->Label11->isVisible());
  EXPECT_EQ(form_->Label11->text(), "history -24");
  EXPECT_FALSE(form_->Label8->isVisible());
  EXPECT_FALSE(form_->Image2->isVisible()) << "the graphics layer belongs to the live screen";
  EXPECT_FALSE(form_->VTcursor->isVisible());
  // A deep copy, so that the comparison below is against the pixels of this moment even if the
  // view repaints its picture.
  const QImage shown = form_->Term.History.Picture().copy();
  // Bytes arriving meanwhile go to the live screen; the view stays on its lines.
  Feed(Numbered(101, 110));
  Tick();
  EXPECT_EQ(Row(1).substr(0, 7), "line 88");
  EXPECT_EQ(form_->Label11->text(), "history -34");
  EXPECT_EQ(form_->Term.History.Picture(), shown);
  QTest::keyClick(form_.get(), Qt::Key_PageUp, Qt::ShiftModifier);
  // The page up before this goes from 34 to 58, and Home on to the oldest line: 77 kept at first
  // plus 10 since make 87. The page down then takes off 24, which leaves 63.
  QTest::keyClick(form_.get(), Qt::Key_Home, Qt::ShiftModifier);
  EXPECT_EQ(form_->Term.History.LinesBack(), 87);
  QTest::keyClick(form_.get(), Qt::Key_PageDown, Qt::ShiftModifier);
  EXPECT_EQ(form_->Term.History.LinesBack(), 63);
  // Read before the q is typed, so that a paging key sent by mistake shows up here and not mixed
  // with the q.
  EXPECT_EQ(ReadDevice(200), "") << "the paging keys are local";
  QTest::keyClick(form_.get(), Qt::Key_Q);
  Tick();
  EXPECT_FALSE(form_->Term.History.Shown());
  EXPECT_FALSE(form_->ShowingHistory);
  EXPECT_FALSE(form_->Label11->isVisible());
  EXPECT_TRUE(form_->Image2->isVisible());
  EXPECT_EQ(ReadDevice(), "q");
  // Unshifted the keys still go to the device; Shift+End returns too.
  QTest::keyClick(form_.get(), Qt::Key_PageUp);
  // This pair opens and leaves the view without sending anything, so the device gets just the
  // ESC[5~ of the unshifted key before it.
  QTest::keyClick(form_.get(), Qt::Key_PageUp, Qt::ShiftModifier);
  QTest::keyClick(form_.get(), Qt::Key_End, Qt::ShiftModifier);
  EXPECT_FALSE(form_->Term.History.Shown());
  EXPECT_EQ(ReadDevice(), "\x1b[5~");
}

TEST_F(HistoryWindow, TheWheelScrollsTheScrollbackOnlyWhileItIsShown) {
  ConnectPty();
  Feed(Numbered(1, 60));
  Wheel(form_.get(), 120);
  EXPECT_EQ(ReadDevice(), "\x1b[A") << "live: the wheel sends cursor keys";
  QTest::keyClick(form_.get(), Qt::Key_PageUp, Qt::ShiftModifier);
  Wheel(form_.get(), 120);
  EXPECT_EQ(form_->Term.History.LinesBack(), 24 + HistoryView::WheelLines);
  // Two notches down from 24 + WheelLines: the first undoes the notch up, the second goes
  // WheelLines below the page.
  Wheel(form_.get(), -240);
  EXPECT_EQ(form_->Term.History.LinesBack(), 24 - HistoryView::WheelLines);
  EXPECT_EQ(ReadDevice(200), "");
}

TEST_F(HistoryWindow, SelectCopyViewHoldsTheScrollbackAboveTheScreen) {
  Feed(Numbered(1, 60) + "last");
  form_->MenuItem3Click();
  ASSERT_TRUE(form_->Memo1->isVisible());
  const QString text = form_->Memo1->toPlainText();
  EXPECT_TRUE(text.startsWith("line 1\nline 2\n")) << text.left(40).toStdString();
  // 60 lines and "last" fill 61 rows: 37 in the scrollback, each ended by a newline, and 24 on the
  // screen with 23 newlines between them. The last row has none after it.
  EXPECT_EQ(text.count('\n'), 37 + 23);
  EXPECT_TRUE(text.endsWith("line 60\nlast"));
  QTest::keyClick(form_->Memo1, Qt::Key_Escape);
}

TEST_F(HistoryWindow, ClearHistoryAndAFullResetForgetIt) {
  // 41 rows leave 17 lines in the scrollback, less than a page but enough for the view to open.
  Feed(Numbered(1, 40));
  QTest::keyClick(form_.get(), Qt::Key_PageUp, Qt::ShiftModifier);
  ASSERT_TRUE(form_->Term.History.Shown());
  form_->Popup->MenuItem9E->trigger();
  EXPECT_EQ(form_->Term.Text.Scrollback.Size(), 0u);
  EXPECT_FALSE(form_->ShowingHistory);
  // Fills the scrollback again; without this the size check after the reset would pass on the one
  // already emptied above.
  Feed(Numbered(1, 40));
  form_->Popup->MenuItem9D->trigger();
  EXPECT_EQ(form_->Term.Text.Scrollback.Size(), 0u);
}

TEST_F(HistoryWindow, LineOptionsFromTheMenu) {
  ConnectPty();
  form_->Popup->MenuItem13C->trigger();  // Enter sends CR LF
  form_->Popup->MenuItem13F->trigger();  // Backspace sends DEL
  form_->Popup->MenuItem13G->trigger();  // local echo
  form_->Popup->MenuItem13A->trigger();  // LF also returns
  QTest::keyClicks(form_.get(), "ok");
  QTest::keyClick(form_.get(), Qt::Key_Backspace);
  QTest::keyClick(form_.get(), Qt::Key_Return);
  EXPECT_EQ(ReadDevice(), "ok\x7f\r\n");
  // The echoed DEL erases nothing, so "ok" stays, and the echoed line end puts the next text on
  // row 2.
  EXPECT_EQ(Row(1).substr(0, 2), "ok") << "typed keys are shown";
  Feed("abc\ndef");
  EXPECT_EQ(Row(2).substr(0, 3), "abc");
  // A plain LF keeps the column, so without the option "def" would start in column 4.
  EXPECT_EQ(Row(3).substr(0, 3), "def") << "a bare LF also returns";
}

TEST_F(HistoryWindow, HexViewByAltHShowsBytesAndRestoresTheScreen) {
  ConnectPty();
  Feed("READY\r\n> ");
  QTest::keyClick(form_.get(), Qt::Key_H, Qt::AltModifier);
  ASSERT_TRUE(form_->Term.Hex.On());
  // On a live terminal ENQ (05) and ESC[6n, the cursor position request, can both call for an
  // answer; in the hex view they are data to show.
  Feed("\x05\x1b[6nAB");
  // 22 characters are the 8-digit offset, two blanks and four bytes of three characters each.
  EXPECT_EQ(Row(1).substr(0, 22), "00000000  05 1B 5B 36 ");
  EXPECT_EQ(ReadDevice(200), "") << "nothing answered";
  // The view was switched on by key, so the menu's popup handler runs before its check mark is
  // read.
  form_->PopupMenu1Popup();
  EXPECT_TRUE(form_->Popup->MenuItem10D->isChecked());
  form_->Popup->MenuItem10D->trigger();
  EXPECT_FALSE(form_->Term.Hex.On());
  EXPECT_EQ(Row(1).substr(0, 5), "READY");
  EXPECT_EQ(Row(2).substr(0, 2), "> ");
}

TEST_F(HistoryWindow, RawCaptureFromTheMenu) {
  const std::string path = home_ / "board.raw";
  FileDialogAnswer = [path](FileDialog which) -> std::optional<std::string> {
    // EXPECT, not ASSERT: a failing ASSERT returns without a value, which does not compile in a
    // lambda that returns one.
    EXPECT_EQ(which, FileDialog::SaveCapture);
    return path;
  };
  form_->Popup->MenuItem2C2->trigger();
  // The answer is global and would otherwise serve later dialogs too.
  FileDialogAnswer = nullptr;
  ASSERT_TRUE(RawCapture.On());
  Feed("\x1b[2Jhello\x10PLOT 1,1\r\n");
  form_->Popup->MenuItem2C2->trigger();
  EXPECT_FALSE(RawCapture.On());
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().toStdString(), "\x1b[2Jhello\x10PLOT 1,1\r\n");
}

TEST_F(HistoryWindow, OptionsSurviveARestartBesideTheSettingsFile) {
  form_->Popup->MenuItem13D->trigger();   // Enter sends LF
  form_->Popup->MenuItem13F->trigger();   // Backspace sends DEL
  form_->Popup->MenuItem13A->trigger();   // LF also returns
  form_->Popup->MenuItem13G->trigger();   // local echo
  form_->Popup->MenuItem2C1->trigger();   // timestamps
  form_->close();
  // Destroyed before the next window is made; the assignment below alone would build the new one
  // while the old one still exists.
  form_.reset();
  // LogFile outlives the window, so its flag is cleared here: if it is true again below, the new
  // window has restored it.
  LogFile.Timestamps = false;
  form_ = std::make_unique<TForm1>();
  EXPECT_EQ(form_->Keys->Line.Enter, EnterSends::LF);
  EXPECT_TRUE(form_->Keys->Line.BackspaceSendsDel);
  EXPECT_TRUE(form_->Keys->Line.LocalEcho);
  EXPECT_TRUE(form_->Term.Text.LfAlsoReturns);
  EXPECT_TRUE(LogFile.Timestamps);
  EXPECT_TRUE(form_->Popup->MenuItem13D->isChecked());
  EXPECT_TRUE(form_->Popup->MenuItem13F->isChecked());
  EXPECT_TRUE(form_->Popup->MenuItem13A->isChecked());
  EXPECT_TRUE(form_->Popup->MenuItem2C1->isChecked());
  EXPECT_EQ(form_->Term.Text.Scrollback.Capacity(), 10000u);
  // The settings file keeps its 25 lines; the options live in the file beside it.
  QFile settings(QString::fromStdString(home_ / "config/Quillet64.cfg"));
  ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
  EXPECT_EQ(settings.readAll().count('\n'), 25);
  QFile options(QString::fromStdString(home_ / "config/Quillet64.ini"));
  ASSERT_TRUE(options.open(QIODevice::ReadOnly));
  const QByteArray ini = options.readAll();
  EXPECT_TRUE(ini.contains("[line]")) << ini.toStdString();
  EXPECT_TRUE(ini.contains("enter=LF")) << ini.toStdString();
  EXPECT_TRUE(ini.contains("[log]")) << ini.toStdString();
  // The fixture does not reset this global, so it is put back for the tests that follow.
  LogFile.Timestamps = false;
}

TEST_F(HistoryWindow, AFontChangeWhilePagedBackKeepsTheViewInStep) {
  Feed(Numbered(1, 60));
  QTest::keyClick(form_.get(), Qt::Key_PageUp, Qt::ShiftModifier);
  QFont bigger = form_->ScreenFont;
  bigger.setPixelSize(20);
  FontDialogAnswer = [bigger] { return std::optional<QFont>(bigger); };
  form_->MenuItem5Click();
  FontDialogAnswer = nullptr;
  Tick();
  ASSERT_TRUE(form_->ShowingHistory);
  EXPECT_EQ(form_->Term.History.Picture().size(), form_->Term.Text.Picture().size());
  // Image1 is measured in window pixels and the pictures in device pixels, so this equality holds
  // at scale 1.
  EXPECT_EQ(form_->Term.History.Picture().size(), form_->Image1->size());
}

}  // namespace
}  // namespace quillet::testing
