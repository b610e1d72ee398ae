// FormKeyUp: leaving the select/copy view, function keys and the local hot keys.
#include <algorithm>

#include "ControlString.h"
#include "Keyboard.h"

namespace quillet {

// The release passes its gates in order: code range, matching press, view, then at most one key
// table picks the bytes for SendOrEcho. The stamp comes first, so even a release that is dropped
// counts as key activity.
void KeyboardHandler::FormKeyUp(int& key, ShiftState shift, bool autoRepeat) {
  LastKeyTime = ctx_.Now();
  const int k = key;
  const bool inView = ctx_.MemoVisible();
  if (k <= 0 || k >= static_cast<int>(pressedIn_.size())) return;
  PressPlace& press = pressedIn_[static_cast<std::size_t>(k)];
  // An Enter pressed in the terminal and let go after the view opened stops here, as does a
  // release with no recorded press.
  if (press != (inView ? InSelectView : InTerminal)) return;
  // An auto-repeated release keeps the record, so further repeats and the final release still
  // match.
  if (!autoRepeat) press = NotPressed;
  if (inView) {
    if (!autoRepeat && (k == vk::Enter || k == vk::Escape)) ctx_.CloseSelectView();
    return;
  }
  if (!autoRepeat && k == vk::ScrollLock) ctx_.SetDisplayPaused(!ctx_.DisplayPaused());
  std::string s;
  if (!shift.Alt && !shift.Ctrl) s = FunctionKeySequence(k, shift);
  // The modifier tests exclude one another, so combinations such as Ctrl+F5 or Alt+Shift+A leave s
  // empty and send nothing.
  if (!autoRepeat && shift.Alt && !shift.Ctrl && !shift.Shift) s = AltHotKey(k);
  if (!autoRepeat && shift.Ctrl && !shift.Alt && !shift.Shift) s = CtrlHotKey(k);
  // Hot key actions have already run by now; a running paste holds back only the bytes.
  if (ctx_.PasteRunning()) return;
  // With nulRule false, a control string starting with /0 is echoed offline as a raw NUL, not as
  // <00>.
  SendOrEcho(std::move(s), false);
}

std::string KeyboardHandler::FunctionKeySequence(int key, ShiftState shift) {
  // Index F1..F12; an empty entry sends nothing.
  static const char* const plain[12] = {"\x1b[11~", "\x1b[12~", "\x1b[13~", "\x1b[14~",
                                        "\x1b[15~", "\x1b[17~", "\x1b[18~", "\x1b[19~",
                                        "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~"};
  static const char* const shifted[12] = {"",        "",        "\x1b[25~", "\x1b[26~",
                                          "\x1b[28~", "\x1b[29~", "\x1b[31~", "\x1b[32~",
                                          "\x1b[33~", "\x1b[34~", "",        ""};
  // The range check keeps the index within 0..11: Shift+F3 gives index 2 and so ESC [25~.
  if (key < vk::F1 || key > vk::F12) return {};
  const int i = key - vk::F1;
  if (shift.Shift) return shifted[i];
  // Reached only without Shift, and repeated while the key is held. The watch is armed before
  // FormKeyUp sends the sequence, and even when a paste then drops it.
  if (key == vk::F11 || key == vk::F12) ctx_.ArmXModemWatch(XModemArmTime);
  return plain[i];
}

std::string KeyboardHandler::AltHotKey(int key) {
  const bool online = ctx_.Connected();
  switch (key) {
    case vk::Up:
    case vk::Digit(6):
      if (!ctx_.DisplayPaused()) RollUpActive = true;
      break;
    case vk::Digit(1): if (online) ctx_.SetModemLine(ModemLineDtr, true); break;
    case vk::Digit(2): if (online) ctx_.SetModemLine(ModemLineDtr, false); break;
    case vk::Digit(3): if (online) ctx_.SetModemLine(ModemLineRts, true); break;
    case vk::Digit(4): if (online) ctx_.SetModemLine(ModemLineRts, false); break;
    // The one Alt key that yields bytes; the other cases act through the context or a flag and
    // return an empty string.
    case vk::Digit(7): return ControlStringEntry();
    case vk::Digit(8): ctx_.SetDisplayPaused(!ctx_.DisplayPaused()); break;
    case vk::Letter('A'): ctx_.DiscardReceived(); break;
    case vk::Letter('B'): if (online) ctx_.SendBreak(); break;
    case vk::Letter('C'): ctx_.ClearGraphics(); break;
    case vk::Letter('D'): ctx_.ClearText(); break;
    case vk::Letter('G'): ctx_.TogglePlot(); break;
    case vk::Letter('H'): ctx_.ToggleHexView(); break;
    case vk::Letter('L'): ctx_.ToggleLogging(); break;
    case vk::Letter('M'): ctx_.OpenPopupMenuAtPointer(); break;
    case vk::Letter('P'): ctx_.PasteFromClipboard(); break;
    case vk::Letter('R'): ctx_.ResetTerminal(); break;
    case vk::Letter('S'): ctx_.SaveScreenPicture(); break;
    case vk::Letter('U'): ctx_.ToggleCursorVisible(); break;
    case vk::Letter('Z'): if (ctx_.PasteRunning()) ctx_.EndPaste(); break;
    case vk::Comma: StepBellVolume(-5); break;
    case vk::Period: StepBellVolume(+5); break;
    default: break;
  }
  return {};
}

std::string KeyboardHandler::CtrlHotKey(int key) {
  switch (key) {
    case vk::Space:
      if (ctx_.Connected())
        ctx_.ClosePort();
      else
        ctx_.ConnectAction();
      break;
    case vk::Digit(1):
      // The toggle returns the new state, so the text names the state after the switch.
      ctx_.ShowMessage(ctx_.ToggleDoubleBuffering() ? DoubleBufferingOnText : DoubleBufferingOffText);
      break;
    case vk::Digit(2):
      LampTest = !LampTest;
      ctx_.ShowMessage(LampTest ? LampTestOnText : LampTestOffText);
      break;
    case vk::Digit(8):
      ctx_.ShowMessage(StatusReportText(ctx_.StatusReportFacts(), ctx_.Now()));
      break;
    default: break;
  }
  return {};
}

std::string KeyboardHandler::ControlStringEntry() {
  ctx_.SetDialogOpen(true);
  std::string bytes;
  if (const auto entered = ctx_.InputBox(ControlStringCaption, ControlStringPrompt)) {
    // For example, /0651 gives the bytes A1: three digits make 65, the fourth stays text. A
    // cancelled or void entry leaves bytes empty, so nothing is sent.
    if (!ControlStringToBytes(*entered, bytes)) ctx_.RaiseNotice(MissingDigitNotice);
  }
  ctx_.SetDialogOpen(false);
  return bytes;
}

void KeyboardHandler::StepBellVolume(int delta) {
  const int v = ctx_.BellVolume();
  // Only the limit in the direction of the step is applied: 3 - 5 gives 0, and 98 + 5 gives 100.
  const int volume = delta < 0 ? std::max(v + delta, 0) : std::min(v + delta, 100);
  ctx_.SetBellVolume(volume);
  ctx_.ShowBellVolumePanel(BellVolumeText(volume), BellPanelTime);
  ctx_.SetBellCount(1);
}

}  // namespace quillet
