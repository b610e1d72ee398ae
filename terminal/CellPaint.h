// What the pixels of one cell show, packed into 64 bits so that a whole row of
// them compares and moves like plain integers:
//   bits  0..23  paper: the fill colour of the cell (0xRRGGBB)
//   bits 24..47  ink: the glyph colour (0xRRGGBB)
//   bits 48..55  the byte drawn
//   bit  56      bold, bit 57 underline
//   bit  58      a glyph is drawn (clear: the cell is only filled with paper)
#pragma once
#include <cstdint>

namespace quillet {

using CellPaint = std::uint64_t;

inline constexpr CellPaint kPaintBold = CellPaint{1} << 56;
inline constexpr CellPaint kPaintUnderline = CellPaint{1} << 57;
inline constexpr CellPaint kPaintGlyph = CellPaint{1} << 58;
// Never produced by drawing: marks pixels whose content is unknown (a new picture).
inline constexpr CellPaint kPaintUnknown = CellPaint{1} << 63;

inline constexpr CellPaint FillPaint(std::uint32_t paperRgb) { return paperRgb & 0xFFFFFF; }
inline constexpr std::uint32_t PaperOf(CellPaint p) { return static_cast<std::uint32_t>(p & 0xFFFFFF); }
inline constexpr std::uint32_t InkOf(CellPaint p) { return static_cast<std::uint32_t>((p >> 24) & 0xFFFFFF); }
inline constexpr std::uint8_t ByteOf(CellPaint p) { return static_cast<std::uint8_t>(p >> 48); }
inline constexpr bool HasGlyph(CellPaint p) { return (p & kPaintGlyph) != 0; }

}  // namespace quillet
