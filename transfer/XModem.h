// XModem LOAD (the terminal sends a file to the device) and SAVE (the terminal
// receives the device's file), run over the rings.
//
// The protocol itself is in XModemSender and XModemReceiver; the functions here feed
// them with RxRing and the clock, queue what they return, and do the rest outside the
// protocol: the dialogs and the screen (through XModemUi), the file, Ctrl-C, the
// program's stop request and the loss of the connection, all checked on every pass.
// The waits process pending events (the pump the application installs), so the main
// tick and the keys keep working while a transfer runs.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "XModemFrames.h"

namespace quillet {

class XModemUi {
 public:
  virtual ~XModemUi() = default;
  // The "XModem LOAD" open dialog; nullopt when cancelled.
  virtual std::optional<std::string> ChooseLoadFile() = 0;
  // The "XModem SAVE" save dialog (asks before overwriting); nullopt when cancelled.
  virtual std::optional<std::string> ChooseSaveFile() = 0;
  // Progress lines: every byte goes to the text layer's PutChar, past the interpreters.
  virtual void ShowLocalText(std::string_view s) = 0;
  // A modal message box with an already framed text ("\r      ...      \r").
  virtual void ShowMessage(const std::string& framedText) = 0;
  // The Ctrl-C flag raised by the keyboard handler, and its reset at a transfer start.
  virtual bool AbortKeyTyped() = 0;
  virtual void ClearAbortKey() = 0;
};

// How a transfer starts and what the file holds.
struct XModemMode {
  // Started from the menu: no announcement, so no CAN and no command first; LOAD waits
  // up to a minute for the receiver, which may ask for CRC-16; SAVE asks for CRC-16.
  bool manual = false;
  // The file's bytes as they are (LOAD pads the last block with SUB; SAVE removes
  // only the sender's padding of the last block).  Off: program text, prepared for
  // LOAD, and saved without its trailing NULs (and SUBs, when manual) with a final CR LF.
  bool binary = false;
};

// Timer3's transfer branch (the caller disables Timer3 around it): clears startRequest
// and the abort flag, runs LOAD when loadActive is set and SAVE when saveActive is set,
// clearing each flag after its transfer.  The flags stay set while the transfer runs so
// that the main tick keeps its hands off RxRing.  A stop request that came before the
// start cancels the transfer (CAN CAN) without running it.
void RunXModemTransfer(bool& startRequest, bool& loadActive, bool& saveActive, XModemUi& ui,
                       XModemMode mode = {});

void XModemLoad(XModemUi& ui, XModemMode mode = {});
void XModemSave(XModemUi& ui, XModemMode mode = {});

// What a SAVE keeps of the received data.
std::string FinishSavedText(std::string data, bool stripSub);
std::string FinishSavedBinary(std::string data, std::size_t lastBlockSize);

}  // namespace quillet
