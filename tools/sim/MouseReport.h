// Reads the terminal's mouse reports in the three encodings it can send.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

struct MouseEvent {
  bool press = true;
  int button = 0;  // 0 left, 1 middle, 2 right
  int col = 0;
  int row = 0;
  int mods = 0;  // 4 Shift, 8 Alt, 16 Ctrl
};

// seq is a whole sequence from KeyParser, ESC included.
std::optional<MouseEvent> decodeMouse(std::string_view seq);

// "mouse press col=10 row=5 mods=16"
std::string describeMouse(const MouseEvent& e);

}  // namespace quillet
