// Key translation: FormKeyDown (cursor and editing keys, a few modified keys),
// FormKeyPress (typed characters) and FormKeyUp (function keys and the local hot keys).
// The application calls them from its key events with virtual key codes.
//
// State kept here, read by the application (main tick, status line, XModem):
//   LastKeyCode, LastKeyTime, AbortKeyTyped, RollUpActive, LampTest.
// State owned elsewhere goes through KeyboardContext: DisplayPaused, XModemArmMs,
// CursorVisible, BellVolume / BellCount, the volume panel and its 3000 ms life,
// DialogOpen, the notice slot.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "KeyboardContext.h"
#include "VirtualKeys.h"

namespace quillet {

inline constexpr int XModemArmTime = 250;   // ms F11/F12 watch for the start lines
inline constexpr int BellPanelTime = 3000;  // ms the volume panel stays
inline constexpr std::size_t MaxSequence = 255;  // TxPut takes at most this many bytes

// What Enter sends ("line" options); Ctrl+Enter and Alt+Enter keep their own bytes.
enum class EnterSends { CR, CRLF, LF };
std::string_view EnterBytes(EnterSends e);

// The "line" options of the keys.
struct KeyLineOptions {
  EnterSends Enter = EnterSends::CR;
  bool BackspaceSendsDel = false;  // Backspace sends DEL (127) instead of BS (8)
  bool LocalEcho = false;          // online, typed keys are also shown as they are sent
};

class KeyboardHandler {
 public:
  explicit KeyboardHandler(KeyboardContext& context) : ctx_(context) {}

  KeyLineOptions Line;

  std::uint8_t LastKeyCode = 0;   // the status line's key= field
  std::int64_t LastKeyTime = 0;   // stamp of the last key event, down or up
  bool AbortKeyTyped = false;     // Ctrl-C typed; the XModem transfer clears it
  bool RollUpActive = false;      // Alt+Up / Alt+6; the main tick rolls and clears it
  bool LampTest = false;          // Ctrl+2

  // `key` may come back 0: the key is consumed and its typed character (if any) must
  // not be passed to FormKeyPress.
  void FormKeyDown(int& key, ShiftState shift);
  // A typed character as one byte (the application passes U+0000..U+00FF as Latin-1
  // and drops other characters).
  void FormKeyPress(std::uint8_t& ch);
  // Function keys repeat while held: an auto-repeated release sends the sequence
  // again.  Everything else acts once per physical press, so other auto-repeated
  // releases only stamp LastKeyTime.
  // A release acts only for a press this handler saw, in the same place (the terminal
  // or the select/copy view): the Enter that chose a menu item, or that closed a
  // dialog, must not act again when it is let go over the window.
  void FormKeyUp(int& key, ShiftState shift, bool autoRepeat = false);
  // The window lost the keyboard: releases of keys held now happen elsewhere.
  void ForgetPresses() { pressedIn_.fill(NotPressed); }

 private:
  enum PressPlace : std::uint8_t { NotPressed, InTerminal, InSelectView };
  // The shared send-or-echo step; `nulRule` is key-down's "<00>" echo of a NUL.
  void SendOrEcho(std::string s, bool nulRule);
  std::string FunctionKeySequence(int key, ShiftState shift);
  std::string AltHotKey(int key);
  std::string CtrlHotKey(int key);
  std::string ControlStringEntry();
  void StepBellVolume(int delta);

  KeyboardContext& ctx_;
  std::array<PressPlace, 256> pressedIn_{};  // per virtual key code
};

}  // namespace quillet
