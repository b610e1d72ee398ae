/*
 * Translates Qt's key codes and modifier flags into the numbers and flags the key handlers compare
 * against. Both functions are pure mappings, called for key presses and releases alike; the
 * modifier mapping also serves mouse events.
 */
#include "VirtualKeys.h"

namespace quillet {

int VirtualKeyFromQt(int qtKey) {
  // Digits and letters share their codes with the virtual keys.
  if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
    return qtKey;
  // Relies on both ranges being consecutive: F10 is 9 past F1, and 112 + 9 = 121 is vk::F10.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return vk::F1 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Backspace: return vk::Backspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Clear: return vk::Clear;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Enter;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt: return vk::Alt;
    case Qt::Key_Pause: return vk::Pause;
    case Qt::Key_CapsLock: return vk::CapsLock;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return vk::PageUp;
    case Qt::Key_PageDown: return vk::PageDown;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Print: return vk::Print;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    case Qt::Key_Meta: return vk::Meta;
    case Qt::Key_Menu: return vk::Menu;
    case Qt::Key_NumLock: return vk::NumLock;
    case Qt::Key_ScrollLock: return vk::ScrollLock;
    // Qt names the character, not the physical key: on a US layout Shift+comma arrives as
    // Key_Less, has no case here and becomes None.
    case Qt::Key_Semicolon: return vk::Semicolon;
    case Qt::Key_Equal: return vk::Equal;
    case Qt::Key_Comma: return vk::Comma;
    case Qt::Key_Minus: return vk::Minus;
    case Qt::Key_Period: return vk::Period;
    case Qt::Key_Slash: return vk::Slash;
    case Qt::Key_QuoteLeft: return vk::Grave;
    case Qt::Key_BracketLeft: return vk::BracketLeft;
    case Qt::Key_Backslash: return vk::Backslash;
    case Qt::Key_BracketRight: return vk::BracketRight;
    case Qt::Key_Apostrophe: return vk::Apostrophe;
    // HandleKeyPress relies on None to tell an unmapped key, which still types its character, from
    // one that FormKeyDown consumed by setting it to 0.
    default: return vk::None;
  }
}

// Other flags, such as the keypad's, are dropped, so Alt with a keypad digit matches the same hot
// key as the main digit.
ShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers) {
  ShiftState s;
  s.Shift = modifiers.testFlag(Qt::ShiftModifier);
  s.Alt = modifiers.testFlag(Qt::AltModifier);
  s.Ctrl = modifiers.testFlag(Qt::ControlModifier);
  return s;
}

}  // namespace quillet
