// Qt key codes and events to the handlers: VirtualKeyFromQt, ShiftStateFromQt and the
// press/release glue.
#include <gtest/gtest.h>

#include "FakeContexts.h"
#include "KeyEvents.h"

namespace quillet {
namespace {

using testing::FakeKeyboard;
using testing::Show;

// Zero means the key has no code. Key_Exclam must give 0 although its own Qt value is 33, because
// 33 is the code of PageUp here and passing it through would turn an exclamation mark into a page
// key. Tab and Backtab share 9, Return and Enter share 13. F keys run on from 112, so F5 is 112 +
// 4 = 116.
TEST(VirtualKeyFromQt, Table) {
  const std::pair<int, int> cases[] = {
      {Qt::Key_Tab, 9},         {Qt::Key_Backtab, 9},     {Qt::Key_Return, 13},
      {Qt::Key_Enter, 13},      {Qt::Key_Escape, 27},     {Qt::Key_Space, 32},
      {Qt::Key_PageUp, 33},     {Qt::Key_PageDown, 34},   {Qt::Key_End, 35},
      {Qt::Key_Home, 36},       {Qt::Key_Left, 37},       {Qt::Key_Up, 38},
      {Qt::Key_Right, 39},      {Qt::Key_Down, 40},       {Qt::Key_Insert, 45},
      {Qt::Key_Delete, 46},     {Qt::Key_Backspace, 8},   {Qt::Key_0, 48},
      {Qt::Key_6, 54},          {Qt::Key_9, 57},          {Qt::Key_A, 65},
      {Qt::Key_Z, 90},          {Qt::Key_F1, 112},        {Qt::Key_F5, 116},
      {Qt::Key_F10, 121},       {Qt::Key_F11, 122},       {Qt::Key_F12, 123},
      {Qt::Key_ScrollLock, 145}, {Qt::Key_Comma, 188},    {Qt::Key_Period, 190},
      {Qt::Key_Shift, 16},      {Qt::Key_Control, 17},    {Qt::Key_Alt, 18},
      {Qt::Key_Adiaeresis, 0},  {Qt::Key_unknown, 0},     {Qt::Key_Exclam, 0},
  };
  for (const auto& [qt, code] : cases) EXPECT_EQ(VirtualKeyFromQt(qt), code) << std::hex << qt;
}

TEST(ShiftStateFromQt, TakesShiftAltCtrlOnly) {
  // The keypad bit has to vanish, so that Ctrl with the keypad Enter gives the same state as Ctrl
  // with the main one.
  const ShiftState s = ShiftStateFromQt(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_TRUE(s.Shift);
  EXPECT_FALSE(s.Alt);
  EXPECT_TRUE(s.Ctrl);
  const ShiftState a = ShiftStateFromQt(Qt::AltModifier | Qt::MetaModifier);
  EXPECT_FALSE(a.Shift);
  EXPECT_TRUE(a.Alt);
  EXPECT_FALSE(a.Ctrl);
  const ShiftState k = ShiftStateFromQt(Qt::KeypadModifier);
  EXPECT_FALSE(k.Shift || k.Alt || k.Ctrl);
}

// A character up to 0xFF becomes the byte of the same value, so 0xE4 is one byte and not its
// two-byte UTF-8 form. Anything higher yields an empty string, with no substitute character. The
// last non-empty case is a surrogate pair in the QString, and neither half fits a byte.
TEST(TypedBytes, Latin1OnlyOneByteEach) {
  EXPECT_EQ(TypedBytes(QStringLiteral("a")), "a");
  EXPECT_EQ(TypedBytes(QString(QChar(0x00E4))), "\xE4");
  EXPECT_EQ(TypedBytes(QString(QChar(0x00FF))), "\xFF");
  EXPECT_EQ(TypedBytes(QString(QChar(0x0001))), "\x01");
  EXPECT_EQ(TypedBytes(QString(QChar(0x20AC))), "");                   // euro sign
  EXPECT_EQ(TypedBytes(QString::fromUtf8("\xF0\x9F\x98\x80")), "");    // outside the BMP
  EXPECT_EQ(TypedBytes(QString()), "");
}

// The text is what the event carries and sent is what must go out; where they differ, the key code
// decided and the text was dropped.
struct PressCase {
  const char* name;
  int qtKey;
  Qt::KeyboardModifiers mods;
  QString text;
  std::string sent;
};

TEST(HandleKeyPress, ConsumedKeysTypeNothingElseTypesItsText) {
  // Ctrl+Enter carries "\r" but sends "\n", and keypad Up carries no text but sends ESC [ A. Alt+A
  // carries "a" and sends nothing. The NUL of Ctrl+0 is built by count, since a string made from
  // the literal "\0" would be empty.
  const PressCase cases[] = {
      {"letter", Qt::Key_A, Qt::NoModifier, "a", "a"},
      {"enter", Qt::Key_Return, Qt::NoModifier, "\r", "\r"},
      {"keypadEnter", Qt::Key_Enter, Qt::KeypadModifier, "\r", "\r"},
      {"ctrlEnter", Qt::Key_Return, Qt::ControlModifier, "\r", "\n"},
      {"ctrlKeypadEnter", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, "\r", "\n"},
      {"altEnter", Qt::Key_Return, Qt::AltModifier, "\r", "\r\n"},
      {"tab", Qt::Key_Tab, Qt::NoModifier, "\t", "\t"},
      {"backtab", Qt::Key_Backtab, Qt::ShiftModifier, "", "\t"},
      {"delete", Qt::Key_Delete, Qt::NoModifier, "\x7f", "\x7f"},
      {"keypadUp", Qt::Key_Up, Qt::KeypadModifier, "", "\x1b[A"},
      {"keypadHome", Qt::Key_Home, Qt::KeypadModifier, "", "\x1b[1~"},
      {"keypadPageDown", Qt::Key_PageDown, Qt::KeypadModifier, "", "\x1b[6~"},
      {"keypadDelete", Qt::Key_Delete, Qt::KeypadModifier, "", "\x7f"},
      {"ctrlA", Qt::Key_A, Qt::ControlModifier, "\x01", "\x01"},
      {"altA", Qt::Key_A, Qt::AltModifier, "a", ""},
      {"alt7", Qt::Key_7, Qt::AltModifier, "7", ""},
      {"ctrlSpace", Qt::Key_Space, Qt::ControlModifier, " ", ""},
      {"ctrl0", Qt::Key_0, Qt::ControlModifier, "0", std::string(1, '\0')},
      {"escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", "\x1b"},
      {"umlaut", Qt::Key_Adiaeresis, Qt::NoModifier, QString(QChar(0xE4)), "\xE4"},
      {"euro", Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x20AC)), ""},
      {"f5", Qt::Key_F5, Qt::NoModifier, "", ""},
  };
  for (const PressCase& c : cases) {
    FakeKeyboard ctx;
    KeyboardHandler kb(ctx);
    const QKeyEvent e(QEvent::KeyPress, c.qtKey, c.mods, c.text);
    HandleKeyPress(kb, e);
    EXPECT_EQ(Show(ctx.sent), Show(c.sent)) << c.name;
  }
}

// The Ctrl hot keys with the characters X11 delivers for them: nothing is typed on the
// press, the action comes on the release.
TEST(CtrlHotKeys, PressTypesNothingReleaseActs) {
  struct Case {
    int qtKey;
    QString text;
    std::string action;  // how the action's record begins
  };
  // Ctrl+2 arrives with a NUL and Ctrl+8 with 0x7F, so a press that typed its text would send a
  // stray control byte.
  const Case cases[] = {
      {Qt::Key_1, QStringLiteral("1"), "ToggleDoubleBuffering"},
      {Qt::Key_2, QString(QChar(0)), "ShowMessage(\\x0D      lamp test is ON      \\x0D)"},
      {Qt::Key_8, QString(QChar(0x7F)), "ShowMessage(\\x0D            \\x0D\\x0D      (0 x 0)      \\x0D"},
  };
  // Offline, output goes to echoed instead of sent, so both are checked in both states.
  for (const bool online : {true, false}) {
    for (const Case& c : cases) {
      FakeKeyboard ctx;
      ctx.connected = online;
      KeyboardHandler kb(ctx);
      HandleKeyPress(kb, QKeyEvent(QEvent::KeyPress, c.qtKey, Qt::ControlModifier, c.text));
      EXPECT_EQ(Show(ctx.sent), "") << c.qtKey;
      EXPECT_EQ(Show(ctx.echoed), "") << c.qtKey;
      EXPECT_TRUE(ctx.actions.empty()) << c.qtKey;
      HandleKeyRelease(kb, QKeyEvent(QEvent::KeyRelease, c.qtKey, Qt::ControlModifier, c.text));
      // This must be an ASSERT: it leaves the test before front() is called on an empty vector.
      ASSERT_FALSE(ctx.actions.empty()) << c.qtKey;
      EXPECT_EQ(ctx.actions.front().substr(0, c.action.size()), c.action);
      EXPECT_EQ(Show(ctx.sent), "");
    }
  }
}

TEST(HandleKeyRelease, PassesAutoRepeatOn) {
  FakeKeyboard ctx;
  KeyboardHandler kb(ctx);
  HandleKeyPress(kb, QKeyEvent(QEvent::KeyPress, Qt::Key_F3, Qt::ShiftModifier, QString()));
  HandleKeyPress(kb, QKeyEvent(QEvent::KeyPress, Qt::Key_8, Qt::AltModifier, QStringLiteral("8")));
  // The last argument marks an auto-repeat. The F3 sequence goes out on such a release, while the
  // Alt+8 hot key waits for the real one.
  HandleKeyRelease(kb, QKeyEvent(QEvent::KeyRelease, Qt::Key_F3, Qt::ShiftModifier, QString(), true));
  HandleKeyRelease(kb, QKeyEvent(QEvent::KeyRelease, Qt::Key_8, Qt::AltModifier, QString(), true));
  EXPECT_EQ(Show(ctx.sent), Show("\x1b[25~"));
  EXPECT_TRUE(ctx.actions.empty());
  // The repeated release has not used up the press, so this one still acts without a second key
  // down.
  HandleKeyRelease(kb, QKeyEvent(QEvent::KeyRelease, Qt::Key_8, Qt::AltModifier, QString(), false));
  EXPECT_EQ(ctx.actions, std::vector<std::string>{"SetDisplayPaused(1)"});
}

}  // namespace
}  // namespace quillet
