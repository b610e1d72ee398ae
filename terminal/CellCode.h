// What a cell holds, as the scrollback keeps it: the byte drawn and the palette
// entries of its ink and paper (after the dim offsets and reverse video were
// applied), packed into 32 bits:
//   bits  0..7   the byte drawn (0x20 for a blank cell)
//   bits  8..11  ink: Palette entry of the glyph
//   bits 12..15  paper: Palette entry of the fill
//   bit  16      bold, bit 17 underline
// Unlike CellPaint it holds no colours, so a line costs 320 bytes and follows
// palette changes when it is drawn again.
#pragma once
#include <cstdint>

#include "CellPaint.h"
#include "Palette.h"

namespace quillet {

using CellCode = std::uint32_t;

inline constexpr CellCode kCodeBold = CellCode{1} << 16;
inline constexpr CellCode kCodeUnderline = CellCode{1} << 17;

inline constexpr CellCode MakeCode(std::uint8_t ch, int ink, int paper) {
  return CellCode{ch} | (static_cast<CellCode>(ink & 15) << 8) | (static_cast<CellCode>(paper & 15) << 12);
}
inline constexpr std::uint8_t CodeByte(CellCode c) { return static_cast<std::uint8_t>(c); }
inline constexpr int CodeInk(CellCode c) { return static_cast<int>((c >> 8) & 15); }
inline constexpr int CodePaper(CellCode c) { return static_cast<int>((c >> 12) & 15); }

// The byte ScreenText keeps for a drawn byte.
inline constexpr std::uint8_t TextByteOf(std::uint8_t ch) { return (ch >= 0x20 && ch <= 0x7E) ? ch : '?'; }

// The paint record that draws the cell with the palette as it is now, as the
// text layer would paint it (a blank without underline is a plain fill).
inline CellPaint PaintOfCode(CellCode c) {
  const std::uint32_t paper = ToQRgb(Palette[static_cast<std::size_t>(CodePaper(c))]) & 0xFFFFFF;
  const std::uint8_t ch = CodeByte(c);
  if ((ch == 0x20 || ch == 0xFF) && !(c & kCodeUnderline)) return FillPaint(paper);
  const std::uint32_t ink = ToQRgb(Palette[static_cast<std::size_t>(CodeInk(c))]) & 0xFFFFFF;
  CellPaint p = FillPaint(paper) | (CellPaint{ink} << 24) | kPaintGlyph | (CellPaint{ch} << 48);
  if (c & kCodeBold) p |= kPaintBold;
  if (c & kCodeUnderline) p |= kPaintUnderline;
  return p;
}

}  // namespace quillet
