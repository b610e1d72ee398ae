// Mouse reporting (left button presses and releases as xterm-style reports) and the
// wheel (cursor-key sequences whatever MouseMode is).  Panel1MouseDown/Up/Move serve
// Panel1 and VTcursor; FormMouseWheel the main window.
#pragma once
#include <Qt>
#include <cstdint>
#include <string>
#include <string_view>

#include "VirtualKeys.h"

namespace quillet {

inline constexpr int ScreenColumns = 80;
inline constexpr int ScreenRows = 24;
inline constexpr int WheelNotch = 120;  // angle delta of one wheel step

class MouseContext {
 public:
  virtual ~MouseContext() = default;
  virtual bool Connected() = 0;
  virtual bool PasteRunning() = 0;
  virtual bool TransferRunning() = 0;  // XModemLoadActive or XModemSaveActive
  virtual bool MemoVisible() = 0;
  virtual int MouseMode() = 0;
  virtual int CursorCol() = 0;         // 1..81 (81: a wrap is pending)
  virtual int CursorRow() = 0;
  virtual int CellWidth() = 0;
  virtual int CellHeight() = 0;
  virtual void Send(std::string_view bytes) = 0;  // TxPut
  virtual void ShowMessage(const std::string& framedText) = 0;
};

// Which component an event came from.  On VTcursor the event is on the cursor's cell.
enum class MouseSender { Panel1, VTcursor, Other };

struct MouseEvent {
  MouseSender Sender = MouseSender::Panel1;
  std::string SenderName;  // component name, for the warning about an Other sender
  Qt::MouseButton Button = Qt::LeftButton;
  ShiftState Shift;
  int X = 0, Y = 0;  // pixels relative to the sender
};

// Shift 4, Alt 8, Ctrl 16.
int MouseModifierValue(ShiftState shift);
// The report for a press (or release) at a 1-based cell; empty for modes that report
// nothing.
std::string MousePressReport(int mouseMode, int modifiers, int col, int row);
std::string MouseReleaseReport(int mouseMode, int modifiers, int col, int row);
// ESC[A / ESC[B up and down, ESC[D / ESC[C with Shift; empty for 0.
std::string WheelSequence(int direction, bool shift);

// Whole wheel notches out of angle deltas: high-resolution wheels and touchpads send
// many small deltas, classic wheels 120 per step.  A change of direction drops the
// part-notch gathered so far.
class WheelAccumulator {
 public:
  // Signed count of completed notches (positive away from the user).
  int Take(int delta);
  void Reset() { rest_ = 0; }

 private:
  int rest_ = 0;
};

class MouseHandler {
 public:
  explicit MouseHandler(MouseContext& context) : ctx_(context) {}

  int MouseCol = -1, MouseRow = -1;  // cell of the last event

  void Panel1MouseDown(const MouseEvent& e);
  void Panel1MouseUp(const MouseEvent& e);
  void Panel1MouseMove(const MouseEvent& e);
  // One cursor-key sequence per wheel notch.  `handled` stays as it was while the
  // select/copy view is shown, so the view scrolls; otherwise it becomes true.
  void FormMouseWheel(ShiftState shift, int delta, bool& handled);

 private:
  bool MayReport();
  void TakeCell(const MouseEvent& e, const char* what);
  void Report(const MouseEvent& e, bool press);
  void SendIfAllowed(const std::string& bytes);

  MouseContext& ctx_;
  WheelAccumulator wheel_;
};

}  // namespace quillet
