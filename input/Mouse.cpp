/*
 * Turns mouse events into byte sequences for the connected device. Button events pass through
 * Report, which finds the cell, checks it against the screen and formats it for the current mouse
 * mode. Wheel deltas are gathered into whole notches and become cursor keys. Both paths end in
 * SendIfAllowed.
 */
#include "Mouse.h"

#include <algorithm>

namespace quillet {

namespace {

std::string Byte(int value) { return std::string(1, static_cast<char>(value)); }
std::string Num(int value) { return std::to_string(value); }

}  // namespace

int MouseModifierValue(ShiftState shift) {
  return (shift.Shift ? 4 : 0) + (shift.Alt ? 8 : 0) + (shift.Ctrl ? 16 : 0);
}

// Modes ending in 1 report presses without modifiers; those ending in 10 add the modifiers and
// have a release form too. The byte forms add 32 to stay clear of control codes: column 80 is sent
// as byte 112.
std::string MousePressReport(int mouseMode, int m, int c, int w) {
  switch (mouseMode) {
    case 0x0001: return "\x1b[M " + Byte(c + 32) + Byte(w + 32);
    case 0x0010: return "\x1b[M" + Byte(m + 32) + Byte(c + 32) + Byte(w + 32);
    case 0x0101: return "\x1b[<0;" + Num(c) + ";" + Num(w) + "M";
    case 0x0110: return "\x1b[<" + Num(m) + ";" + Num(c) + ";" + Num(w) + "M";
    case 0x1001: return "\x1b[32;" + Num(c) + ";" + Num(w) + "M";
    case 0x1010: return "\x1b[" + Num(m + 32) + ";" + Num(c) + ";" + Num(w) + "M";
    default: return {};
  }
}

std::string MouseReleaseReport(int mouseMode, int m, int c, int w) {
  switch (mouseMode) {
    // 35 is the offset 32 plus button code 3, which means release. The `<` form below marks a
    // release by its final `m` instead.
    case 0x0010: return "\x1b[M" + Byte(m + 35) + Byte(c + 32) + Byte(w + 32);
    case 0x0110: return "\x1b[<" + Num(m) + ";" + Num(c) + ";" + Num(w) + "m";
    case 0x1010: return "\x1b[" + Num(m + 35) + ";" + Num(c) + ";" + Num(w) + "M";
    default: return {};
  }
}

std::string WheelSequence(int direction, bool shift) {
  if (direction > 0) return shift ? "\x1b[D" : "\x1b[A";
  if (direction < 0) return shift ? "\x1b[C" : "\x1b[B";
  return {};
}

// Deltas 50, 50, 50 add up to 150: the third call returns 1 and keeps 30. Division truncates
// toward zero, so -150 gives -1 and keeps -30.
int WheelAccumulator::Take(int delta) {
  if ((delta > 0 && rest_ < 0) || (delta < 0 && rest_ > 0)) rest_ = 0;
  rest_ += delta;
  const int notches = rest_ / WheelNotch;
  rest_ -= notches * WheelNotch;
  return notches;
}

bool MouseHandler::MayReport() {
  return ctx_.Connected() && ctx_.MouseMode() > 0 && !ctx_.PasteRunning();
}

void MouseHandler::TakeCell(const MouseEvent& e, const char* what) {
  switch (e.Sender) {
    case MouseSender::VTcursor:
      // Column 81 stands for a pending wrap and is reported as column 80.
      MouseCol = std::min(ctx_.CursorCol(), ScreenColumns);
      MouseRow = ctx_.CursorRow();
      break;
    case MouseSender::Panel1: {
      const int w = ctx_.CellWidth(), h = ctx_.CellHeight();
      if (w <= 0 || h <= 0) break;  // no font measured yet: keep the last cell
      // With cells 10 pixels wide, X = 25 gives 25 / 10 + 1 = column 3.
      MouseCol = e.X / w + 1;
      MouseRow = e.Y / h + 1;
      break;
    }
    case MouseSender::Other:
      ctx_.ShowMessage(std::string("\r      WARNING: unexpected mouse ") + what + " event from " +
                       e.SenderName + "      \r");
      break;
  }
}

void MouseHandler::Report(const MouseEvent& e, bool press) {
  if (!MayReport() || e.Button != Qt::LeftButton) return;
  TakeCell(e, press ? "down" : "up");
  // Also stops the initial -1 cell, which remains if no cell could be measured yet.
  if (MouseCol < 1 || MouseCol > ScreenColumns || MouseRow < 1 || MouseRow > ScreenRows) return;
  const int m = MouseModifierValue(e.Shift);
  const int mode = ctx_.MouseMode();
  SendIfAllowed(press ? MousePressReport(mode, m, MouseCol, MouseRow)
                      : MouseReleaseReport(mode, m, MouseCol, MouseRow));
}

// The wheel comes here without MayReport, so paste and connection are tested again. A running
// transfer is tested here alone.
void MouseHandler::SendIfAllowed(const std::string& bytes) {
  if (!bytes.empty() && !ctx_.PasteRunning() && ctx_.Connected() && !ctx_.TransferRunning())
    ctx_.Send(bytes);
}

void MouseHandler::Panel1MouseDown(const MouseEvent& e) { Report(e, true); }

void MouseHandler::Panel1MouseUp(const MouseEvent& e) { Report(e, false); }

void MouseHandler::Panel1MouseMove(const MouseEvent& e) { TakeCell(e, "move"); }

void MouseHandler::FormMouseWheel(ShiftState shift, int delta, bool& handled) {
  if (ctx_.MemoVisible()) return;
  // Taken even when sending is blocked, so notches turned during a paste are lost rather than sent
  // afterwards.
  const int notches = wheel_.Take(delta);
  const std::string sequence = WheelSequence(notches, shift.Shift);
  for (int i = notches < 0 ? -notches : notches; i > 0; --i) SendIfAllowed(sequence);
  handled = true;
}

}  // namespace quillet
