// Recording stand-ins for the application side of the input handlers.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "Keyboard.h"
#include "Mouse.h"

namespace quillet::testing {

// Printable form of bytes for failure messages: ESC as \e, other controls as \xNN.
inline std::string Show(std::string_view bytes) {
  // Controls other than ESC become two upper-case hex digits, so ESC [ A CR reads \e[A\x0D and a
  // tab reads \x09. DEL and bytes from 128 up take the same hex form.
  std::string out;
  for (const char c : bytes) {
    // Where char is signed, byte 0xE4 would be negative without this cast: it would still reach
    // the hex branch, but print as FFFFFFE4 and be cut off by the buffer.
    const auto b = static_cast<unsigned char>(c);
    if (b == 27) {
      out += "\\e";
    } else if (b < 32 || b >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

// Tests set the state fields directly. The getters read them anew on each call, so a change made
// after the handler is built still counts. Send and Echo collect bytes, MoveHistory fills its own
// list, and the other commands add one line each to `actions` in call order. The getters leave no
// trace there.
struct FakeKeyboard : KeyboardContext {
  // What the handlers see.
  std::int64_t now = 5000;
  // The defaults describe an open port with nothing in the way, so a test sets only the condition
  // it is about.
  bool connected = true, paste = false, transfer = false, memo = false, paused = false;
  int volume = 50;
  bool doubleBuffering = true;
  StatusFacts facts;
  // Empty until a test sets it, so InputBox returns no value by default.
  std::optional<std::string> inputReply;  // what the input box returns

  // What they did.
  std::string sent, echoed;
  std::vector<std::string> actions;

  void Did(const std::string& a) { actions.push_back(a); }
  // Flags are logged as digits, so pausing the display is recorded as SetDisplayPaused(1).
  static std::string Flag(bool b) { return b ? "1" : "0"; }

  std::int64_t Now() override { return now; }
  bool Connected() override { return connected; }
  bool PasteRunning() override { return paste; }
  bool TransferRunning() override { return transfer; }
  bool MemoVisible() override { return memo; }
  bool DisplayPaused() override { return paused; }
  int BellVolume() override { return volume; }
  StatusFacts StatusReportFacts() override { return facts; }

  // Bytes are appended whatever `connected` says, so a send while offline shows up in the test.
  // Successive calls run together: their boundaries are not kept.
  void Send(std::string_view b) override { sent += b; }
  void Echo(std::string_view b) override { echoed += b; }
  void SetLastRxTxTime(std::int64_t t) override { Did("SetLastRxTxTime(" + std::to_string(t) + ")"); }

  void CloseSelectView() override { Did("CloseSelectView"); }
  // The new state is stored as well as logged, so a later DisplayPaused() answers with it.
  void SetDisplayPaused(bool p) override {
    paused = p;
    Did("SetDisplayPaused(" + Flag(p) + ")");
  }
  void ArmXModemWatch(int ms) override { Did("ArmXModemWatch(" + std::to_string(ms) + ")"); }
  void SetModemLine(int mask, bool on) override {
    Did("SetModemLine(" + std::to_string(mask) + "," + Flag(on) + ")");
  }
  void SendBreak() override { Did("SendBreak"); }
  void DiscardReceived() override { Did("DiscardReceived"); }
  void ClearGraphics() override { Did("ClearGraphics"); }
  void ClearText() override { Did("ClearText"); }
  void ToggleLogging() override { Did("ToggleLogging"); }
  void ToggleHexView() override { Did("ToggleHexView"); }
  // Kept apart from `actions`: every key returns the scrollback view to live.
  std::vector<HistoryMove> history;
  void MoveHistory(HistoryMove m) override { history.push_back(m); }
  void OpenPopupMenuAtPointer() override { Did("OpenPopupMenuAtPointer"); }
  void PasteFromClipboard() override { Did("PasteFromClipboard"); }
  void TogglePlot() override { Did("TogglePlot"); }
  void SaveScreenPicture() override { Did("SaveScreenPicture"); }
  void ResetTerminal() override { Did("ResetTerminal"); }
  void ToggleCursorVisible() override { Did("ToggleCursorVisible"); }
  // Clearing the flag makes PasteRunning() false from here on, within the same handler call too.
  void EndPaste() override {
    paste = false;
    Did("EndPaste");
  }
  // Stored without any range check, so the log shows exactly the value the handler worked out, and
  // BellVolume() then returns it.
  void SetBellVolume(int v) override {
    volume = v;
    Did("SetBellVolume(" + std::to_string(v) + ")");
  }
  void SetBellCount(int c) override { Did("SetBellCount(" + std::to_string(c) + ")"); }
  void ShowBellVolumePanel(const std::string& caption, int ms) override {
    Did("ShowBellVolumePanel(" + Show(caption) + "," + std::to_string(ms) + ")");
  }
  void ClosePort() override { Did("ClosePort"); }
  void ConnectAction() override { Did("ConnectAction"); }
  // Returns the state after the switch: the first call on a fresh fake returns false.
  bool ToggleDoubleBuffering() override {
    doubleBuffering = !doubleBuffering;
    Did("ToggleDoubleBuffering");
    return doubleBuffering;
  }
  void ShowMessage(const std::string& text) override { Did("ShowMessage(" + Show(text) + ")"); }
  void SetDialogOpen(bool open) override { Did("SetDialogOpen(" + Flag(open) + ")"); }
  // The reply is not used up: each call returns the same one until the test changes it.
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt) override {
    Did("InputBox(" + Show(caption) + "|" + Show(prompt) + ")");
    return inputReply;
  }
  void RaiseNotice(int code) override { Did("RaiseNotice(" + std::to_string(code) + ")"); }
};

// Works like FakeKeyboard but has no action log: only sent bytes and messages are recorded, and no
// call changes the state fields.
struct FakeMouse : MouseContext {
  bool connected = true, paste = false, transfer = false, memo = false;
  int mode = 0x0010;
  int cursorCol = 1, cursorRow = 1;
  int cellWidth = 8, cellHeight = 16;
  std::string sent;
  std::vector<std::string> messages;

  bool Connected() override { return connected; }
  bool PasteRunning() override { return paste; }
  bool TransferRunning() override { return transfer; }
  bool MemoVisible() override { return memo; }
  int MouseMode() override { return mode; }
  int CursorCol() override { return cursorCol; }
  int CursorRow() override { return cursorRow; }
  int CellWidth() override { return cellWidth; }
  int CellHeight() override { return cellHeight; }
  void Send(std::string_view b) override { sent += b; }
  // Kept as it came, while FakeKeyboard passes message text through Show first.
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

}  // namespace quillet::testing
