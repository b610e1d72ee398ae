// Mouse reports by MouseMode, the send conditions, the cell of an event, and the wheel.
#include <gtest/gtest.h>

#include "FakeContexts.h"
#include "MouseEvents.h"

namespace quillet {
namespace {

using testing::FakeMouse;
using testing::Show;

constexpr ShiftState None{};
constexpr ShiftState Shift{true, false, false};
constexpr ShiftState Alt{false, true, false};
constexpr ShiftState Ctrl{false, false, true};
constexpr ShiftState All{true, true, true};

// A point well inside a cell of the 8 x 16 fake cells.
MouseEvent At(int col, int row, ShiftState shift = None, Qt::MouseButton button = Qt::LeftButton) {
  // Cells count from 1, so one is subtracted before scaling, and the added 5 and 11 keep the point
  // off the cell borders. Column 10, row 3 gives X = 9 * 8 + 5 = 77 and Y = 2 * 16 + 11 = 43,
  // which divide back to the same cell.
  MouseEvent e;
  e.Shift = shift;
  e.Button = button;
  e.X = (col - 1) * 8 + 5;
  e.Y = (row - 1) * 16 + 11;
  return e;
}

// Lets the table state report bytes as decimal numbers. This also avoids hex escapes, which would
// swallow a following hex digit in a literal.
std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (const int b : bytes) s += static_cast<char>(b);
  return s;
}

// An empty `press` or `release` means that nothing may be sent for that event.
struct ReportCase {
  const char* name;
  int mode;
  ShiftState shift;
  int col, row;
  std::string press, release;
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

// Shift adds 4, Alt 8 and Ctrl 16 to the button value, except in "?9" modes, which ignore
// modifiers. The byte form adds 32 to everything: all modifiers at 80,24 give 32 + 28 = 60, then
// 112 and 56, and a release gives 35 + 28 = 63. With "?1006" the numbers are plain decimals and a
// release differs only in its final m. With "?1015" the button keeps the offset of 32, so Shift
// gives 36 on press and 39 on release, but the coordinates do not.
const ReportCase ReportCases[] = {
    // "?9": a plain blank button byte, no modifiers, no release.
    {"x10Shift", 0x0001, Shift, 1, 1, "\x1b[M " + B({33, 33}), ""},
    {"x10Ctrl", 0x0001, Ctrl, 80, 24, "\x1b[M " + B({112, 56}), ""},
    // "?1000": button byte M+32 on press, M+35 on release.
    {"normal", 0x0010, None, 1, 1, "\x1b[M" + B({32, 33, 33}), "\x1b[M" + B({35, 33, 33})},
    {"normalShiftCtrl", 0x0010, ShiftState{true, false, true}, 10, 5, "\x1b[M" + B({52, 42, 37}),
     "\x1b[M" + B({55, 42, 37})},
    {"normalAll", 0x0010, All, 80, 24, "\x1b[M" + B({60, 112, 56}), "\x1b[M" + B({63, 112, 56})},
    // "?9" + "?1006"
    {"x10Sgr", 0x0101, Alt, 10, 5, "\x1b[<0;10;5M", ""},
    // "?1000" + "?1006"
    {"sgrCtrl", 0x0110, Ctrl, 10, 5, "\x1b[<16;10;5M", "\x1b[<16;10;5m"},
    {"sgrNone", 0x0110, None, 1, 1, "\x1b[<0;1;1M", "\x1b[<0;1;1m"},
    {"sgrAll", 0x0110, All, 80, 24, "\x1b[<28;80;24M", "\x1b[<28;80;24m"},
    {"sgrShift", 0x0110, Shift, 12, 3, "\x1b[<4;12;3M", "\x1b[<4;12;3m"},
    // "?9" + "?1015"
    {"x10Urxvt", 0x1001, Ctrl, 3, 4, "\x1b[32;3;4M", ""},
    // "?1000" + "?1015"
    {"urxvtShift", 0x1010, Shift, 3, 4, "\x1b[36;3;4M", "\x1b[39;3;4M"},
    {"urxvtAlt", 0x1010, Alt, 80, 24, "\x1b[40;80;24M", "\x1b[43;80;24M"},
    // No tracking, or no known combination: nothing.
    {"sgrAlone", 0x0100, None, 5, 5, "", ""},
    {"urxvtAlone", 0x1000, None, 5, 5, "", ""},
    {"off", 0x0000, None, 5, 5, "", ""},
};

class Report : public ::testing::TestWithParam<ReportCase> {};

TEST_P(Report, PressAndRelease) {
  const ReportCase& c = GetParam();
  FakeMouse ctx;
  ctx.mode = c.mode;
  MouseHandler mouse(ctx);
  mouse.Panel1MouseDown(At(c.col, c.row, c.shift));
  EXPECT_EQ(Show(ctx.sent), Show(c.press));
  // Without clearing, the press report would stand in front of the release report and the second
  // comparison would fail.
  ctx.sent.clear();
  mouse.Panel1MouseUp(At(c.col, c.row, c.shift));
  EXPECT_EQ(Show(ctx.sent), Show(c.release));
  // Events from the panel must not trigger the warning about an unexpected sender.
  EXPECT_TRUE(ctx.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, Report, ::testing::ValuesIn(ReportCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(MouseButtons, OnlyTheLeftButtonIsReported) {
  // One mode for each kind of report, so no encoding has its own way around the button check.
  for (const int mode : {0x0010, 0x0110, 0x1010, 0x0001}) {
    FakeMouse ctx;
    ctx.mode = mode;
    MouseHandler mouse(ctx);
    for (const Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton, Qt::BackButton}) {
      mouse.Panel1MouseDown(At(3, 3, None, b));
      mouse.Panel1MouseUp(At(3, 3, None, b));
    }
    EXPECT_EQ(ctx.sent, "") << mode;
  }
}

TEST(MouseConditions, NothingWhileOfflinePastingOrTransferring) {
  struct Case {
    bool connected, paste, transfer;
  };
  // Each case breaks exactly one of the conditions: first the connection, then the paste, then the
  // transfer.
  for (const Case c : {Case{false, false, false}, Case{true, true, false}, Case{true, false, true}}) {
    FakeMouse ctx;
    ctx.connected = c.connected;
    ctx.paste = c.paste;
    ctx.transfer = c.transfer;
    MouseHandler mouse(ctx);
    mouse.Panel1MouseDown(At(3, 3));
    mouse.Panel1MouseUp(At(3, 3));
    EXPECT_EQ(ctx.sent, "");
  }
}

TEST(MouseCell, TheAreaIs80By24CellsAndNearEdgesCountAsTheFirstCell) {
  struct Case {
    int x, y;
    std::string press;  // mode "?1000" + "?1006"
  };
  // The expected cells follow C++ integer division, which truncates toward zero: -3 / 8 is 0 and
  // gives column 1, but -9 / 8 is -1 and gives column 0, which is not reported. At the far side
  // 639 / 8 + 1 is 80, while 640 gives 81 and 384 / 16 + 1 gives row 25, both outside.
  const Case cases[] = {
      {0, 0, "\x1b[<0;1;1M"},
      {-3, -5, "\x1b[<0;1;1M"},          // a few pixels left of and above the area
      {7, 15, "\x1b[<0;1;1M"},
      {8, 16, "\x1b[<0;2;2M"},
      {639, 383, "\x1b[<0;80;24M"},
      {640, 100, ""},                     // strip right of column 80
      {100, 384, ""},                     // strip below row 24
      {700, 400, ""},
      {-9, 0, ""},                        // a whole cell left: column 0
  };
  for (const Case& c : cases) {
    FakeMouse ctx;
    ctx.mode = 0x0110;
    MouseHandler mouse(ctx);
    // Sender and button keep their defaults, so the reports expected here also depend on those
    // being the panel and the left button.
    MouseEvent e;
    e.X = c.x;
    e.Y = c.y;
    mouse.Panel1MouseDown(e);
    EXPECT_EQ(Show(ctx.sent), Show(c.press)) << c.x << "," << c.y;
  }
}

TEST(MouseCell, OnTheCursorLabelAPendingWrapReportsColumn80) {
  struct Case {
    int col, row;
    std::string press;
  };
  // A cursor column of 81 means that column 80 is filled and the next character will wrap. It is
  // reported as 80, because no cell 81 exists.
  for (const Case& c : {Case{81, 7, "\x1b[<0;80;7M"}, Case{80, 24, "\x1b[<0;80;24M"},
                        Case{1, 1, "\x1b[<0;1;1M"}}) {
    FakeMouse ctx;
    ctx.mode = 0x0110;
    ctx.cursorCol = c.col;
    ctx.cursorRow = c.row;
    MouseHandler mouse(ctx);
    MouseEvent e;
    // For this sender the cell comes from the terminal's cursor position, not from the coordinates
    // of the event.
    e.Sender = MouseSender::VTcursor;
    e.X = 3;  // relative to the label: not used
    e.Y = 3;
    mouse.Panel1MouseDown(e);
    EXPECT_EQ(Show(ctx.sent), Show(c.press));
    EXPECT_EQ(mouse.MouseCol, std::min(c.col, 80));
    EXPECT_EQ(mouse.MouseRow, c.row);
  }
}

TEST(MouseCell, MoveOnlyTracksTheCell) {
  FakeMouse ctx;
  // Offline on purpose: a move must update the cell although nothing could be sent.
  ctx.connected = false;
  MouseHandler mouse(ctx);
  // -1 marks that no event has set a cell yet.
  EXPECT_EQ(mouse.MouseCol, -1);
  EXPECT_EQ(mouse.MouseRow, -1);
  mouse.Panel1MouseMove(At(12, 9));
  EXPECT_EQ(mouse.MouseCol, 12);
  EXPECT_EQ(mouse.MouseRow, 9);
  EXPECT_EQ(ctx.sent, "");
  // A press that may not be reported leaves the cell alone.
  mouse.Panel1MouseDown(At(3, 3));
  EXPECT_EQ(mouse.MouseCol, 12);
}

TEST(MouseCell, AnotherSenderWarnsAndKeepsThePreviousCell) {
  FakeMouse ctx;
  ctx.mode = 0x0110;
  MouseHandler mouse(ctx);
  // Sets the cell that the later events have to fall back on.
  mouse.Panel1MouseMove(At(4, 6));
  MouseEvent e = At(30, 20);
  e.Sender = MouseSender::Other;
  e.SenderName = "Label4";
  mouse.Panel1MouseMove(e);
  mouse.Panel1MouseDown(e);
  mouse.Panel1MouseUp(e);
  EXPECT_EQ(ctx.messages,
            (std::vector<std::string>{"\r      WARNING: unexpected mouse move event from Label4      \r",
                                      "\r      WARNING: unexpected mouse down event from Label4      \r",
                                      "\r      WARNING: unexpected mouse up event from Label4      \r"}));
  // The press and release are still reported, but at 4,6 from the earlier move and not at 30,20,
  // since coordinates relative to an unknown sender say nothing about the terminal cell.
  EXPECT_EQ(Show(ctx.sent), Show("\x1b[<0;4;6M\x1b[<0;4;6m"));
}

TEST(WheelAccumulator, WholeNotchesOnly) {
  struct Case {
    std::vector<int> deltas;
    std::vector<int> notches;
  };
  // A notch is 120 units and the remainder carries over: 100 + 30 gives one notch and leaves 10,
  // and 110 more completes the next. A change of direction discards the remainder, so 60, -60, -60
  // ends in -1 instead of leaving -60 pending. A zero delta does not discard it, as 119, 0, 1
  // shows.
  const Case cases[] = {
      {{120}, {1}},
      {{-120}, {-1}},
      {{240}, {2}},
      {{40, 40, 40}, {0, 0, 1}},
      {{100, 30, 110}, {0, 1, 1}},
      {{60, -60, -60}, {0, 0, -1}},   // turning back drops the part-notch
      {{-90, 90, 30}, {0, 0, 1}},
      {{0}, {0}},
      {{119, 0, 1}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    WheelAccumulator acc;
    std::vector<int> got;
    for (const int d : c.deltas) got.push_back(acc.Take(d));
    EXPECT_EQ(got, c.notches);
  }
}

TEST(Wheel, CursorKeysWhateverTheMouseMode) {
  struct Case {
    bool shift;
    std::vector<int> deltas;
    std::string sent;
  };
  // Without Shift the wheel sends cursor up (A) or down (B), and with Shift left (D) or right (C).
  // Each whole notch sends one sequence, so 360 sends three, and two steps of 30 send none.
  const Case cases[] = {
      {false, {120}, "\x1b[A"},
      {false, {-120}, "\x1b[B"},
      {true, {120}, "\x1b[D"},
      {true, {-120}, "\x1b[C"},
      {false, {0}, ""},
      {false, {30, 30, 30, 30}, "\x1b[A"},
      {false, {30, 30}, ""},
      {false, {360}, "\x1b[A\x1b[A\x1b[A"},
      {true, {-240}, "\x1b[C\x1b[C"},
  };
  for (const int mode : {0x0000, 0x0110}) {
    for (const Case& c : cases) {
      FakeMouse ctx;
      ctx.mode = mode;
      // The part-notch lives in the handler, so a new one for each case keeps 30 + 30 from leaking
      // into the next.
      MouseHandler mouse(ctx);
      for (const int d : c.deltas) {
        // Reset before each call, so every event has to set it, including a zero delta and a step
        // that does not complete a notch.
        bool handled = false;
        mouse.FormMouseWheel(ShiftState{c.shift, false, false}, d, handled);
        EXPECT_TRUE(handled);
      }
      EXPECT_EQ(Show(ctx.sent), Show(c.sent)) << "mode " << mode;
    }
  }
}

TEST(Wheel, BlockedSendsNothingButIsHandled) {
  struct Case {
    bool connected, paste, transfer;
  };
  for (const Case c : {Case{false, false, false}, Case{true, true, false}, Case{true, false, true}}) {
    FakeMouse ctx;
    ctx.connected = c.connected;
    ctx.paste = c.paste;
    ctx.transfer = c.transfer;
    MouseHandler mouse(ctx);
    bool handled = false;
    mouse.FormMouseWheel(None, 120, handled);
    // A blocked wheel event is still claimed, although it has no effect.
    EXPECT_TRUE(handled);
    EXPECT_EQ(ctx.sent, "");
  }
}

TEST(Wheel, TheSelectViewScrollsItself) {
  FakeMouse ctx;
  ctx.memo = true;
  MouseHandler mouse(ctx);
  bool handled = false;
  mouse.FormMouseWheel(None, 60, handled);
  // `handled` stays false so that the view can do its own scrolling.
  EXPECT_FALSE(handled);
  EXPECT_EQ(ctx.sent, "");
  // What the view scrolled does not count toward the terminal's next notch.
  ctx.memo = false;
  // With the earlier 60 counted, this one would complete a notch and send a sequence.
  mouse.FormMouseWheel(None, 60, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(ctx.sent, "");
}

TEST(MouseEventFromQt, CarriesPositionButtonAndModifiers) {
  // The fractional position checks the conversion to whole pixels: 77.9 becomes 77, so it is cut
  // off and not rounded.
  const QMouseEvent q(QEvent::MouseButtonPress, QPointF(77.9, 40.2), QPointF(77.9, 40.2),
                      Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
  const MouseEvent e = MouseEventFromQt(MouseSender::Panel1, QStringLiteral("Panel1"), q);
  EXPECT_EQ(e.X, 77);
  EXPECT_EQ(e.Y, 40);
  EXPECT_EQ(e.Button, Qt::LeftButton);
  EXPECT_TRUE(e.Shift.Shift && e.Shift.Ctrl && !e.Shift.Alt);
  EXPECT_EQ(e.SenderName, "Panel1");
  // Column 10, row 3 of 8 x 16 cells in "?1000" + "?1006" mode.
  FakeMouse ctx;
  ctx.mode = 0x0110;
  MouseHandler mouse(ctx);
  mouse.Panel1MouseDown(e);
  // 77 / 8 + 1 is column 10, 40 / 16 + 1 is row 3, and Shift plus Ctrl gives 4 + 16 = 20.
  EXPECT_EQ(Show(ctx.sent), Show("\x1b[<20;10;3M"));
}

}  // namespace
}  // namespace quillet
