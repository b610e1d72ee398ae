// XModem LOAD (the terminal sends a program to the device) and SAVE (the terminal
// receives the device's program): 128-byte blocks with an 8-bit checksum.
//
// The transfers read RxRing and fill TxQueue through serial/Rings.h; their waits
// process pending events (the pump the application installs), so the main tick and
// Ctrl-C keep working while a transfer runs.  Dialogs and screen output go through
// XModemUi, so that nothing here needs a window.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

inline constexpr std::uint8_t XModemSOH = 1;
inline constexpr std::uint8_t XModemEOT = 4;
inline constexpr std::uint8_t XModemACK = 6;
inline constexpr std::uint8_t XModemNAK = 21;
inline constexpr std::uint8_t XModemCAN = 24;

inline constexpr std::size_t XModemDataSize = 128;
inline constexpr std::size_t XModemBlockSize = 132;
// Sends of one block (or bad receptions in a row) before a transfer gives up with CAN.
inline constexpr int XModemMaxTries = 10;

using XModemBlock = std::array<std::uint8_t, XModemBlockSize>;

// Sum of the bytes modulo 256.
std::uint8_t XModemChecksum(const std::uint8_t* data, std::size_t length);
// SOH, n, 255 - n, the 128 data bytes, their checksum.
XModemBlock BuildBlock(std::uint8_t n, const std::uint8_t* data128);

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

// Timer3's transfer branch (the caller disables Timer3 around it): clears startRequest
// and the abort flag, runs LOAD when loadActive is set and SAVE when saveActive is set,
// clearing each flag after its transfer.  The flags stay set while the transfer runs so
// that the main tick keeps its hands off RxRing.
void RunXModemTransfer(bool& startRequest, bool& loadActive, bool& saveActive, XModemUi& ui);

void XModemLoad(XModemUi& ui);
void XModemSave(XModemUi& ui);

}  // namespace quillet
