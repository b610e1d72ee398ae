// The "line" options of the keys (what Enter and Backspace send, local echo) and
// the scrollback's keys: Shift+PageUp / PageDown / Home / End are local, every
// other key returns to the live screen.
#include <gtest/gtest.h>

#include "FakeContexts.h"
#include "KeyEvents.h"

namespace quillet {
namespace {

using testing::FakeKeyboard;
using testing::Show;

// Drives KeyboardHandler against a FakeKeyboard and checks what that context recorded: bytes sent,
// bytes echoed and scrollback moves. Characters enter through FormKeyPress and special keys
// through FormKeyDown and FormKeyUp, while one test starts from Qt events by way of
// HandleKeyPress. Two tables feed the parameterized suites, and the plain tests cover sequences in
// which flags change between keys. Every handler gets its own new context, because the recorded
// strings and moves accumulate.
struct TypedCase {
  const char* name;
  std::uint8_t typed;  // FormKeyPress's character
  KeyLineOptions line;
  std::string online;   // bytes sent
  std::string echoed;   // bytes shown locally online (local echo) 
  std::string offline;  // bytes echoed while offline
};

const KeyLineOptions Default{};
// The fields are positional: what Enter sends, whether Backspace sends 0x7F in place of 0x08, and
// local echo. The last two are both bool, so swapping them would still compile.
const KeyLineOptions CrLf{EnterSends::CRLF, false, false};
const KeyLineOptions Lf{EnterSends::LF, false, false};
const KeyLineOptions Del{EnterSends::CR, true, false};
const KeyLineOptions Echo{EnterSends::CR, false, true};
const KeyLineOptions EchoCrLfDel{EnterSends::CRLF, true, true};

// The offline column is filled even where local echo is off, since a disconnected keyboard shows
// what is typed regardless. EnterEchoed, for example, turns 13 into CR LF, which is sent and
// echoed online, and only echoed offline. Ctrl+A is echoed as the raw byte online, but the text
// <01> is expected offline.
const TypedCase TypedCases[] = {
    {"EnterDefault", 13, Default, "\r", "", "\r"},
    {"EnterCrLf", 13, CrLf, "\r\n", "", "\r\n"},
    {"EnterLf", 13, Lf, "\n", "", "\n"},
    {"BackspaceDefault", 8, Default, "\b", "", "\b"},
    {"BackspaceDel", 8, Del, "\x7f", "", "\x7f"},
    {"LetterWithDel", 'a', Del, "a", "", "a"},
    {"LetterEchoed", 'a', Echo, "a", "a", "a"},
    {"EnterEchoed", 13, EchoCrLfDel, "\r\n", "\r\n", "\r\n"},
    {"BackspaceEchoed", 8, EchoCrLfDel, "\x7f", "\x7f", "\x7f"},
    {"CtrlAEchoedAsSent", 1, Echo, "\x01", "\x01", "<01>"},
};

class Typed : public ::testing::TestWithParam<TypedCase> {};

TEST_P(Typed, SendsAndShows) {
  const TypedCase& c = GetParam();
  for (const bool online : {true, false}) {
    // A new context for each pass keeps the online bytes out of the offline expectations.
    FakeKeyboard ctx;
    ctx.connected = online;
    KeyboardHandler kb(ctx);
    kb.Line = c.line;
    std::uint8_t ch = c.typed;
    kb.FormKeyPress(ch);
    // The key code stays the typed one even when another byte is sent: BackspaceDel records 8 and
    // sends 0x7F.
    EXPECT_EQ(kb.LastKeyCode, c.typed);
    if (online) {
      EXPECT_EQ(Show(ctx.sent), Show(c.online));
      EXPECT_EQ(Show(ctx.echoed), Show(c.echoed));
    } else {
      EXPECT_EQ(Show(ctx.sent), "");
      EXPECT_EQ(Show(ctx.echoed), Show(c.offline));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(LineOptions, Typed, ::testing::ValuesIn(TypedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineOptions, LocalEchoShowsKeySequencesAsSentButNothingDuringAPasteOrTransfer) {
  FakeKeyboard ctx;
  KeyboardHandler kb(ctx);
  kb.Line.LocalEcho = true;
  int key = vk::Up;
  kb.FormKeyDown(key, {});
  // F5 sends nothing on key down (see F5ReturnsLive below); its sequence goes out on release, so
  // both calls are needed.
  key = vk::F(5);
  kb.FormKeyDown(key, {});
  // Set again because FormKeyDown can write 0 to its argument.
  key = vk::F(5);
  kb.FormKeyUp(key, {});
  EXPECT_EQ(Show(ctx.sent), "\\e[A\\e[15~");
  EXPECT_EQ(Show(ctx.echoed), "\\e[A\\e[15~");
  // Transfer and paste are raised one at a time, so each must block the character alone. The
  // strings keep growing, so an unchanged value means that nothing was added.
  ctx.transfer = true;
  std::uint8_t ch = 'x';
  kb.FormKeyPress(ch);
  ctx.transfer = false;
  ctx.paste = true;
  kb.FormKeyPress(ch);
  EXPECT_EQ(Show(ctx.sent), "\\e[A\\e[15~");
  EXPECT_EQ(Show(ctx.echoed), "\\e[A\\e[15~");
  kb.Line.LocalEcho = false;
  // With the paste over, only the switched-off echo can keep the character from being shown.
  ctx.paste = false;
  kb.FormKeyPress(ch);
  EXPECT_EQ(Show(ctx.echoed), "\\e[A\\e[15~") << "off: nothing shown";
}

TEST(LineOptions, EnterBytes) {
  EXPECT_EQ(EnterBytes(EnterSends::CR), "\r");
  EXPECT_EQ(EnterBytes(EnterSends::CRLF), "\r\n");
  EXPECT_EQ(EnterBytes(EnterSends::LF), "\n");
}

struct PagingCase {
  const char* name;
  int key;
  ShiftState shift;
  // Exact moves in order; an empty list means the key leaves the scrollback where it is.
  std::vector<HistoryMove> moves;
  // What key down alone sends, hence empty for F5.
  std::string sent;
};

constexpr ShiftState Shift{true, false, false};
constexpr ShiftState Ctrl{false, false, true};
constexpr ShiftState CtrlShift{true, false, true};

// Only plain Shift pages: adding Ctrl to Shift+Home sends the key's sequence and returns to the
// live screen.
const PagingCase PagingCases[] = {
    {"ShiftPageUp", vk::PageUp, Shift, {HistoryMove::PageUp}, ""},
    {"ShiftPageDown", vk::PageDown, Shift, {HistoryMove::PageDown}, ""},
    {"ShiftHome", vk::Home, Shift, {HistoryMove::Oldest}, ""},
    {"ShiftEnd", vk::End, Shift, {HistoryMove::Live}, ""},
    {"PageUpStillSends", vk::PageUp, {}, {HistoryMove::Live}, "\x1b[5~"},
    {"CtrlPageUpStillSends", vk::PageUp, Ctrl, {HistoryMove::Live}, "\x1b[5~"},
    {"CtrlShiftHomeStillSends", vk::Home, CtrlShift, {HistoryMove::Live}, "\x1b[1~"},
    {"ShiftUpReturnsLive", vk::Up, Shift, {HistoryMove::Live}, "\x1b[A"},
    {"F5ReturnsLive", vk::F(5), {}, {HistoryMove::Live}, ""},
    {"ShiftAloneStays", vk::Shift, Shift, {}, ""},
    {"CtrlAloneStays", vk::Control, Ctrl, {}, ""},
};

class Paging : public ::testing::TestWithParam<PagingCase> {};

TEST_P(Paging, KeyDown) {
  const PagingCase& c = GetParam();
  FakeKeyboard ctx;
  KeyboardHandler kb(ctx);
  int key = c.key;
  kb.FormKeyDown(key, c.shift);
  EXPECT_EQ(ctx.history, c.moves);
  EXPECT_EQ(Show(ctx.sent), Show(c.sent));
  // The emptiness test must come first, as front() on an empty vector is undefined. Shift+End
  // escapes this check because its move is Live, the same as for keys that are passed on.
  if (!c.moves.empty() && c.moves.front() != HistoryMove::Live) EXPECT_EQ(key, 0) << "consumed";
}

INSTANTIATE_TEST_SUITE_P(Scrollback, Paging, ::testing::ValuesIn(PagingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A paste blocks the sending of a typed character but not the return to the live screen.
TEST(Scrollback, ATypedCharacterReturnsLiveEvenDuringAPaste) {
  FakeKeyboard ctx;
  ctx.paste = true;
  KeyboardHandler kb(ctx);
  std::uint8_t ch = 'q';
  kb.FormKeyPress(ch);
  EXPECT_EQ(ctx.history, std::vector<HistoryMove>{HistoryMove::Live});
}

TEST(Scrollback, ShiftPageUpThroughQtTypesNothing) {
  FakeKeyboard ctx;
  KeyboardHandler kb(ctx);
  HandleKeyPress(kb, QKeyEvent(QEvent::KeyPress, Qt::Key_PageUp, Qt::ShiftModifier));
  HandleKeyPress(kb, QKeyEvent(QEvent::KeyPress, Qt::Key_End, Qt::ShiftModifier));
  EXPECT_EQ(ctx.history, (std::vector<HistoryMove>{HistoryMove::PageUp, HistoryMove::Live}));
  // Covers the whole Qt path: neither the key-down step nor any character step after it may send a
  // byte.
  EXPECT_EQ(ctx.sent, "");
}

}  // namespace
}  // namespace quillet
