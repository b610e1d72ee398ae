// FormKeyDown and FormKeyPress: bytes sent online, echo offline, LastKeyCode, consumption.
#include <gtest/gtest.h>

#include "FakeContexts.h"

namespace quillet {
namespace {

using testing::FakeKeyboard;
using testing::Show;

// The initialisers run in the order shift, alt, ctrl, as CtrlAlt with its last two set shows.
constexpr ShiftState None{};
constexpr ShiftState Shift{true, false, false};
constexpr ShiftState Alt{false, true, false};
constexpr ShiftState Ctrl{false, false, true};
constexpr ShiftState CtrlAlt{false, true, true};
constexpr ShiftState CtrlShift{true, false, true};

// No row of the key-down table expects 66, so finding this value afterwards means that the handler
// did not write the code.
constexpr std::uint8_t Untouched = 0x42;  // LastKeyCode before each case
// Built by count, because a string made from the literal "\0" would end at its first byte and be
// empty.
const std::string NUL(1, '\0');

// One row serves both the online and the offline run. The key code and the consumption are
// therefore expected to be the same whether the port is open or closed.
struct KeyDownCase {
  const char* name;
  int key;
  ShiftState shift;
  std::string online;   // bytes queued while the port is open
  std::string offline;  // bytes echoed through PutChar while it is closed
  int lastKeyCode;      // expected LastKeyCode (Untouched when the key leaves it)
  bool consumed;        // key comes back 0
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KeyDownCase. Without it a failing parameter would be shown as a dump of raw bytes.
void PrintTo(const KeyDownCase& c, std::ostream* os) { *os << c.name; }

// Offline, an escape sequence is echoed between ` esc"` and `" ` with its ESC byte intact, while
// tab, DEL and the line ends are echoed plain and NUL as <00>. Sequences leave LastKeyCode alone;
// keys that send plain bytes set it, and Alt+Enter, which sends two, sets 255. Consumed with no
// bytes, as for F10, differs from not consumed, as for plain Enter: the latter key comes back
// unchanged.
const KeyDownCase KeyDownCases[] = {
    {"Tab", vk::Tab, None, "\t", "\t", 9, true},
    {"ShiftTab", vk::Tab, Shift, "\t", "\t", 9, true},
    {"PageUp", vk::PageUp, None, "\x1b[5~", " esc\"\x1b[5~\" ", Untouched, true},
    {"PageDown", vk::PageDown, None, "\x1b[6~", " esc\"\x1b[6~\" ", Untouched, true},
    {"End", vk::End, None, "\x1b[4~", " esc\"\x1b[4~\" ", Untouched, true},
    {"Home", vk::Home, None, "\x1b[1~", " esc\"\x1b[1~\" ", Untouched, true},
    {"Left", vk::Left, None, "\x1b[D", " esc\"\x1b[D\" ", Untouched, true},
    {"ShiftLeft", vk::Left, Shift, "\x1b[D", " esc\"\x1b[D\" ", Untouched, true},
    {"CtrlLeft", vk::Left, Ctrl, "\x1b[D", " esc\"\x1b[D\" ", Untouched, true},
    {"AltLeft", vk::Left, Alt, "", "", Untouched, false},
    {"Up", vk::Up, None, "\x1b[A", " esc\"\x1b[A\" ", Untouched, true},
    {"ShiftUp", vk::Up, Shift, "\x1b[A", " esc\"\x1b[A\" ", Untouched, true},
    {"AltUp", vk::Up, Alt, "", "", Untouched, false},
    {"Right", vk::Right, None, "\x1b[C", " esc\"\x1b[C\" ", Untouched, true},
    {"Down", vk::Down, None, "\x1b[B", " esc\"\x1b[B\" ", Untouched, true},
    {"Insert", vk::Insert, None, "\x1b[2~", " esc\"\x1b[2~\" ", Untouched, true},
    {"Delete", vk::Delete, None, "\x7f", "\x7f", 127, true},
    {"CtrlDelete", vk::Delete, Ctrl, "\x7f", "\x7f", 127, true},
    {"AltDelete", vk::Delete, Alt, "", "", Untouched, false},
    {"F10", vk::F10, None, "", "", Untouched, true},
    {"ShiftF10", vk::F10, Shift, "", "", Untouched, true},
    {"AltF10", vk::F10, Alt, "", "", Untouched, false},
    {"F5", vk::F(5), None, "", "", Untouched, false},
    {"ScrollLock", vk::ScrollLock, None, "", "", Untouched, true},
    {"Escape", vk::Escape, None, "", "", Untouched, false},
    {"Enter", vk::Enter, None, "", "", Untouched, false},
    {"ShiftEnter", vk::Enter, Shift, "", "", Untouched, false},
    {"CtrlEnter", vk::Enter, Ctrl, "\n", "\n", 10, true},
    {"AltEnter", vk::Enter, Alt, "\r\n", "\r\n", 255, true},
    {"CtrlAltEnter", vk::Enter, CtrlAlt, "\r\n", "\r\n", 255, true},
    {"Ctrl0", vk::Digit(0), Ctrl, NUL, "<00>", 0, true},
    {"Alt0", vk::Digit(0), Alt, NUL, "<00>", 0, true},
    {"Digit0", vk::Digit(0), None, "", "", Untouched, false},
    {"AltA", vk::Letter('A'), Alt, "", "", Untouched, true},
    {"AltZ", vk::Letter('Z'), Alt, "", "", Untouched, true},
    {"Alt5", vk::Digit(5), Alt, "", "", Untouched, true},
    {"Alt9", vk::Digit(9), Alt, "", "", Untouched, true},
    {"AltSpace", vk::Space, Alt, "", "", Untouched, true},
    {"CtrlSpace", vk::Space, Ctrl, "", "", Untouched, true},
    {"Space", vk::Space, None, "", "", Untouched, false},
    {"CtrlA", vk::Letter('A'), Ctrl, "", "", Untouched, false},
    // The Ctrl hot keys act on release and type nothing, whatever character the
    // platform would deliver for them.
    {"Ctrl1", vk::Digit(1), Ctrl, "", "", Untouched, true},
    {"Ctrl2", vk::Digit(2), Ctrl, "", "", Untouched, true},
    {"Ctrl8", vk::Digit(8), Ctrl, "", "", Untouched, true},
    {"CtrlShift8", vk::Digit(8), CtrlShift, "", "", Untouched, true},
    {"Ctrl3", vk::Digit(3), Ctrl, "", "", Untouched, false},
    {"Ctrl9", vk::Digit(9), Ctrl, "", "", Untouched, false},
    // The volume keys type nothing (consumed), like the other Alt hot keys.
    {"AltComma", vk::Comma, Alt, "", "", Untouched, true},
    {"AltPeriod", vk::Period, Alt, "", "", Untouched, true},
    {"Period", vk::Period, None, "", "", Untouched, false},
};

// The empty fixture exists because TEST_P needs a class that carries the parameter type.
class KeyDown : public ::testing::TestWithParam<KeyDownCase> {};

// Each row runs twice with a fresh context and handler, so nothing carries over from the online
// run to the offline one.
TEST_P(KeyDown, SendsOnlineEchoesOffline) {
  const KeyDownCase& c = GetParam();
  for (const bool online : {true, false}) {
    SCOPED_TRACE(online ? "online" : "offline");
    FakeKeyboard ctx;
    ctx.connected = online;
    KeyboardHandler kb(ctx);
    kb.LastKeyCode = Untouched;
    // FormKeyDown takes the key by reference and sets it to 0 to consume it, so it needs a
    // variable that can change; the table row is const.
    int key = c.key;
    kb.FormKeyDown(key, c.shift);
    // Together these two checks show that bytes go one way only: nothing is echoed online and
    // nothing is sent offline. Show on both sides keeps control bytes readable in a failure.
    EXPECT_EQ(Show(ctx.sent), Show(online ? c.online : ""));
    EXPECT_EQ(Show(ctx.echoed), Show(online ? "" : c.offline));
    EXPECT_EQ(kb.LastKeyCode, c.lastKeyCode);
    EXPECT_EQ(key, c.consumed ? 0 : c.key);
    // The time is stamped for every row, including keys that are not consumed and send nothing.
    EXPECT_EQ(kb.LastKeyTime, ctx.now);
    // Key-down's echo leaves the receive and send stamps alone.
    EXPECT_TRUE(ctx.actions.empty());
  }
}

// Row names become part of the test names, so they must be unique and hold only letters, digits or
// underscores: ShiftTab, not Shift+Tab.
INSTANTIATE_TEST_SUITE_P(Table, KeyDown, ::testing::ValuesIn(KeyDownCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A running paste holds back the bytes, not the rest of the key handling.
TEST(KeyDownBlocked, PasteSendsNothingButStillConsumesAndSetsTheCode) {
  for (const bool online : {true, false}) {
    FakeKeyboard ctx;
    ctx.connected = online;
    ctx.paste = true;
    KeyboardHandler kb(ctx);
    // One handler takes all three keys: Tab sets the code to 9, Up leaves it, Delete sets 127. The
    // check after the loop sees that last value.
    for (const int k : {vk::Tab, vk::Up, vk::Delete}) {
      int key = k;
      kb.FormKeyDown(key, None);
      EXPECT_EQ(key, 0);
    }
    EXPECT_EQ(kb.LastKeyCode, 127);
    EXPECT_EQ(ctx.sent, "");
    EXPECT_EQ(ctx.echoed, "");
  }
}

// The port is open by default here. The empty echo shows that the dropped sequence is not diverted
// to the screen either.
TEST(KeyDownBlocked, TransferDropsTheSequenceOnline) {
  FakeKeyboard ctx;
  ctx.transfer = true;
  KeyboardHandler kb(ctx);
  int key = vk::Up;
  kb.FormKeyDown(key, None);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(ctx.sent, "");
  EXPECT_EQ(ctx.echoed, "");
}

// These keys would otherwise be consumed, so getting each one back unchanged shows that the
// handler steps aside while the view is open. Only LastKeyTime still moves.
TEST(KeyDownBlocked, SelectViewLeavesEverythingButTheStamp) {
  FakeKeyboard ctx;
  ctx.memo = true;
  KeyboardHandler kb(ctx);
  kb.LastKeyCode = Untouched;
  for (const int k : {vk::Tab, vk::Up, vk::F10}) {
    int key = k;
    kb.FormKeyDown(key, None);
    EXPECT_EQ(key, k) << "the view must get the key";
  }
  // Without the view, Alt+Enter would send CR LF and set the code to 255, so it tests both the
  // bytes and the code.
  int key = vk::Enter;
  kb.FormKeyDown(key, Alt);
  EXPECT_EQ(key, vk::Enter);
  EXPECT_EQ(kb.LastKeyCode, Untouched);
  EXPECT_EQ(kb.LastKeyTime, ctx.now);
  EXPECT_EQ(ctx.sent, "");
}

// The character is an int so that 0 to 255 compare directly with LastKeyCode and print as numbers.
struct KeyPressCase {
  int ch;
  std::string online;
  std::string offline;
};

void PrintTo(const KeyPressCase& c, std::ostream* os) { *os << "char " << c.ch; }

// Offline, bytes 7 to 13 and everything from 32 up are echoed as they are. The other controls
// appear as two decimal digits in angle brackets: ESC is <27>, not <1B>, and 1 is <01>.
const KeyPressCase KeyPressCases[] = {
    {'a', "a", "a"},          {'A', "A", "A"},          {0, NUL, "<00>"},
    {1, "\x01", "<01>"},      {3, "\x03", "<03>"},      {6, "\x06", "<06>"},
    {7, "\a", "\a"},          {8, "\b", "\b"},          {9, "\t", "\t"},
    {10, "\n", "\n"},         {11, "\v", "\v"},         {12, "\f", "\f"},
    {13, "\r", "\r"},         {14, "\x0e", "<14>"},     {26, "\x1a", "<26>"},
    {27, "\x1b", "<27>"},     {31, "\x1f", "<31>"},     {32, " ", " "},
    {126, "~", "~"},          {127, "\x7f", "\x7f"},    {128, "\x80", "\x80"},
    {0xE4, "\xE4", "\xE4"},   {255, "\xFF", "\xFF"},
};

class KeyPress : public ::testing::TestWithParam<KeyPressCase> {};

TEST_P(KeyPress, SendsOnlineEchoesOffline) {
  const KeyPressCase& c = GetParam();
  for (const bool online : {true, false}) {
    SCOPED_TRACE(online ? "online" : "offline");
    FakeKeyboard ctx;
    ctx.connected = online;
    // Differs from the fake's default of 5000, so the stamp checked below must have come from
    // Now().
    ctx.now = 77777;
    KeyboardHandler kb(ctx);
    auto ch = static_cast<std::uint8_t>(c.ch);
    kb.FormKeyPress(ch);
    EXPECT_EQ(Show(ctx.sent), Show(online ? c.online : ""));
    EXPECT_EQ(Show(ctx.echoed), Show(online ? "" : c.offline));
    EXPECT_EQ(kb.LastKeyCode, c.ch);
    // Only character 3 may raise the flag, and it does so online and offline alike.
    EXPECT_EQ(kb.AbortKeyTyped, c.ch == 3);
    // An offline echo counts as received and sent.
    const std::vector<std::string> stamps = {"SetLastRxTxTime(77777)"};
    // Online the handler must not set the receive and send stamp itself, so the log stays empty.
    EXPECT_EQ(ctx.actions, online ? std::vector<std::string>{} : stamps);
  }
}

// No name function is given, so the tests are numbered by table position, and PrintTo supplies the
// character code.
INSTANTIATE_TEST_SUITE_P(Table, KeyPress, ::testing::ValuesIn(KeyPressCases));

// The same handler gets an x first, to show that ordinary typing during a paste updates the code
// but does not raise the abort flag.
TEST(KeyPressBlocked, PasteSwallowsTypingButCtrlCStillAborts) {
  for (const bool online : {true, false}) {
    FakeKeyboard ctx;
    ctx.connected = online;
    ctx.paste = true;
    KeyboardHandler kb(ctx);
    std::uint8_t a = 'x';
    kb.FormKeyPress(a);
    EXPECT_EQ(kb.LastKeyCode, 'x');
    EXPECT_FALSE(kb.AbortKeyTyped);
    std::uint8_t c = 3;
    kb.FormKeyPress(c);
    EXPECT_EQ(kb.LastKeyCode, 3);
    EXPECT_TRUE(kb.AbortKeyTyped);
    EXPECT_EQ(ctx.sent, "");
    EXPECT_EQ(ctx.echoed, "");
    // With no echo there is no stamp either, even in the offline run.
    EXPECT_TRUE(ctx.actions.empty());
  }
}

// Ctrl+C counts only as an abort request here: the flag is set, but byte 3 does not go out among
// the transfer's data.
TEST(KeyPressBlocked, TransferDropsTheByteButCtrlCAborts) {
  FakeKeyboard ctx;
  ctx.transfer = true;
  KeyboardHandler kb(ctx);
  std::uint8_t c = 3;
  kb.FormKeyPress(c);
  EXPECT_TRUE(kb.AbortKeyTyped);
  EXPECT_EQ(ctx.sent, "");
}

// Unlike during a paste or transfer, an open view keeps Ctrl+C from the handler's state
// altogether: neither the abort flag nor LastKeyCode changes.
TEST(KeyPressBlocked, SelectViewSeesNoCtrlC) {
  FakeKeyboard ctx;
  ctx.memo = true;
  KeyboardHandler kb(ctx);
  kb.LastKeyCode = Untouched;
  std::uint8_t c = 3;
  kb.FormKeyPress(c);
  EXPECT_FALSE(kb.AbortKeyTyped);
  EXPECT_EQ(kb.LastKeyCode, Untouched);
  EXPECT_EQ(ctx.sent, "");
}

}  // namespace
}  // namespace quillet
