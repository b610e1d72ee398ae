// Everything the key handlers need from the rest of the program.  The application
// implements it over the port, the rings, the terminal, the dialogs and the menu;
// tests implement it with a recorder.  User-interface thread only.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "HotKeyTexts.h"

namespace quillet {

// Modem line bits for SetModemLine (the TIOCM_ values).
inline constexpr int ModemLineDtr = 2;
inline constexpr int ModemLineRts = 4;

// Shift+PageUp / PageDown / Home / End page through the scrollback; every other
// key returns to the live screen (Live).
enum class HistoryMove { PageUp, PageDown, Oldest, Live };

class KeyboardContext {
 public:
  virtual ~KeyboardContext() = default;

  // --- What the handlers look at.
  virtual std::int64_t Now() = 0;          // millisecond tick
  virtual bool Connected() = 0;            // the port is open
  virtual bool PasteRunning() = 0;         // PastePos != 0
  virtual bool TransferRunning() = 0;      // XModemLoadActive or XModemSaveActive
  virtual bool MemoVisible() = 0;          // the select/copy view is shown
  virtual bool DisplayPaused() = 0;
  virtual int BellVolume() = 0;            // 0..100
  virtual StatusFacts StatusReportFacts() = 0;

  // --- Bytes: TxPut, and the offline echo through PutChar (each byte in order).
  virtual void Send(std::string_view bytes) = 0;
  virtual void Echo(std::string_view bytes) = 0;
  // An offline echo of a typed character counts as received and sent at `now`.
  virtual void SetLastRxTxTime(std::int64_t now) = 0;

  // --- The scrollback view.
  virtual void MoveHistory(HistoryMove move) = 0;

  // --- Actions of the hot keys.
  virtual void CloseSelectView() = 0;
  virtual void SetDisplayPaused(bool paused) = 0;
  virtual void ArmXModemWatch(int ms) = 0;                // XModemArmMs := ms
  virtual void SetModemLine(int mask, bool on) = 0;       // TIOCMBIS / TIOCMBIC; errors silent
  virtual void SendBreak() = 0;                           // TCSBRK 0; errors silent
  virtual void DiscardReceived() = 0;                     // RxRing read index := write index
  virtual void ClearGraphics() = 0;                       // ClearRect over the layer, HideGraphics
  virtual void ClearText() = 0;                           // ClearArea(1, 1, 80, 24)
  virtual void ToggleLogging() = 0;                       // stop, or resume by appending
  virtual void ToggleHexView() = 0;                       // Alt+H
  virtual void OpenPopupMenuAtPointer() = 0;
  virtual void PasteFromClipboard() = 0;
  virtual void TogglePlot() = 0;                          // the live plot window, open or closed
  virtual void SaveScreenPicture() = 0;                   // the terminal area as a PNG
  virtual void ResetTerminal() = 0;                       // TerminalReset, screenOnly off
  virtual void ToggleCursorVisible() = 0;
  virtual void EndPaste() = 0;
  virtual void SetBellVolume(int volume) = 0;
  virtual void SetBellCount(int count) = 0;
  // Centre Panel2, set Label9's caption, show it and let it live `ms` milliseconds.
  virtual void ShowBellVolumePanel(const std::string& caption, int ms) = 0;
  virtual void ClosePort() = 0;
  virtual void ConnectAction() = 0;                       // quick reconnect or the dialog
  virtual bool ToggleDoubleBuffering() = 0;               // returns the new state
  virtual void ShowMessage(const std::string& framedText) = 0;
  virtual void SetDialogOpen(bool open) = 0;
  // Modal input box with an empty text field; nullopt when cancelled.  The text comes
  // back as bytes (Latin-1).
  virtual std::optional<std::string> InputBox(const std::string& caption,
                                              const std::string& prompt) = 0;
  virtual void RaiseNotice(int code) = 0;
};

}  // namespace quillet
