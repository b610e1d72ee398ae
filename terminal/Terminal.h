// The receive pipeline: escape interpreter -> graphics interpreter -> text layer,
// the main tick's drain of RxRing (ENQ answer, XModem watch) and the terminal reset.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "Clock.h"
#include "DeviceReplies.h"
#include "EscapeInput.h"
#include "GraphicsInput.h"
#include "GraphicsLayer.h"
#include "HexView.h"
#include "HistoryView.h"
#include "ReceiveTap.h"
#include "TextLayer.h"

namespace quillet {

// What a full reset needs from the parts above the terminal.
class ResetHooks {
 public:
  virtual ~ResetHooks() = default;
  virtual void StopLogging() = 0;  // logging off, flush and close ignoring errors
  virtual void CancelPaste() = 0;
};

class Terminal {
 public:
  explicit Terminal(DeviceReplies* replies);
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  TextLayer Text;
  GraphicsLayer Graphics;
  EscapeInterpreter Escape;
  GraphicsInterpreter Gfx;
  // Paging back through Text.Scrollback.
  HistoryView History{Text};
  // Received bytes shown as hex instead of being interpreted (the drain only).
  HexView Hex{Text};

  // XModem start watch (the main tick counts XModemArmMs down and empties the
  // text when it runs out; the transfer clears the flags).
  int XModemArmMs = 0;
  std::string XModemWatchText;  // the last 31 received printable bytes, CRs and LFs
  bool XModemLoadActive = false;
  bool XModemSaveActive = false;
  bool XModemStartRequest = false;
  static constexpr std::size_t kWatchLength = 31;
  static constexpr int kDrainLimitMs = 30;

  // A new cell size: both layers are resized (the caller then resets the screen).
  // The cell is in the window's pixels; pixelRatio (the ceiling of the screen's device
  // pixel ratio) makes the text picture's glyphs that many times finer: its cells and
  // font are pixelRatio times larger and the ratio is set on the picture.  The graphics
  // layer keeps one pixel per window pixel.
  void SetCell(const QFont& font, int cellWidth, int cellHeight, int pixelRatio = 1);
  // The text picture alone, for a new pixel ratio (the window moved to a screen of
  // another density): the cells are painted again, the graphics keep their pixels.
  void SetTextCell(const QFont& font, int cellWidth, int cellHeight, int pixelRatio);

  // One byte through escape -> graphics -> PutChar.
  void FeedByte(std::uint8_t b);
  // Received bytes as the drain treats them (ENQ answered with ACK, XModem watch),
  // in order.  Returns how many were taken: all of them unless an XModem start
  // was seen, which ends the batch after its byte.
  std::size_t Receive(std::span<const std::uint8_t> bytes);
  // The main tick's drain: while no pause and no transfer, takes bytes from
  // RxRing until it is empty or more than the time limit has passed since tickStart.
  void Drain(Stamp tickStart);

  // Full reset (which also leaves the hex view and forgets the scrollback), or
  // (screenOnly) just both layers cleared and the cursor home.
  void TerminalReset(bool screenOnly);
  void SetResetHooks(ResetHooks* hooks) { hooks_ = hooks; }
  // Shown what the drain takes, batch by batch (nullptr: nobody).
  void SetReceiveTap(ReceiveTap* tap) { tap_ = tap; }

 private:
  std::size_t Take(std::span<const std::uint8_t> bytes, const Stamp* tickStart);
  bool Watch(std::uint8_t b);
  bool PlainText() const;

  DeviceReplies* replies_;
  ResetHooks* hooks_ = nullptr;
  ReceiveTap* tap_ = nullptr;
};

}  // namespace quillet
