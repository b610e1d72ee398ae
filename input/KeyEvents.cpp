#include "KeyEvents.h"

namespace quillet {

std::string TypedBytes(const QString& text) {
  std::string bytes;
  for (const QChar c : text)
    if (c.unicode() <= 0xFF) bytes += static_cast<char>(c.unicode());
  return bytes;
}

void HandleKeyPress(KeyboardHandler& keyboard, const QKeyEvent& event) {
  const int code = VirtualKeyFromQt(event.key());
  int key = code;
  keyboard.FormKeyDown(key, ShiftStateFromQt(event.modifiers()));
  // A key without a virtual code still types its character; only a code the
  // handler set to 0 is consumed.
  if (code != vk::None && key == vk::None) return;
  for (const char b : TypedBytes(event.text())) {
    auto ch = static_cast<std::uint8_t>(b);
    keyboard.FormKeyPress(ch);
  }
}

void HandleKeyRelease(KeyboardHandler& keyboard, const QKeyEvent& event) {
  int key = VirtualKeyFromQt(event.key());
  keyboard.FormKeyUp(key, ShiftStateFromQt(event.modifiers()), event.isAutoRepeat());
}

}  // namespace quillet
