// Qt key events to the key handlers: one QKeyEvent press is FormKeyDown and then,
// unless the key was consumed, FormKeyPress for each typed character.
#pragma once
#include <QKeyEvent>
#include <QString>
#include <string>

#include "Keyboard.h"

namespace quillet {

// The bytes a typed text stands for: U+0000..U+00FF as its Latin-1 byte; any other
// character sends nothing.
std::string TypedBytes(const QString& text);

void HandleKeyPress(KeyboardHandler& keyboard, const QKeyEvent& event);
void HandleKeyRelease(KeyboardHandler& keyboard, const QKeyEvent& event);

}  // namespace quillet
