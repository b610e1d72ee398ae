// Parsing of one complete DLE ... CR graphics command.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace quillet {

struct GraphicsCommand {
  char letter = 0;  // '?', 'C', 'I', 'L', 'P', 'A', 'F', 'M', 'D' or 'S'
  int argCount = 0;
  std::array<int, 6> args{};
};

// command holds the whole command, DLE and CR included.  nullopt rejects it.
std::optional<GraphicsCommand> ParseGraphicsCommand(std::span<const std::uint8_t> command);

// A decimal number (optional sign, digits, optional "." and fraction, optional
// exponent), truncated toward zero; values beyond the 32-bit range saturate.  Hex,
// infinity and NaN texts are not numbers.  False if text is not such a number.
bool ParseGraphicsNumber(std::span<const std::uint8_t> text, int& value);

}  // namespace quillet
