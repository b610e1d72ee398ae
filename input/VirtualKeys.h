// The virtual key codes the key handlers work with, and their mapping from Qt.
// The codes are the classic PC virtual-key numbers, so the key tables read as the
// terminal's documentation gives them (Tab 9, Enter 13, F1 112, ...).
#pragma once
#include <Qt>

namespace quillet {

namespace vk {
inline constexpr int None = 0;
inline constexpr int Backspace = 8;
inline constexpr int Tab = 9;
inline constexpr int Clear = 12;  // keypad 5 without Num Lock
inline constexpr int Enter = 13;
inline constexpr int Shift = 16;
inline constexpr int Control = 17;
inline constexpr int Alt = 18;
inline constexpr int Pause = 19;
inline constexpr int CapsLock = 20;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int PageUp = 33;
inline constexpr int PageDown = 34;
inline constexpr int End = 35;
inline constexpr int Home = 36;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Print = 44;
inline constexpr int Insert = 45;
inline constexpr int Delete = 46;
inline constexpr int Key0 = 48;  // '0'..'9' are 48..57
inline constexpr int Key9 = 57;
inline constexpr int KeyA = 65;  // 'A'..'Z' are 65..90
inline constexpr int KeyZ = 90;
inline constexpr int Meta = 91;
inline constexpr int Menu = 93;
inline constexpr int F1 = 112;  // F1..F24 are 112..135
inline constexpr int F10 = 121;
inline constexpr int F11 = 122;
inline constexpr int F12 = 123;
inline constexpr int F24 = 135;
inline constexpr int NumLock = 144;
inline constexpr int ScrollLock = 145;
inline constexpr int Semicolon = 186;
inline constexpr int Equal = 187;
inline constexpr int Comma = 188;
inline constexpr int Minus = 189;
inline constexpr int Period = 190;
inline constexpr int Slash = 191;
inline constexpr int Grave = 192;
inline constexpr int BracketLeft = 219;
inline constexpr int Backslash = 220;
inline constexpr int BracketRight = 221;
inline constexpr int Apostrophe = 222;

constexpr int Digit(int n) { return Key0 + n; }
constexpr int Letter(char upper) { return KeyA + (upper - 'A'); }
constexpr int F(int n) { return F1 + n - 1; }
}  // namespace vk

// Qt key code -> virtual key code; 0 for keys the terminal has no code for.
// Qt reports the keypad's keys with the main keys' codes (plus a modifier flag), so
// keypad Enter is Enter and the keypad's arrows, Home, End, ... are the main ones.
// Shift+Tab arrives as Qt::Key_Backtab and is Tab.
int VirtualKeyFromQt(int qtKey);

struct ShiftState {
  bool Shift = false, Alt = false, Ctrl = false;
};

ShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers);

}  // namespace quillet
