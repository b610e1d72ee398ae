/*
 * Drives the serial connection dialog TForm3 with injected port lists, so that no result depends
 * on the ports of the machine. The dialog and its caller share the globals DialogPort, DialogBaud
 * and DialogFrame: the constructor reads them to preselect, OK writes port and rate back, and the
 * frame menu changes the frame at once. Some tests build the form and call its handlers directly.
 * Others go through RunConnectDialog, which blocks until the dialog closes, so they must register
 * their actions with WhenModal beforehand.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <iterator>
#include <filesystem>
#include <fstream>

#include "ConnectAction.h"
#include "ConnectDialog.h"
#include "DisplayState.h"
#include "ModalHelper.h"
#include "PortDiscovery.h"

namespace quillet {
namespace {

using testing_support::WhenModal;

const std::vector<std::string> ThreePorts = {"/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyUSB1"};

// The lister owns a copy of the list and returns the same ports at every call, so a refill of the
// box changes nothing.
PortLister Fixed(std::vector<std::string> ports) {
  return [ports] { return ports; };
}

class ConnectDialogTest : public ::testing::Test {
 protected:
  // The dialog writes to these globals, so each test starts again from the same port, rate and
  // frame.
  void SetUp() override {
    DialogPort = "/dev/ttyUSB0";
    DialogBaud = 115200;
    DialogFrame = "7-E-2";
    DialogOpen = false;
  }
  static QString Text(QComboBox* box) { return box->currentText(); }
  // Sends real key events one character at a time, so the text passes the dialog's key handling.
  // setEditText, used in other tests, puts text in the box without any key event.
  static void Type(QWidget* w, const char* text) { QTest::keyClicks(w, QString::fromUtf8(text)); }
  // Searches the submenus too, since findChild is recursive; gives nullptr when no action has that
  // object name.
  static QAction* FrameItem(TForm3& f, const char* name) {
    return f.PopupMenu1->findChild<QAction*>(QString::fromUtf8(name));
  }
};

TEST_F(ConnectDialogTest, LayoutCaptionsAndRates) {
  TForm3 f(nullptr, Fixed(ThreePorts));
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Connect . . ."));
  EXPECT_EQ(f.size(), QSize(348, 116));
  struct Row {
    QWidget* w;
    QRect geometry;
  } const rows[] = {
      {f.Panel1, {0, 0, 348, 116}},     {f.Label1, {21, 10, 163, 20}},
      {f.Label2, {224, 10, 89, 20}},    {f.ComboBox1, {13, 34, 192, 28}},
      {f.ComboBox2, {216, 34, 120, 28}}, {f.CheckBox1, {13, 74, 64, 30}},
      {f.Label3, {88, 74, 64, 30}},     {f.Button1, {160, 74, 85, 30}},
      {f.Button2, {251, 74, 85, 30}},
  };
  // Geometry is relative to the parent widget. Panel1 starts at 0, 0 and fills the window, so the
  // numbers are window coordinates for its children as well.
  for (const Row& r : rows) EXPECT_EQ(r.w->geometry(), r.geometry) << r.w->objectName().toStdString();
  // Captions with their mnemonics (Alt+S, Alt+B, Alt+E, Alt+C, Alt+O).
  EXPECT_EQ(f.Label1->text(), QStringLiteral("&Serial port:"));
  EXPECT_EQ(f.Label2->text(), QStringLiteral("&Baud rate:"));
  EXPECT_EQ(f.Label1->buddy(), f.ComboBox1);
  EXPECT_EQ(f.Label2->buddy(), f.ComboBox2);
  EXPECT_EQ(f.CheckBox1->text(), QStringLiteral("&edit"));
  EXPECT_FALSE(f.CheckBox1->isChecked());
  EXPECT_EQ(f.Button1->text(), QStringLiteral("&Cancel"));
  EXPECT_EQ(f.Button2->text(), QStringLiteral("&OK"));
  EXPECT_TRUE(f.PopupMenu2->actions().isEmpty());

  // Joined into one string, the rates are checked for number, value and order together. The order
  // matters to the keyboard tests, where Down on 115200 must give 230400.
  QStringList rates;
  for (int i = 0; i < f.ComboBox2->count(); ++i) rates << f.ComboBox2->itemText(i);
  EXPECT_EQ(rates.join(' ').toStdString(),
            "50 75 110 134 150 200 300 600 1200 1800 2400 4800 9600 19200 38400 57600 115200 "
            "230400 460800 500000 576000 921600 1000000 1152000 1500000 2000000 2500000 "
            "3000000 3500000 4000000");
}

TEST_F(ConnectDialogTest, PreselectsSavedPortRateAndFrame) {
  struct Case {
    const char* port;
    int baud;
    const char* frame;
    const char* shownPort;
    const char* shownRate;
    const char* shownFrame;
  } const cases[] = {
      {"/dev/ttyUSB0", 115200, "7-E-2", "/dev/ttyUSB0", "115200", "7-E-2"},
      {"/dev/ttyUSB1", 50, "8-O-1", "/dev/ttyUSB1", "50", "8-O-1"},
      // A port not in the list stays the choice, marked, with its frame.
      {"/dev/ttyUSB7", 9600, "7-E-2", "/dev/ttyUSB7 (not present)", "9600", "7-E-2"},
      {"/dev/ttyusb0", 9600, "7-E-2", "/dev/ttyusb0 (not present)", "9600", "7-E-2"},
      {"", 0, "8-N-1", "/dev/ttyACM0", "38400", "8-N-1"},
      // A rate that is not one of the 30.
      {"/dev/ttyUSB0", 12345, "7-N-1", "/dev/ttyUSB0", "38400", "7-N-1"},
  };
  // The globals are set before the form is built because the constructor reads them. An empty port
  // selects the first entry, and rate 0 or 12345 falls back to 38400. "/dev/ttyusb0" shows that
  // paths are compared with case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    DialogPort = c.port;
    DialogBaud = c.baud;
    DialogFrame = c.frame;
    TForm3 f(nullptr, Fixed(ThreePorts));
    EXPECT_EQ(Text(f.ComboBox1).toStdString(), c.shownPort);
    // A port marked "(not present)" is only shown as the box's text; it does not become a fourth
    // entry.
    EXPECT_EQ(f.ComboBox1->count(), 3);
    EXPECT_EQ(Text(f.ComboBox2).toStdString(), c.shownRate);
    EXPECT_EQ(f.Label3->text().toStdString(), c.shownFrame);
    EXPECT_EQ(DialogFrame, c.shownFrame);
  }
}

TEST_F(ConnectDialogTest, KeysAreSwallowedUnlessEditIsTicked) {
  TForm3 f(nullptr, Fixed(ThreePorts));
  // Digits are refused here as well as the letter: without "edit" the rate can be changed only by
  // choosing from the list.
  Type(f.ComboBox2, "12x");
  QTest::keyClick(f.ComboBox2, Qt::Key_Backspace);
  EXPECT_EQ(Text(f.ComboBox2), QStringLiteral("115200"));
  Type(f.ComboBox1, "abc/");
  // Sent to the inner editor this time, since keys must be swallowed there as well as on the box
  // itself.
  QTest::keyClick(f.ComboBox1->lineEdit(), Qt::Key_Z);
  EXPECT_EQ(Text(f.ComboBox1), QStringLiteral("/dev/ttyUSB0"));

  // Up and Down still move through the lists.
  QTest::keyClick(f.ComboBox2, Qt::Key_Down);
  EXPECT_EQ(Text(f.ComboBox2), QStringLiteral("230400"));
  QTest::keyClick(f.ComboBox1, Qt::Key_Up);
  EXPECT_EQ(Text(f.ComboBox1), QStringLiteral("/dev/ttyACM0"));

  // With "edit" the port box takes typing; the rate box still refuses letters; Enter
  // confirms the typed path.
  f.CheckBox1->setChecked(true);
  // Typing adds to the text already there, so the box is emptied first; clear() is no key event
  // and is not filtered.
  f.ComboBox1->lineEdit()->clear();
  Type(f.ComboBox1, "/dev/myboard");
  EXPECT_EQ(Text(f.ComboBox1), QStringLiteral("/dev/myboard"));
  Type(f.ComboBox2, "q");
  EXPECT_EQ(Text(f.ComboBox2), QStringLiteral("230400"));
  // The form was never run, so its result is still 0; the change to Accepted can come only from
  // the Enter that follows.
  EXPECT_EQ(f.result(), 0);
  QTest::keyClick(f.ComboBox1, Qt::Key_Return);
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_EQ(DialogPort, "/dev/myboard");
  EXPECT_EQ(f.ComboBox1->count(), 3);  // nothing was added to the list
}

// Every control is reached with Tab, Enter is OK and Escape Cancel from each of them.
TEST_F(ConnectDialogTest, KeyboardAloneReachesEveryControl) {
  TForm3 f(nullptr, Fixed(ThreePorts));
  QWidget* order[] = {f.ComboBox1, f.ComboBox2, f.CheckBox1, f.Label3, f.Button1, f.Button2};
  f.show();
  f.activateWindow();
  // Qt reports a focus widget only for an active window, so the Tab and mnemonic checks below
  // depend on this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  f.ComboBox1->setFocus();
  // Tab goes round the controls in order (a box's own editor counts as the box).
  auto focused = [] {
    QWidget* w = QApplication::focusWidget();
    return w && qobject_cast<QComboBox*>(w->parentWidget()) ? w->parentWidget() : w;
  };
  // Runs one step past the last index: the sixth Tab gives 6 % 6 = 0 and must arrive back at
  // ComboBox1.
  for (std::size_t i = 1; i <= std::size(order); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focused(), order[i % std::size(order)]) << "Tab " << i << ": "
        << (focused() ? focused()->objectName().toStdString() : "none");
  }
  // Mnemonics: Alt+B and Alt+S to the boxes, Alt+E ticks "edit", Alt+F opens the frame.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::AltModifier);
  EXPECT_EQ(focused(), f.ComboBox2);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
  EXPECT_EQ(focused(), f.ComboBox1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
  for (int t = 0; t < 1000 && !f.CheckBox1->isChecked(); t += 20) QTest::qWait(20);  // an animated click
  EXPECT_TRUE(f.CheckBox1->isChecked());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
  EXPECT_TRUE(f.PopupMenu1->isVisible());
  // An open popup takes the keyboard, so it is closed before the dialogs of the next part are run.
  f.PopupMenu1->hide();
  f.CheckBox1->setChecked(false);
  f.hide();
  for (QWidget* w : order) EXPECT_TRUE(w->focusPolicy() & Qt::TabFocus) << w->objectName().toStdString();

  // Two edit states, six controls and three keys make 36 combinations; the four with Return or
  // Enter on Button1 are left out, so 32 dialogs are run.
  for (bool edit : {false, true}) {
    for (std::size_t i = 0; i < std::size(order); ++i) {
      for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        if (order[i] == f.Button1 && key != Qt::Key_Escape) continue;  // Enter on Cancel cancels
        SCOPED_TRACE(testing::Message() << order[i]->objectName().toStdString() << " key " << key << " edit " << edit);
        DialogPort = "/dev/ttyUSB0";
        WhenModal<TForm3>([&](TForm3* d) {
          d->CheckBox1->setChecked(edit);
          // RunConnectDialog creates its own form. The pointers in `order` belong to f, so the
          // same controls are looked up again in d, in the same sequence.
          QWidget* target[] = {d->ComboBox1, d->ComboBox2, d->CheckBox1, d->Label3, d->Button1, d->Button2};
          target[i]->setFocus();
          QTest::keyClick(target[i], static_cast<Qt::Key>(key));
        });
        EXPECT_EQ(RunConnectDialog(nullptr, Fixed(ThreePorts)), key != Qt::Key_Escape);
      }
    }
  }
}

// The frame from the keyboard: Space (or Down) on the frame opens its menu, whose items
// are chosen with the keys as in any menu.
TEST_F(ConnectDialogTest, FrameIsChosenFromTheKeyboard) {
  TForm3 f(nullptr, Fixed(ThreePorts));
  f.show();
  f.Label3->setFocus();
  QTest::keyClick(f.Label3, Qt::Key_Space);
  ASSERT_TRUE(f.PopupMenu1->isVisible());
  // Makes Reset the current item without walking down the menu, so that Return triggers it and
  // turns 7-E-2 into 8-N-1.
  f.PopupMenu1->setActiveAction(FrameItem(f, "Reset"));
  QTest::keyClick(f.PopupMenu1, Qt::Key_Return);
  EXPECT_EQ(DialogFrame, "8-N-1");
  EXPECT_EQ(f.Label3->text(), QStringLiteral("8-N-1"));
  EXPECT_FALSE(f.PopupMenu1->isVisible());
}

// Each port shows what it is; OK gives the path alone.
TEST_F(ConnectDialogTest, PortsAreListedWithWhatTheyAre) {
  // The description brings its own two leading spaces and is appended to the path as it is; an
  // empty one leaves the bare path.
  const PortDescriber about = [](const std::string& p) {
    return p == "/dev/ttyACM0" ? std::string("  Pico  E6614C311B") : std::string();
  };
  DialogPort = "/dev/ttyACM0";
  TForm3 f(nullptr, Fixed(ThreePorts), about);
  EXPECT_EQ(f.ComboBox1->itemText(0), QStringLiteral("/dev/ttyACM0  Pico  E6614C311B"));
  EXPECT_EQ(f.ComboBox1->itemText(1), QStringLiteral("/dev/ttyUSB0"));
  EXPECT_EQ(Text(f.ComboBox1), QStringLiteral("/dev/ttyACM0  Pico  E6614C311B"));
  // The refill must find the chosen port again although the box shows its path together with the
  // description.
  f.ComboBox1DropDown();
  EXPECT_EQ(Text(f.ComboBox1), QStringLiteral("/dev/ttyACM0  Pico  E6614C311B"));
  f.Button2Click(false);
  EXPECT_EQ(DialogPort, "/dev/ttyACM0");
  f.CheckBox1->setChecked(true);
  // This text equals no entry of the list, so the path cannot come from a match with an item; it
  // has to be cut from the text itself.
  f.ComboBox1->setEditText(QStringLiteral("/dev/ttyACM0  Pic"));  // its description edited
  f.Button2Click(false);
  EXPECT_EQ(DialogPort, "/dev/ttyACM0");

  // A port marked "(not present)" is opened by its path.
  DialogPort = "/tmp/quillet-board";
  TForm3 g(nullptr, Fixed(ThreePorts), about);
  EXPECT_EQ(Text(g.ComboBox1), QStringLiteral("/tmp/quillet-board (not present)"));
  g.Button2Click(false);
  EXPECT_EQ(DialogPort, "/tmp/quillet-board");
}

TEST_F(ConnectDialogTest, EnterInEitherBoxPressesOk) {
  for (bool portBox : {true, false}) {
    SCOPED_TRACE(portBox ? "port box" : "rate box");
    DialogPort = "/dev/ttyUSB0";
    // The first round's OK stores 230400. Without this reset, Down in the second round would move
    // on to 460800.
    DialogBaud = 115200;
    WhenModal<TForm3>([&](TForm3* f) {
      QTest::keyClick(f->ComboBox2, Qt::Key_Down);  // 230400
      QTest::keyClick(portBox ? static_cast<QWidget*>(f->ComboBox1) : f->ComboBox2,
                      Qt::Key_Return);
    });
    EXPECT_TRUE(RunConnectDialog(nullptr, Fixed(ThreePorts)));
    EXPECT_EQ(DialogPort, "/dev/ttyUSB0");
    EXPECT_EQ(DialogBaud, 230400);
    EXPECT_FALSE(DialogOpen);
  }
}

TEST_F(ConnectDialogTest, TypedPathIsTrimmedAndOkConfirms) {
  bool openWhileShown = false;
  WhenModal<TForm3>([&](TForm3* f) {
    // Read while the dialog is up, because DialogOpen is true only during RunConnectDialog and is
    // false again once it returns.
    openWhileShown = DialogOpen;
    f->CheckBox1->setChecked(true);
    f->ComboBox1->setEditText(QStringLiteral(" \t/dev/serial/by-id/usb-board \r\n"));
    QTest::mouseClick(f->Button2, Qt::LeftButton);
  });
  EXPECT_TRUE(RunConnectDialog(nullptr, Fixed(ThreePorts)));
  EXPECT_TRUE(openWhileShown);
  EXPECT_FALSE(DialogOpen);
  EXPECT_EQ(DialogPort, "/dev/serial/by-id/usb-board");
  EXPECT_EQ(DialogBaud, 115200);
}

TEST_F(ConnectDialogTest, RateTextThatIsNoNumberGives38400) {
  struct Case {
    const char* text;
    int baud;
  } const cases[] = {{" 9600 ", 9600}, {"abc", 38400}, {"", 38400}, {"96OO", 38400},
                     {"99999999999", 38400}, {"+300", 300}};
  // "96OO" ends in two letters O, and 99999999999 is larger than a 32-bit int can hold
  // (2147483647); both give the default of 38400. Surrounding spaces and a plus sign are accepted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TForm3 f(nullptr, Fixed(ThreePorts));
    f.ComboBox2->setEditText(QString::fromUtf8(c.text));
    f.Button2Click(false);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(DialogBaud, c.baud);
  }
}

TEST_F(ConnectDialogTest, NoPortsFoundMeansCancel) {
  {
    // A preset port shows even when no port is listed (the board is unplugged).
    TForm3 preset(nullptr, Fixed({NoPortsFound}));
    EXPECT_EQ(Text(preset.ComboBox1), QStringLiteral("/dev/ttyUSB0 (not present)"));
  }
  // With a saved port the box would show that port, as above; only an empty one lets the
  // NoPortsFound text become the choice.
  DialogPort.clear();
  TForm3 f(nullptr, Fixed({NoPortsFound}));
  EXPECT_EQ(Text(f.ComboBox1).toStdString(), NoPortsFound);
  // OK on that text must act as Cancel, or the message would be stored in DialogPort as if it were
  // a path.
  f.Button2Click(false);
  EXPECT_EQ(f.result(), QDialog::Rejected);
  EXPECT_EQ(DialogPort, "");  // untouched

  WhenModal<TForm3>([](TForm3* d) { QTest::keyClick(d->ComboBox2, Qt::Key_Enter); });
  EXPECT_FALSE(RunConnectDialog(nullptr, Fixed({NoPortsFound})));
}

TEST_F(ConnectDialogTest, CancelButtonCancels) {
  WhenModal<TForm3>([](TForm3* f) { QTest::mouseClick(f->Button1, Qt::LeftButton); });
  EXPECT_FALSE(RunConnectDialog(nullptr, Fixed(ThreePorts)));
  EXPECT_FALSE(DialogOpen);
}

TEST_F(ConnectDialogTest, FrameMenuEditsCharactersOneThreeFive) {
  TForm3 f(nullptr, Fixed(ThreePorts));
  // On an action isVisible is the item's own setting, so the menu need not be open. The two hidden
  // items still work when triggered, as the last two steps show.
  EXPECT_FALSE(FrameItem(f, "DataBits5")->isVisible());
  EXPECT_FALSE(FrameItem(f, "DataBits6")->isVisible());
  EXPECT_TRUE(FrameItem(f, "DataBits7")->isVisible());
  EXPECT_TRUE(FrameItem(f, "DataBits8")->isVisible());
  struct Step {
    const char* item;
    const char* frame;
  } const steps[] = {
      {"DataBits8", "8-E-2"},  {"ParityNone", "8-N-2"}, {"StopBits1", "8-N-1"},
      {"DataBits7", "7-N-1"},  {"ParityOdd", "7-O-1"},  {"ParityEven", "7-E-1"},
      {"StopBits2", "7-E-2"},  {"Reset", "8-N-1"},      {"DataBits5", "5-N-1"},
      {"DataBits6", "6-N-1"},
  };
  // The steps build on each other, starting from 7-E-2, and each replaces one character: DataBits8
  // gives 8-E-2, then ParityNone 8-N-2. Only Reset sets all three, so the order of the table
  // matters.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.item);
    QAction* a = FrameItem(f, s.item);
    ASSERT_NE(a, nullptr);
    a->trigger();
    EXPECT_EQ(DialogFrame, s.frame);
    EXPECT_EQ(f.Label3->text().toStdString(), s.frame);
  }
  // Captions of the menu.
  QStringList top;
  for (QAction* a : f.PopupMenu1->actions()) top << a->text();
  EXPECT_EQ(top.join('|'), QStringLiteral("Data Bits|Parity|Stop Bits|Reset"));
  EXPECT_EQ(FrameItem(f, "ParityNone")->text(), QStringLiteral("none"));
  // Anything else changes nothing.
  f.MenuItemClick(f.Button1);
  EXPECT_EQ(DialogFrame, "6-N-1");
}

TEST_F(ConnectDialogTest, FrameMenuCompletesAShortFrame) {
  TForm3 f(nullptr, Fixed(ThreePorts));
  // Set after the form was built: the menu handler works on the global as it is at the click. The
  // missing parity is filled in as N and the stop bits come from the item, giving 7-N-2.
  DialogFrame = "7";
  FrameItem(f, "StopBits2")->trigger();
  EXPECT_EQ(DialogFrame, "7-N-2");
}

TEST_F(ConnectDialogTest, DropDownRefillsAndKeepsTheChoice) {
  // Shared with the lister, so that a change to the list here is seen at the next refill.
  auto ports = std::make_shared<std::vector<std::string>>(ThreePorts);
  TForm3 f(nullptr, [ports] { return *ports; });
  ASSERT_EQ(Text(f.ComboBox1), QStringLiteral("/dev/ttyUSB0"));

  *ports = {"/dev/ttyACM0", "/dev/ttyACM1", "/dev/ttyUSB0"};
  // Opening the list must trigger the refill by itself; the later step calls the handler directly.
  f.ComboBox1->showPopup();
  f.ComboBox1->hidePopup();
  EXPECT_EQ(f.ComboBox1->count(), 3);
  EXPECT_EQ(f.ComboBox1->itemText(1), QStringLiteral("/dev/ttyACM1"));
  // The choice is kept by its path, not its position: /dev/ttyUSB0 has moved from index 1 to index
  // 2.
  EXPECT_EQ(Text(f.ComboBox1), QStringLiteral("/dev/ttyUSB0"));

  *ports = {"/dev/ttyACM1"};
  f.ComboBox1DropDown();
  EXPECT_EQ(f.ComboBox1->count(), 1);
  // A chosen port that has vanished gives way to the first one listed, unlike a saved port at
  // construction, which stays and is marked.
  EXPECT_EQ(Text(f.ComboBox1), QStringLiteral("/dev/ttyACM1"));
}

TEST(ReplugCountdown, FourDigitsAndMs) {
  // The text is the time left, padded to four digits: 42 ms before the deadline it reads "0042ms".
  const Stamp deadline = 1000000 + 9999;
  EXPECT_EQ(ReplugCountdown(deadline, 1000000), "9999ms");
  EXPECT_EQ(ReplugCountdown(deadline, deadline - 42), "0042ms");
  EXPECT_EQ(ReplugCountdown(deadline, deadline), "0000ms");
}

// Ctrl held at OK: the dialog waits for the device to go away and come back.
TEST_F(ConnectDialogTest, CtrlHeldWaitsForReplug) {
  // An ordinary file plays the device, since the wait follows whether the path exists. The process
  // id keeps runs at the same time from removing each other's file.
  const std::filesystem::path device =
      std::filesystem::temp_directory_path() / ("quillet-replug-" + std::to_string(::getpid()));
  std::ofstream(device).put('x');
  QString firstText, secondText;
  QColor firstColour, secondColour;
  bool buttonsDisabled = false;
  bool backAgain = false;
  WhenModal<TForm3>([&](TForm3* f) {
    f->CheckBox1->setChecked(true);
    f->ComboBox1->setEditText(QString::fromStdString(device.string()));
    // Runs while the dialog waits with the device present: unplug it.
    QTimer::singleShot(20, [&, f] {
      firstText = f->Label3->text();
      firstColour = f->Label3->palette().color(QPalette::WindowText);
      buttonsDisabled = !f->Button1->isEnabled() && !f->Button2->isEnabled();
      QTest::keyClick(f->ComboBox2, Qt::Key_Return);  // OK is disabled: no second wait
      std::filesystem::remove(device);
      // Runs while it waits for the device to come back: plug it in again.
      QTimer::singleShot(20, [&, f] {
        secondText = f->Label3->text();
        secondColour = f->Label3->palette().color(QPalette::WindowText);
        std::ofstream(device).put('x');
        backAgain = true;
      });
    });
    // Blocks until the wait is over while still handling events, so the first timer has to be
    // started before this call. The second starts only after the removal and therefore sees the
    // second phase.
    f->Button2Click(true);
  });
  EXPECT_TRUE(RunConnectDialog(nullptr, Fixed(ThreePorts)));
  std::filesystem::remove(device);
  // Shows that the dialog did not return before the file was back; the accepted result alone would
  // not prove it.
  EXPECT_TRUE(backAgain);
  EXPECT_EQ(DialogPort, device.string());
  EXPECT_TRUE(buttonsDisabled);
  const QRegularExpression countdown(QStringLiteral("^\\d{4}ms$"));
  EXPECT_TRUE(countdown.match(firstText).hasMatch()) << firstText.toStdString();
  EXPECT_TRUE(countdown.match(secondText).hasMatch()) << secondText.toStdString();
  // The countdown is dark red while the device has yet to go and dark green while it has yet to
  // return.
  EXPECT_EQ(firstColour, QColor(128, 0, 0));
  EXPECT_EQ(secondColour, QColor(0, 128, 0));
}

}  // namespace
}  // namespace quillet
