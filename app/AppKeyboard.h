// The key handlers' view of the program: the port, the rings, the terminal, the
// dialogs and the menu, as the main window has them.
#pragma once
#include "KeyboardContext.h"

namespace quillet {

class TForm1;

// Lets the key handler work against an interface instead of the window and the globals.
// InstallGlue creates this object before the KeyboardHandler that is built on it, and the form
// holds both.
class AppKeyboard : public KeyboardContext {
 public:
  explicit AppKeyboard(TForm1& form) : form_(form) {}

  std::int64_t Now() override;
  bool Connected() override;
  bool PasteRunning() override;
  // True for a raw file send as well as for XMODEM, unlike the free function of the same name,
  // which knows XMODEM only.
  bool TransferRunning() override;
  bool MemoVisible() override;
  bool DisplayPaused() override;
  int BellVolume() override;
  StatusFacts StatusReportFacts() override;
  void Send(std::string_view bytes) override;
  void Echo(std::string_view bytes) override;
  void SetLastRxTxTime(std::int64_t now) override;
  void CloseSelectView() override;
  void SetDisplayPaused(bool paused) override;
  void ArmXModemWatch(int ms) override;
  void SetModemLine(int mask, bool on) override;
  void SendBreak() override;
  void DiscardReceived() override;
  void ClearGraphics() override;
  void ClearText() override;
  void ToggleLogging() override;
  void ToggleHexView() override;
  void MoveHistory(HistoryMove move) override;
  void OpenPopupMenuAtPointer() override;
  void PasteFromClipboard() override;
  void TogglePlot() override;
  void SaveScreenPicture() override;
  void ResetTerminal() override;
  void ToggleCursorVisible() override;
  void EndPaste() override;
  void SetBellVolume(int volume) override;
  void SetBellCount(int count) override;
  void ShowBellVolumePanel(const std::string& caption, int ms) override;
  void ClosePort() override;
  void ConnectAction() override;
  // Returns the state after the flip, not the one before.
  bool ToggleDoubleBuffering() override;
  void ShowMessage(const std::string& framedText) override;
  void SetDialogOpen(bool open) override;
  // Cancel gives nullopt, while OK on an empty field gives an empty string, so a caller can tell
  // the two apart.
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt) override;
  void RaiseNotice(int code) override;

 private:
  // Not owned. The form owns this object through KeyContext, so the reference must not be used
  // once the form is gone.
  TForm1& form_;
};

}  // namespace quillet
