// Keys through the real window as a keyboard user meets them: the Ctrl hot keys type
// nothing, the Enter that chooses a menu item does not act again on its release, and
// the window has the keyboard back after every box it opened.
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include "AppFixture.h"
#include "ModalHelper.h"
#include "PopupMenu.h"

namespace quillet::testing {
namespace {

using KeyboardUse = AppFixture;
using testing_support::WhenModal;

void Send(QWidget* to, QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text) {
  QKeyEvent e(type, key, mods, text);
  QApplication::sendEvent(to, &e);
}

// Closes the next message box with OK and keeps its text.
void AnswerNextBox(QString& text) {
  WhenModal<QMessageBox>([&text](QMessageBox* box) {
    text = box->text();
    box->accept();
  });
}

// The three Ctrl hot keys with the characters X11 delivers for them (Ctrl+1 "1",
// Ctrl+2 NUL, Ctrl+8 DEL): the press types nothing, the release shows the box.
TEST_F(KeyboardUse, CtrlHotKeysTypeNothingAndActOnRelease) {
  struct Case {
    int key;
    QString text;
    const char* boxBegins;
  };
  const Case cases[] = {
      {Qt::Key_1, QStringLiteral("1"), "\n      Double Buffering is O"},
      {Qt::Key_2, QString(QChar(0)), "\n      lamp test is O"},
      {Qt::Key_8, QString(QChar(0x7F)), "\n      Monospace"},
  };
  for (const bool online : {false, true}) {
    if (online) ConnectPty();
    for (const Case& c : cases) {
      Send(form_.get(), QEvent::KeyPress, c.key, Qt::ControlModifier, c.text);
      Tick();
      EXPECT_EQ(Row(1), std::string(80, ' ')) << "nothing echoed for " << c.key;
      QString box;
      AnswerNextBox(box);
      Send(form_.get(), QEvent::KeyRelease, c.key, Qt::ControlModifier, c.text);
      EXPECT_TRUE(box.startsWith(QString::fromLatin1(c.boxBegins))) << box.toStdString();
      if (online) {
        EXPECT_EQ(ReadDevice(200), "") << "nothing sent for " << c.key;
      }
    }
  }
}

// "select/copy text" chosen from the menu with Enter: the menu takes the press, and
// the release that follows on the window must not close the view it just opened.
TEST_F(KeyboardUse, MenuItemChosenWithEnterKeepsItsView) {
  struct Step {
    const char* what;
    int key;
    QEvent::Type type;
    bool viewAfter;
  };
  const Step steps[] = {
      {"menu's Enter released", Qt::Key_Return, QEvent::KeyRelease, true},
      {"Escape pressed in the view", Qt::Key_Escape, QEvent::KeyPress, true},
      {"Escape released in the view", Qt::Key_Escape, QEvent::KeyRelease, false},
  };
  form_->OpenPopupMenu(form_->mapToGlobal(QPoint(20, 40)));
  ASSERT_TRUE(form_->Popup->isVisible());
  form_->Popup->setActiveAction(form_->Popup->MenuItem3);
  QTest::keyPress(form_->Popup, Qt::Key_Return);
  ASSERT_TRUE(form_->Memo1->isVisible());
  for (const Step& s : steps) {
    Send(form_->Memo1, s.type, s.key, Qt::NoModifier, QString());
    EXPECT_EQ(form_->Memo1->isVisible(), s.viewAfter) << s.what;
  }
  // The Enter that closes a box opened by a hot key does not act on the window either.
  Send(form_.get(), QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  EXPECT_EQ(Row(1), std::string(80, ' '));
}

TEST_F(KeyboardUse, WindowTakesTheKeyboardBackAfterABox) {
  form_->activateWindow();
  QApplication::processEvents();
  QString box;
  AnswerNextBox(box);
  QTest::keyClick(form_.get(), Qt::Key_8, Qt::ControlModifier);
  ASSERT_FALSE(box.isEmpty());
  for (int i = 0; i < 20 && QApplication::focusWidget() != form_.get(); ++i) QTest::qWait(10);
  EXPECT_EQ(QApplication::focusWidget(), form_.get());
  EXPECT_EQ(QApplication::activeWindow(), form_.get());
  QTest::keyClicks(form_.get(), "ok");
  EXPECT_EQ(Row(1).substr(0, 3), "ok ");
}

}  // namespace
}  // namespace quillet::testing
