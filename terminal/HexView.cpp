/*
 * Turns received bytes into hex dump lines drawn through the text layer. Start puts the screen and
 * log sink aside and Stop brings them back; a held saved_ is what marks the view as on. Input
 * collects bytes in line_, and the text layer's cursor row says where the current line goes.
 */
#include "HexView.h"

#include <cstdio>

namespace quillet {

std::string HexView::FormatLine(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  LineText out;
  return std::string(out.data(), static_cast<std::size_t>(FormatLine(offset, bytes, out)));
}

// Pass at most BytesPerLine bytes, since the character loop runs over all of them. With 8 offset
// digits a line is 10 + 49 + 1 + 16 = 76 characters; 16 digits make it 84, still within LineText.
int HexView::FormatLine(std::uint64_t offset, std::span<const std::uint8_t> bytes, LineText& out) {
  int n = std::snprintf(out.data(), out.size(), "%08llX  ", static_cast<unsigned long long>(offset));
  for (int i = 0; i < BytesPerLine; ++i) {
    if (i == 8) out[n++] = ' ';
    if (static_cast<std::size_t>(i) < bytes.size()) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      const std::uint8_t b = bytes[static_cast<std::size_t>(i)];
      out[n++] = kHex[b >> 4];
      out[n++] = kHex[b & 15];
      out[n++] = ' ';
    } else {
      out[n++] = ' ';
      out[n++] = ' ';
      out[n++] = ' ';
    }
  }
  out[n++] = ' ';
  for (const std::uint8_t b : bytes) out[n++] = (b >= 0x20 && b <= 0x7E) ? static_cast<char>(b) : '.';
  return n;
}

void HexView::Start() {
  // A second Start would otherwise save the hex lines over the screen put aside.
  if (On()) return;
  saved_ = std::make_unique<TextLayer::ScreenCopy>();
  text_.SaveScreen(*saved_);
  savedSink_ = text_.LogSink();
  text_.SetLogSink(nullptr);  // nothing is logged while the bytes show as hex
  text_.FeedHistory = false;
  text_.ScrollTop = 1;
  text_.ScrollBottom = TextLayer::Rows;
  text_.InsertMode = false;
  text_.DimAttr = false;
  text_.ReverseAttr = false;
  text_.FontStyle = 0;
  text_.CurrentForeground = text_.DefaultForeground;
  text_.CurrentBackground = text_.DefaultBackground;
  text_.CursorVisible = false;
  text_.ClearArea(1, 1, TextLayer::Columns, TextLayer::Rows);
  text_.SetCursor(1, 1);
  offset_ = 0;
  used_ = 0;
}

void HexView::Stop() {
  if (!On()) return;
  text_.RestoreScreen(*saved_);
  saved_.reset();
  text_.SetLogSink(savedSink_);
  text_.FeedHistory = true;
}

void HexView::Input(std::span<const std::uint8_t> bytes) {
  if (!On() || bytes.empty()) return;
  for (const std::uint8_t b : bytes) {
    line_[static_cast<std::size_t>(used_++)] = b;
    if (used_ == BytesPerLine) {
      DrawLine();
      NextRow();
    }
  }
  // used_ stays, so the next call extends and redraws this same row. 20 bytes from the start fill
  // one row and leave 4 on the next, at offset 00000010.
  if (used_ > 0) DrawLine();  // the line so far
}

void HexView::DrawLine() {
  LineText s;
  const int n = FormatLine(offset_, std::span<const std::uint8_t>(line_.data(), static_cast<std::size_t>(used_)), s);
  const int row = text_.CursorRow;
  text_.ClearArea(1, row, TextLayer::Columns, row);
  for (int i = 0; i < n && i < TextLayer::Columns; ++i)
    text_.DrawCell(i + 1, row, static_cast<std::uint8_t>(s[static_cast<std::size_t>(i)]));
}

void HexView::NextRow() {
  // Must come before used_ is cleared, as it is the length of the line just finished.
  offset_ += static_cast<std::uint64_t>(used_);
  used_ = 0;
  if (text_.CursorRow >= TextLayer::Rows) {
    text_.ScrollUp(1, TextLayer::Rows);
  } else {
    text_.SetCursor(1, text_.CursorRow + 1);
  }
}

}  // namespace quillet
