// FormKeyUp: function keys, hot keys, control-string entry, bell volume, status report,
// the select/copy view and auto-repeat.
#include <gtest/gtest.h>

#include "FakeContexts.h"

namespace quillet {
namespace {

using testing::FakeKeyboard;
using testing::Show;
using Actions = std::vector<std::string>;

// The braces fill Shift, Alt and Ctrl in that order, so CtrlShift is {true, false, true}.
constexpr ShiftState None{};
constexpr ShiftState Shift{true, false, false};
constexpr ShiftState Alt{false, true, false};
constexpr ShiftState Ctrl{false, false, true};
constexpr ShiftState AltShift{true, true, false};
constexpr ShiftState CtrlShift{true, false, true};
constexpr ShiftState CtrlAlt{false, true, true};

// A press the window saw, then its release; only what the release did is kept.
void Release(FakeKeyboard& ctx, KeyboardHandler& kb, int k, ShiftState s, bool autoRepeat = false) {
  // The sizes are taken before the press, and the records are cut back to them rather than
  // cleared. Results of earlier releases in the same test therefore stay, and several calls add up
  // in order. Only these three records are rolled back; other state the press changed remains,
  // which the release relies on to know its key was pressed.
  const std::size_t sent = ctx.sent.size(), echoed = ctx.echoed.size(), actions = ctx.actions.size();
  int down = k;
  kb.FormKeyDown(down, s);
  ctx.sent.resize(sent);
  ctx.echoed.resize(echoed);
  ctx.actions.resize(actions);
  // The release gets its own variable, so a change the key-down call makes to its argument can't
  // reach it.
  int key = k;
  kb.FormKeyUp(key, s, autoRepeat);
}

struct FunctionKeyCase {
  int n;  // F1..F12
  ShiftState shift;
  std::string sent;
  bool arms;  // XModemArmMs := 250
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. A row for F5 with Ctrl prints as "F5 ctrl".
void PrintTo(const FunctionKeyCase& c, std::ostream* os) {
  *os << "F" << c.n << (c.shift.Shift ? " shift" : "") << (c.shift.Alt ? " alt" : "")
      << (c.shift.Ctrl ? " ctrl" : "");
}

// The numbers in the sequences have gaps (F5 is 15, F6 is 17; shifted F4 is 26, F5 is 28), so they
// are spelled out and can't be computed from n. Shift gives F3 to F10 a second set and silences
// F1, F2, F11 and F12. The rows with Ctrl or Alt send nothing, and F11 and F12 arm the watch only
// without modifiers.
const FunctionKeyCase FunctionKeyCases[] = {
    {1, None, "\x1b[11~", false},  {2, None, "\x1b[12~", false},  {3, None, "\x1b[13~", false},
    {4, None, "\x1b[14~", false},  {5, None, "\x1b[15~", false},  {6, None, "\x1b[17~", false},
    {7, None, "\x1b[18~", false},  {8, None, "\x1b[19~", false},  {9, None, "\x1b[20~", false},
    {10, None, "\x1b[21~", false}, {11, None, "\x1b[23~", true},  {12, None, "\x1b[24~", true},
    {1, Shift, "", false},         {2, Shift, "", false},         {3, Shift, "\x1b[25~", false},
    {4, Shift, "\x1b[26~", false}, {5, Shift, "\x1b[28~", false}, {6, Shift, "\x1b[29~", false},
    {7, Shift, "\x1b[31~", false}, {8, Shift, "\x1b[32~", false}, {9, Shift, "\x1b[33~", false},
    {10, Shift, "\x1b[34~", false}, {11, Shift, "", false},       {12, Shift, "", false},
    {5, Ctrl, "", false},          {5, Alt, "", false},           {5, CtrlShift, "", false},
    {5, AltShift, "", false},      {11, Ctrl, "", false},         {12, Alt, "", false},
};

class FunctionKey : public ::testing::TestWithParam<FunctionKeyCase> {};

TEST_P(FunctionKey, SendsItsSequenceOnRelease) {
  const FunctionKeyCase& c = GetParam();
  for (const bool online : {true, false}) {
    SCOPED_TRACE(online ? "online" : "offline");
    FakeKeyboard ctx;
    ctx.connected = online;
    KeyboardHandler kb(ctx);
    Release(ctx, kb, vk::F(c.n), c.shift);
    EXPECT_EQ(Show(ctx.sent), Show(online ? c.sent : ""));
    // Offline, the sequence is shown wrapped as esc"..." with a space on either side. A key
    // without a sequence must echo nothing at all, not an empty wrapper.
    const std::string echo = c.sent.empty() ? "" : " esc\"" + c.sent + "\" ";
    EXPECT_EQ(Show(ctx.echoed), Show(online ? "" : echo));
    // The expectation does not depend on online: F11 and F12 arm the watch even when there is no
    // connection.
    EXPECT_EQ(ctx.actions, c.arms ? Actions{"ArmXModemWatch(250)"} : Actions{});
    // The time is stamped for silent keys too.
    EXPECT_EQ(kb.LastKeyTime, ctx.now);
  }
}

// No name function is given, so the tests are numbered and the printed parameter tells which row
// failed.
INSTANTIATE_TEST_SUITE_P(Table, FunctionKey, ::testing::ValuesIn(FunctionKeyCases));

// One hot key in a given situation, and what must follow.
struct HotKeyCase {
  // This becomes part of the test name, so it must be unique in the table and hold only letters,
  // digits or underscores.
  const char* name;
  int key;
  ShiftState shift;
  bool online;
  bool paused;
  bool paste;
  Actions actions;
};

void PrintTo(const HotKeyCase& c, std::ostream* os) { *os << c.name; }

// The Alt letters and digits need Alt alone: adding Shift or Ctrl to Alt+A gives no action.
// ScrollLock toggles the pause with no modifier, with Alt and with Ctrl+Shift. The modem line and
// break keys act only online, and Alt+Z only during a paste. Ctrl+Space depends on the connection:
// it closes the port when online and connects when offline. A paused start must yield
// SetDisplayPaused(0), an unpaused one SetDisplayPaused(1).
const HotKeyCase HotKeyCases[] = {
    {"AltDtrOn", vk::Digit(1), Alt, true, false, false, {"SetModemLine(2,1)"}},
    {"AltDtrOff", vk::Digit(2), Alt, true, false, false, {"SetModemLine(2,0)"}},
    {"AltRtsOn", vk::Digit(3), Alt, true, false, false, {"SetModemLine(4,1)"}},
    {"AltRtsOff", vk::Digit(4), Alt, true, false, false, {"SetModemLine(4,0)"}},
    {"AltDtrOffline", vk::Digit(1), Alt, false, false, false, {}},
    {"AltRtsOffline", vk::Digit(4), Alt, false, false, false, {}},
    {"AltBreak", vk::Letter('B'), Alt, true, false, false, {"SendBreak"}},
    {"AltBreakOffline", vk::Letter('B'), Alt, false, false, false, {}},
    {"AltPause", vk::Digit(8), Alt, true, false, false, {"SetDisplayPaused(1)"}},
    {"AltResume", vk::Digit(8), Alt, false, true, false, {"SetDisplayPaused(0)"}},
    {"ScrollLock", vk::ScrollLock, None, true, false, false, {"SetDisplayPaused(1)"}},
    {"CtrlShiftScrollLock", vk::ScrollLock, CtrlShift, false, true, false, {"SetDisplayPaused(0)"}},
    {"AltScrollLock", vk::ScrollLock, Alt, true, false, false, {"SetDisplayPaused(1)"}},
    {"AltDiscard", vk::Letter('A'), Alt, true, false, false, {"DiscardReceived"}},
    {"AltClearGraphics", vk::Letter('C'), Alt, true, false, false, {"ClearGraphics"}},
    {"AltClearText", vk::Letter('D'), Alt, false, false, false, {"ClearText"}},
    {"AltLog", vk::Letter('L'), Alt, true, false, false, {"ToggleLogging"}},
    {"AltMenu", vk::Letter('M'), Alt, true, false, false, {"OpenPopupMenuAtPointer"}},
    {"AltPaste", vk::Letter('P'), Alt, true, false, false, {"PasteFromClipboard"}},
    {"AltPasteWhilePasting", vk::Letter('P'), Alt, true, false, true, {"PasteFromClipboard"}},
    {"AltReset", vk::Letter('R'), Alt, true, false, true, {"ResetTerminal"}},
    {"AltCursor", vk::Letter('U'), Alt, true, false, false, {"ToggleCursorVisible"}},
    {"AltEndPaste", vk::Letter('Z'), Alt, true, false, true, {"EndPaste"}},
    {"AltEndNoPaste", vk::Letter('Z'), Alt, true, false, false, {}},
    {"AltShiftA", vk::Letter('A'), AltShift, true, false, false, {}},
    {"CtrlAltA", vk::Letter('A'), CtrlAlt, true, false, false, {}},
    {"AltUnused", vk::Letter('Q'), Alt, true, false, false, {}},
    {"CtrlA", vk::Letter('A'), Ctrl, true, false, false, {}},
    {"PlainA", vk::Letter('A'), None, true, false, false, {}},
    {"CtrlSpaceOnline", vk::Space, Ctrl, true, false, false, {"ClosePort"}},
    {"CtrlSpaceOffline", vk::Space, Ctrl, false, false, false, {"ConnectAction"}},
    {"CtrlShiftSpace", vk::Space, CtrlShift, false, false, false, {}},
    {"AltSpace", vk::Space, Alt, false, false, false, {}},
    {"CtrlDoubleBuffer",
     vk::Digit(1),
     Ctrl,
     true,
     false,
     false,
     {"ToggleDoubleBuffering", "ShowMessage(\\x0D      Double Buffering is OFF      \\x0D)"}},
    {"CtrlLampTest",
     vk::Digit(2),
     Ctrl,
     false,
     false,
     false,
     {"ShowMessage(\\x0D      lamp test is ON      \\x0D)"}},
};

class HotKey : public ::testing::TestWithParam<HotKeyCase> {};

TEST_P(HotKey, ActsOnceAndSendsNothing) {
  const HotKeyCase& c = GetParam();
  FakeKeyboard ctx;
  ctx.connected = c.online;
  ctx.paused = c.paused;
  ctx.paste = c.paste;
  KeyboardHandler kb(ctx);
  Release(ctx, kb, c.key, c.shift);
  // The whole list is compared, so an extra or repeated action fails as well as a lacking one.
  EXPECT_EQ(ctx.actions, c.actions);
  EXPECT_EQ(ctx.sent, "");
  EXPECT_EQ(ctx.echoed, "");
  EXPECT_EQ(kb.LastKeyTime, ctx.now);
}

INSTANTIATE_TEST_SUITE_P(Table, HotKey, ::testing::ValuesIn(HotKeyCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(HotKeyState, RollUpStartsOnlyWhileNotPaused) {
  struct Case {
    int key;
    ShiftState shift;
    bool paused;
    bool rolls;
  };
  // Alt+Up and Alt+6 are two ways to start the same roll-up. A paused display blocks both, and Up
  // needs Alt without Shift.
  const Case cases[] = {
      {vk::Up, Alt, false, true},     {vk::Digit(6), Alt, false, true},
      {vk::Up, Alt, true, false},     {vk::Digit(6), Alt, true, false},
      {vk::Up, AltShift, false, false}, {vk::Up, None, false, false},
  };
  for (const Case& c : cases) {
    FakeKeyboard ctx;
    ctx.paused = c.paused;
    KeyboardHandler kb(ctx);
    Release(ctx, kb, c.key, c.shift);
    EXPECT_EQ(kb.RollUpActive, c.rolls) << c.key << " paused=" << c.paused;
    EXPECT_EQ(ctx.sent, "");
  }
}

TEST(HotKeyState, LampTestAndPauseToggleBackAndForth) {
  FakeKeyboard ctx;
  KeyboardHandler kb(ctx);
  Release(ctx, kb, vk::Digit(2), Ctrl);
  EXPECT_TRUE(kb.LampTest);
  Release(ctx, kb, vk::Digit(2), Ctrl);
  EXPECT_FALSE(kb.LampTest);
  Release(ctx, kb, vk::Digit(8), Alt);
  // ScrollLock resumes what Alt+8 paused, so both keys must work on one shared pause state.
  Release(ctx, kb, vk::ScrollLock, None);
  EXPECT_EQ(ctx.actions, (Actions{"ShowMessage(\\x0D      lamp test is ON      \\x0D)",
                                  "ShowMessage(\\x0D      lamp test is OFF      \\x0D)",
                                  "SetDisplayPaused(1)", "SetDisplayPaused(0)"}));
}

TEST(HotKeyState, DoubleBufferingMessageFollowsTheNewState) {
  FakeKeyboard ctx;
  ctx.doubleBuffering = false;
  KeyboardHandler kb(ctx);
  Release(ctx, kb, vk::Digit(1), Ctrl);
  // The message must be worded after the toggle: starting from off it says ON. It is the last
  // record because the toggle itself comes first.
  EXPECT_EQ(ctx.actions.back(), "ShowMessage(\\x0D      Double Buffering is ON      \\x0D)");
}

struct VolumeCase {
  int start;
  int key;
  int volume;
  std::string marks;
};

TEST(BellVolume, StepsByFiveWithinZeroToHundredAndShowsThePanel) {
  // The panel has 20 marks, one bar for each 5 of volume: 45 gives 9 bars and 11 dashes. The step
  // is added to the value as it stands and not snapped to a multiple of five, so 47 becomes 52,
  // shown as 10 bars. Results are held within 0 and 100.
  const VolumeCase cases[] = {
      {50, vk::Comma, 45, "|||||||||-----------"},
      {50, vk::Period, 55, "|||||||||||---------"},
      {5, vk::Comma, 0, "--------------------"},
      {0, vk::Comma, 0, "--------------------"},
      {100, vk::Period, 100, "||||||||||||||||||||"},
      {95, vk::Period, 100, "||||||||||||||||||||"},
      {47, vk::Period, 52, "||||||||||----------"},
  };
  for (const VolumeCase& c : cases) {
    FakeKeyboard ctx;
    ctx.volume = c.start;
    KeyboardHandler kb(ctx);
    Release(ctx, kb, c.key, Alt);
    const std::string v = std::to_string(c.volume);
    // At a limit the three actions still happen: Period at 100 sets 100 again, shows the panel and
    // sets the bell count.
    EXPECT_EQ(ctx.actions, (Actions{"SetBellVolume(" + v + ")",
                                    "ShowBellVolumePanel(BELL volume:\\x0D" + c.marks + ",3000)",
                                    "SetBellCount(1)"}))
        << "from " << c.start;
  }
}

TEST(BellVolume, NeedsAltAlone) {
  for (const ShiftState s : {None, AltShift, CtrlAlt, Ctrl}) {
    FakeKeyboard ctx;
    KeyboardHandler kb(ctx);
    Release(ctx, kb, vk::Comma, s);
    Release(ctx, kb, vk::Period, s);
    EXPECT_TRUE(ctx.actions.empty());
  }
}

struct ControlStringCase {
  const char* name;
  // An empty entry is kept apart from a cancelled one, though both must end with nothing sent and
  // no notice.
  std::optional<std::string> entry;  // nullopt: cancelled
  bool online;
  std::string sent;
  std::string echoed;
  bool notice;
};

void PrintTo(const ControlStringCase& c, std::ostream* os) { *os << c.name; }

// A slash takes up to three decimal digits: "/0065" is byte 6 followed by a plain "5". That
// expected value is joined from two literals, since "\x065" would be read as one hex escape. A
// slash with nothing after it rejects the whole entry, so "abc/" does not send "abc" either.
// Offline, a sequence starting with ESC gets the same wrapper as a function key, while NUL and CR
// are echoed as they are.
const ControlStringCase ControlStringCases[] = {
    {"AtCrLf", "AT/13/10", true, "AT\r\n", "", false},
    {"Slashes", "1//2", true, "1/2", "", false},
    {"ThreeDigitsAtMost", "/0065", true, std::string("\x06") + "5", "", false},
    {"Cancelled", std::nullopt, true, "", "", false},
    {"Empty", "", true, "", "", false},
    {"LoneSlash", "/", true, "", "", true},
    {"TrailingSlash", "abc/", true, "", "", true},
    {"OfflineEsc", "/27[A", false, "", " esc\"\x1b[A\" ", false},
    {"OfflineNulIsNotRewritten", "/0", false, "", std::string(1, '\0'), false},
    {"OfflineText", "hi/13", false, "", "hi\r", false},
};

class ControlStringEntry : public ::testing::TestWithParam<ControlStringCase> {};

TEST_P(ControlStringEntry, SendsTheConvertedBytes) {
  const ControlStringCase& c = GetParam();
  FakeKeyboard ctx;
  ctx.connected = c.online;
  ctx.inputReply = c.entry;
  KeyboardHandler kb(ctx);
  Release(ctx, kb, vk::Digit(7), Alt);
  EXPECT_EQ(Show(ctx.sent), Show(c.sent));
  EXPECT_EQ(Show(ctx.echoed), Show(c.echoed));
  // The dialog flag must be raised before the box opens and dropped at the end on every path,
  // including cancel and a malformed entry. The notice comes while the flag is still up.
  Actions expected = {"SetDialogOpen(1)",
                      "InputBox(Control String Input|Enter control codes in Decimal as  /d,  "
                      "/dd,  or  /ddd.  //  translates to  /\\x0D )"};
  if (c.notice) expected.push_back("RaiseNotice(16)");
  expected.push_back("SetDialogOpen(0)");
  EXPECT_EQ(ctx.actions, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ControlStringEntry, ::testing::ValuesIn(ControlStringCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ControlStringLimits, QueuesAtMost255Bytes) {
  FakeKeyboard ctx;
  ctx.inputReply = std::string(300, 'x');
  KeyboardHandler kb(ctx);
  Release(ctx, kb, vk::Digit(7), Alt);
  // The first 255 bytes go out and the other 45 are dropped.
  EXPECT_EQ(ctx.sent, std::string(255, 'x'));
}

TEST(ControlStringLimits, NothingGoesOutWhilePastingOrTransferring) {
  for (const bool pasting : {true, false}) {
    FakeKeyboard ctx;
    ctx.paste = pasting;
    // Exactly one of the two conditions holds in each round, so each is shown to block by itself,
    // both the sending and the local echo.
    ctx.transfer = !pasting;
    ctx.inputReply = std::string("AT");
    KeyboardHandler kb(ctx);
    Release(ctx, kb, vk::Digit(7), Alt);
    EXPECT_EQ(ctx.sent, "");
    EXPECT_EQ(ctx.echoed, "");
  }
}

TEST(StatusReport, ShowsTheReportAndSendsNothing) {
  FakeKeyboard ctx;
  ctx.connected = false;
  ctx.facts.FontName = "Monospace";
  ctx.facts.CellWidth = 8;
  ctx.facts.CellHeight = 16;
  KeyboardHandler kb(ctx);
  Release(ctx, kb, vk::Digit(8), Ctrl);
  // The size is cell width by cell height, and the report is a single message that needs no
  // connection.
  EXPECT_EQ(ctx.actions,
            Actions{"ShowMessage(\\x0D      Monospace      \\x0D\\x0D      (8 x 16)      \\x0D)"});
  EXPECT_EQ(ctx.sent, "");
  EXPECT_EQ(ctx.echoed, "");
}

TEST(KeyUpBlocked, PasteDropsTheSequenceButHotKeysStillAct) {
  for (const bool online : {true, false}) {
    FakeKeyboard ctx;
    ctx.connected = online;
    ctx.paste = true;
    KeyboardHandler kb(ctx);
    Release(ctx, kb, vk::F(5), None);
    // F11 loses its sequence during a paste but still arms the watch, so the block has to sit on
    // the output and not on the key handling as a whole.
    Release(ctx, kb, vk::F(11), None);
    Release(ctx, kb, vk::Digit(8), Alt);
    EXPECT_EQ(ctx.sent, "");
    EXPECT_EQ(ctx.echoed, "");
    EXPECT_EQ(ctx.actions, (Actions{"ArmXModemWatch(250)", "SetDisplayPaused(1)"}));
  }
}

TEST(KeyUpBlocked, TransferDropsTheSequence) {
  FakeKeyboard ctx;
  ctx.transfer = true;
  KeyboardHandler kb(ctx);
  Release(ctx, kb, vk::F(5), None);
  EXPECT_EQ(ctx.sent, "");
  EXPECT_EQ(ctx.echoed, "");
}

TEST(SelectView, OnlyEnterAndEscapeActAndTheyCloseIt) {
  struct Case {
    int key;
    ShiftState shift;
    bool closes;
  };
  // Enter closes the view with Ctrl held too. Function keys, ScrollLock and the hot keys, which
  // act in the terminal, must do nothing here.
  const Case cases[] = {
      {vk::Enter, None, true},        {vk::Escape, None, true},    {vk::Enter, Ctrl, true},
      {vk::F(1), None, false},        {vk::F(5), None, false},     {vk::Digit(8), Alt, false},
      {vk::ScrollLock, None, false},  {vk::Space, Ctrl, false},    {vk::Digit(8), Ctrl, false},
  };
  for (const Case& c : cases) {
    FakeKeyboard ctx;
    // The view is open before the press, because a press made in the terminal does not count for a
    // release in the view.
    ctx.memo = true;
    KeyboardHandler kb(ctx);
    Release(ctx, kb, c.key, c.shift);
    EXPECT_EQ(ctx.actions, c.closes ? Actions{"CloseSelectView"} : Actions{}) << c.key;
    EXPECT_EQ(ctx.sent, "");
    EXPECT_EQ(kb.LastKeyTime, ctx.now);
  }
}

TEST(AutoRepeat, FunctionKeysRepeatOtherKeysActOncePerPress) {
  FakeKeyboard ctx;
  KeyboardHandler kb(ctx);
  // Holding F5: two auto-repeated releases, then the real one.
  Release(ctx, kb, vk::F(5), None, true);
  Release(ctx, kb, vk::F(5), None, true);
  Release(ctx, kb, vk::F(5), None, false);
  // Two repeated releases and the real one send the sequence three times, so a held function key
  // keeps sending.
  EXPECT_EQ(Show(ctx.sent), Show("\x1b[15~\x1b[15~\x1b[15~"));
  ctx.sent.clear();
  Release(ctx, kb, vk::F(5), Shift, true);
  EXPECT_EQ(Show(ctx.sent), Show("\x1b[28~"));

  // Hot keys and toggles ignore auto-repeated releases.
  ctx.actions.clear();
  for (const auto& [key, shift] : std::vector<std::pair<int, ShiftState>>{
           {vk::Digit(8), Alt}, {vk::ScrollLock, None}, {vk::Digit(2), Ctrl},
           {vk::Space, Ctrl}, {vk::Comma, Alt}, {vk::Digit(7), Alt}, {vk::Letter('R'), Alt}}) {
    // The clock moves before each release; otherwise an old stamp would pass for a new one.
    ctx.now += 30;
    Release(ctx, kb, key, shift, true);
    EXPECT_EQ(kb.LastKeyTime, ctx.now) << "every release is a key event";
  }
  EXPECT_TRUE(ctx.actions.empty());
  // Ctrl+2 was among the keys above, so the lamp test would be on had its repeated release acted.
  EXPECT_FALSE(kb.LampTest);
  Release(ctx, kb, vk::Up, Alt, true);
  EXPECT_FALSE(kb.RollUpActive);

  // Auto-repeated Escape does not close the view; the real release does.
  ctx.memo = true;
  Release(ctx, kb, vk::Escape, None, true);
  EXPECT_TRUE(ctx.actions.empty());
  Release(ctx, kb, vk::Escape, None, false);
  EXPECT_EQ(ctx.actions, Actions{"CloseSelectView"});
}

// Releases the handler never saw pressed (the Enter that chose a menu item or closed a
// dialog lands on the window) or saw pressed elsewhere do nothing but stamp the time.
TEST(UnseenPress, OnlyReleasesOfSeenPressesAct) {
  struct Case {
    const char* name;
    int key;
    ShiftState shift;
    // The place of the press matters as well as whether it was seen: a release acts only if the
    // same place is current again.
    int pressedIn;  // 0 not seen, 1 in the terminal, 2 in the select/copy view
    bool viewAtRelease;
    Actions actions;
  };
  // Enter pressed in the terminal must not close a view that opened before its release, and Ctrl+2
  // pressed in the view must not start the lamp test in the terminal. Even F11, which otherwise
  // arms the watch in any connection state, does nothing without its press.
  const Case cases[] = {
      {"MenuEnterIntoView", vk::Enter, None, 0, true, {}},
      {"MenuEscapeIntoView", vk::Escape, None, 0, true, {}},
      {"TerminalEnterIntoView", vk::Enter, None, 1, true, {}},
      {"ViewEnter", vk::Enter, None, 2, true, {"CloseSelectView"}},
      {"ViewEscape", vk::Escape, None, 2, true, {"CloseSelectView"}},
      {"DialogCtrl8", vk::Digit(8), Ctrl, 0, false, {}},
      {"Ctrl8", vk::Digit(8), Ctrl, 1, false,
       {"ShowMessage(\\x0D            \\x0D\\x0D      (0 x 0)      \\x0D)"}},
      {"ViewCtrl2", vk::Digit(2), Ctrl, 2, false, {}},
      {"DialogAltM", vk::Letter('M'), Alt, 0, false, {}},
      {"AltM", vk::Letter('M'), Alt, 1, false, {"OpenPopupMenuAtPointer"}},
      {"DialogScrollLock", vk::ScrollLock, None, 0, false, {}},
      {"DialogF11", vk::F(11), None, 0, false, {}},
  };
  for (const Case& c : cases) {
    FakeKeyboard ctx;
    // Offline, a sequence sent by mistake would land in echoed, which is the record checked below.
    ctx.connected = false;
    KeyboardHandler kb(ctx);
    if (c.pressedIn != 0) {
      ctx.memo = c.pressedIn == 2;
      int down = c.key;
      kb.FormKeyDown(down, c.shift);
    }
    // The view is switched between press and release, which is what separates the rows where the
    // two places differ.
    ctx.memo = c.viewAtRelease;
    // Time moves on after the press, so the final check can only be met by a stamp from the
    // release.
    ctx.now += 10;
    int key = c.key;
    kb.FormKeyUp(key, c.shift);
    EXPECT_EQ(ctx.actions, c.actions) << c.name;
    EXPECT_EQ(ctx.echoed, "") << c.name;
    EXPECT_EQ(kb.LastKeyTime, ctx.now) << c.name;
  }
}

TEST(UnseenPress, OnePressActsOnceAndALostFocusForgetsHeldKeys) {
  FakeKeyboard ctx;
  KeyboardHandler kb(ctx);
  int key = vk::Digit(2);
  kb.FormKeyDown(key, Ctrl);
  key = vk::Digit(2);
  kb.FormKeyUp(key, Ctrl);
  // The first release used up the press, so this second one must do nothing. If it acted, the lamp
  // test would be off again and a second message recorded.
  key = vk::Digit(2);
  kb.FormKeyUp(key, Ctrl);
  EXPECT_TRUE(kb.LampTest);
  EXPECT_EQ(ctx.actions.size(), 1u);
  key = vk::F(5);
  kb.FormKeyDown(key, None);
  // F5 is still held here. After its press is forgotten, the release that follows must not send
  // the sequence.
  kb.ForgetPresses();
  key = vk::F(5);
  kb.FormKeyUp(key, None);
  EXPECT_EQ(ctx.sent, "");
}

TEST(AutoRepeat, HeldF11KeepsTheWatchArmed) {
  FakeKeyboard ctx;
  KeyboardHandler kb(ctx);
  Release(ctx, kb, vk::F(11), None, true);
  Release(ctx, kb, vk::F(11), None, false);
  // Each release arms the watch anew, the repeated one included, hence two equal records.
  EXPECT_EQ(ctx.actions, (Actions{"ArmXModemWatch(250)", "ArmXModemWatch(250)"}));
}

}  // namespace
}  // namespace quillet
