// The 16-colour VT palette shared by text and graphics.  Colours are 0x00BBGGRR
// (red in the low byte), as in the settings and palette files.
#pragma once
#include <array>
#include <cstdint>

namespace quillet {

using Colour = std::uint32_t;
using PaletteTable = std::array<Colour, 16>;

// Entries 0-7 dimmed, 8-15 normal: black, red, green, yellow, blue, magenta, cyan, white.
inline constexpr PaletteTable DefaultPalette = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

inline PaletteTable Palette = DefaultPalette;  // the live table (user-interface thread)

inline constexpr std::uint8_t RedOf(Colour c) { return c & 0xFF; }
inline constexpr std::uint8_t GreenOf(Colour c) { return (c >> 8) & 0xFF; }
inline constexpr std::uint8_t BlueOf(Colour c) { return (c >> 16) & 0xFF; }
inline constexpr Colour MakeColour(int r, int g, int b) {
  return static_cast<Colour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
// 0x00BBGGRR to Qt's 0xAARRGGBB, opaque.
inline constexpr std::uint32_t ToQRgb(Colour c) {
  return 0xFF000000u | (static_cast<std::uint32_t>(RedOf(c)) << 16) |
         (static_cast<std::uint32_t>(GreenOf(c)) << 8) | BlueOf(c);
}
inline constexpr Colour Complement(Colour c) { return 0xFFFFFF - (c & 0xFFFFFF); }
// Black and bright white trade places: entries 0 and 15 complemented ("swap B/W").
inline void ComplementBlackWhite(PaletteTable& p) {
  p[0] = Complement(p[0]);
  p[15] = Complement(p[15]);
}

}  // namespace quillet

namespace quillet {
// "swap B/W": while set, Palette[0] and Palette[15] hold the complements of the user's colours.
inline bool SwapBlackWhite = false;
}  // namespace quillet
