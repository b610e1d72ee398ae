// FormKeyDown, FormKeyPress and the send-or-echo step they share with FormKeyUp.
#include "Keyboard.h"

namespace quillet {

namespace {

constexpr char ESC = 27;

// Key-down's table, consulted only without Alt.  Shift and Ctrl do not matter.
std::string KeyDownSequence(int key, std::uint8_t& lastKeyCode) {
  switch (key) {
    case vk::Tab: lastKeyCode = 9; return "\t";
    case vk::PageUp: return "\x1b[5~";
    case vk::PageDown: return "\x1b[6~";
    case vk::End: return "\x1b[4~";
    case vk::Home: return "\x1b[1~";
    case vk::Left: return "\x1b[D";
    case vk::Up: return "\x1b[A";
    case vk::Right: return "\x1b[C";
    case vk::Down: return "\x1b[B";
    case vk::Insert: return "\x1b[2~";
    case vk::Delete: lastKeyCode = 127; return "\x7f";
    default: return {};
  }
}

bool IsDigitKey(int key) { return key >= vk::Key0 && key <= vk::Key9; }
bool IsModifierKey(int key) {
  return key == vk::None || key == vk::Shift || key == vk::Control || key == vk::Alt || key == vk::CapsLock ||
         key == vk::NumLock || key == vk::Meta;
}

// Shift+PageUp / PageDown / Home / End: the scrollback's keys.
bool HistoryKey(int key, HistoryMove& move) {
  switch (key) {
    case vk::PageUp: move = HistoryMove::PageUp; return true;
    case vk::PageDown: move = HistoryMove::PageDown; return true;
    case vk::Home: move = HistoryMove::Oldest; return true;
    case vk::End: move = HistoryMove::Live; return true;
    default: return false;
  }
}
bool IsLetterKey(int key) { return key >= vk::KeyA && key <= vk::KeyZ; }

}  // namespace

std::string_view EnterBytes(EnterSends e) {
  switch (e) {
    case EnterSends::CRLF: return "\r\n";
    case EnterSends::LF: return "\n";
    default: return "\r";
  }
}

void KeyboardHandler::FormKeyDown(int& key, ShiftState shift) {
  LastKeyTime = ctx_.Now();
  if (key > 0 && key < static_cast<int>(pressedIn_.size()))
    pressedIn_[static_cast<std::size_t>(key)] = ctx_.MemoVisible() ? InSelectView : InTerminal;
  if (ctx_.MemoVisible()) return;
  const int k = key;
  HistoryMove move{};
  if (shift.Shift && !shift.Alt && !shift.Ctrl && HistoryKey(k, move)) {
    // Local keys: nothing is sent for them.
    ctx_.MoveHistory(move);
    key = 0;
    return;
  }
  if (!IsModifierKey(k)) ctx_.MoveHistory(HistoryMove::Live);
  std::string s;
  if (!shift.Alt) {
    s = KeyDownSequence(k, LastKeyCode);
    // F10 and Scroll Lock act on release; keep them from the default handling.
    if (k == vk::F10 || k == vk::ScrollLock) key = 0;
  }
  if (shift.Ctrl && k == vk::Enter) {
    s = "\n";
    LastKeyCode = 10;
  }
  if (shift.Alt && k == vk::Enter) {
    s = "\r\n";
    LastKeyCode = 255;
  }
  if ((shift.Ctrl || shift.Alt) && k == vk::Key0) {
    s = std::string(1, '\0');
    LastKeyCode = 0;
  }
  if (!s.empty()) key = 0;
  // Ctrl+Space and the Ctrl hot keys act on release; the platform may also deliver a
  // character for them (X11: Ctrl+8 is DEL, Ctrl+2 NUL) that must not be typed.
  if (shift.Ctrl && (k == vk::Space || k == vk::Digit(1) || k == vk::Digit(2) || k == vk::Digit(8))) key = 0;
  // Alt+comma and Alt+period are the bell volume keys: like the other Alt hot keys
  // they must not also type their character to the device.
  if (shift.Alt && (k == vk::Space || IsDigitKey(k) || IsLetterKey(k) || k == vk::Comma || k == vk::Period))
    key = 0;
  if (ctx_.PasteRunning() || s.empty()) return;
  SendOrEcho(std::move(s), true);
}

void KeyboardHandler::FormKeyPress(std::uint8_t& ch) {
  if (ctx_.MemoVisible()) return;
  const std::uint8_t c = ch;
  LastKeyCode = c;
  if (c == 3) AbortKeyTyped = true;
  ctx_.MoveHistory(HistoryMove::Live);
  if (ctx_.PasteRunning()) return;
  // Enter and Backspace send what the line options say.
  const char typed = static_cast<char>(c);
  std::string_view bytes(&typed, 1);
  if (c == 13) bytes = EnterBytes(Line.Enter);
  if (c == 8 && Line.BackspaceSendsDel) bytes = "\x7f";
  if (ctx_.Connected()) {
    if (!ctx_.TransferRunning()) {
      ctx_.Send(bytes);
      if (Line.LocalEcho) ctx_.Echo(bytes);
    }
    return;
  }
  // Offline: control codes the text layer would ignore show as <nn>; BEL .. CR act.
  if (c < 7 || (c >= 14 && c <= 31)) {
    const char shown[] = {'<', static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10), '>'};
    ctx_.Echo(std::string_view(shown, 4));
  } else {
    ctx_.Echo(bytes);
  }
  ctx_.SetLastRxTxTime(ctx_.Now());
}

void KeyboardHandler::SendOrEcho(std::string s, bool nulRule) {
  if (s.empty()) return;
  if (ctx_.Connected()) {
    if (s.size() > MaxSequence) s.resize(MaxSequence);
    if (!ctx_.TransferRunning()) {
      ctx_.Send(s);
      if (Line.LocalEcho) ctx_.Echo(s);  // shown as sent
    }
    return;
  }
  // The text layer ignores ESC, so a sequence shows as  esc"[A"  instead.
  if (s.front() == ESC)
    s = " esc\"" + s + "\" ";
  else if (nulRule && s.front() == '\0')
    s = "<00>";
  ctx_.Echo(s);
}

}  // namespace quillet
