// The hex view: received bytes shown on the screen as lines of an offset, 16 hex
// pairs and their printable characters, instead of being interpreted.  Turning it
// on puts the screen aside; turning it off puts it back as it was (what arrived
// meanwhile stays hex, it is not replayed).  While it is on nothing reaches the
// interpreters, the log or the scrollback.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "TextLayer.h"

namespace quillet {

class HexView {
 public:
  static constexpr int BytesPerLine = 16;

  explicit HexView(TextLayer& text) : text_(text) {}
  bool On() const { return saved_ != nullptr; }
  void Start();
  void Stop();
  // Received bytes while On().
  void Input(std::span<const std::uint8_t> bytes);

  // One line: offset (at least 8 hex digits), two blanks, the pairs (an extra blank
  // after the eighth; blanks for bytes not yet there), two blanks, the characters
  // ("." for what is not printable ASCII).
  static std::string FormatLine(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  using LineText = std::array<char, 100>;
  static int FormatLine(std::uint64_t offset, std::span<const std::uint8_t> bytes, LineText& out);  // length

 private:
  void DrawLine();
  void NextRow();

  TextLayer& text_;
  std::unique_ptr<TextLayer::ScreenCopy> saved_;  // the screen put aside while on
  CharSink* savedSink_ = nullptr;
  std::uint64_t offset_ = 0;  // of the current line's first byte
  std::array<std::uint8_t, BytesPerLine> line_{};
  int used_ = 0;
};

}  // namespace quillet
