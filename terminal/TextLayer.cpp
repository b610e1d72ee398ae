/*
 * Turns characters and screen operations into per-cell records: paint (how the cell looks), text
 * (plain ASCII) and code (byte, palette entries, style). A screen row is reached through order_,
 * so scrolling whole rows reorders indexes and leaves the records where they are. PutChar handles
 * one byte and PutText gives the same screen for a run of bytes; both go through Wrap and
 * LineFeed, which scroll by ScrollUp, and that feeds Scrollback before ScrollArea blanks the rows.
 * Code that changes a cell has to keep the three arrays in step and set pending_, which marks the
 * picture as out of date.
 */
#include "TextLayer.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <utility>

#include "BellState.h"
#include "Palette.h"

namespace quillet {

namespace {

constexpr std::uint8_t kBEL = 7, kBS = 8, kTAB = 9, kLF = 10, kVT = 11, kFF = 12, kCR = 13;

// Palette entry (0x00BBGGRR) as a picture pixel without its alpha (0xRRGGBB).
std::uint32_t PaletteRgb(int index) { return ToQRgb(Palette[static_cast<std::size_t>(index & 15)]) & 0xFFFFFF; }

constexpr std::uint8_t TextByte(std::uint8_t ch) { return TextByteOf(ch); }

// Bytes whose glyph has no ink: without underline they are a plain fill.
bool BlankGlyph(std::uint8_t ch) { return ch == 0x20 || ch == 0xFF; }

void DefaultMessage(std::string_view text) { std::cerr << text << '\n'; }

}  // namespace

// blankRow_ and blankCodes_ start with values no real blank is meant to have, so the first
// BlankCells call sees a mismatch and fills them. The screen starts as black spaces with record i
// on screen row i + 1.
TextLayer::TextLayer() : messageHook_(DefaultMessage) {
  blankRow_.fill(kPaintUnknown);
  blankCodes_.fill(~CellCode{0});
  for (int i = 0; i < Rows; ++i) {
    order_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    rows_[static_cast<std::size_t>(i)].paint.fill(FillPaint(PaletteRgb(0)));
    rows_[static_cast<std::size_t>(i)].text.fill(' ');
    rows_[static_cast<std::size_t>(i)].code.fill(MakeCode(' ', 0, 0));
  }
  ResetPicture();
}

// An empty hook brings back the default, so messageHook_ can be called without a test.
void TextLayer::SetMessageHook(MessageHook hook) { messageHook_ = hook ? std::move(hook) : DefaultMessage; }

// ---------------------------------------------------------------------------
// Colours

namespace {

struct CellBits {
  CellPaint paint;
  CellCode code;
};

// Palette entries of new glyphs: ink and paper, reverse video applied.  Inlined
// into PutText, which works them out once per run of text.
[[gnu::always_inline]] inline CellBits NewCellBitsOf(const TextLayer& t) {
  // The eight colours exist twice in the palette: 0..7 dimmed and 8..15 bright. With DimMode 0 the
  // foreground 7 gives entry 15, or 7 under DimAttr. The other modes ignore DimAttr and keep the
  // foreground bright; mode 1 leaves the background dimmed, while the rest brighten it too unless
  // it is black, so background 4 becomes 12 but 0 stays 0.
  int foreOffset = 8, backOffset = 0;
  if (t.DimMode == 0) {
    foreOffset = t.DimAttr ? 0 : 8;
  } else if (t.DimMode != 1) {
    backOffset = t.CurrentBackground != 0 ? 8 : 0;
  }
  const int fore = foreOffset + t.CurrentForeground, back = backOffset + t.CurrentBackground;
  // Reverse swaps the two colours after they were chosen by role.
  const int ink = t.ReverseAttr ? back : fore;
  const int paper = t.ReverseAttr ? fore : back;
  // The ink sits 24 bits above the paper, and the byte goes in from bit 48. The character part of
  // the code is left 0 so that callers can OR the byte in.
  CellBits b{FillPaint(PaletteRgb(paper)) | (CellPaint{PaletteRgb(ink)} << 24), MakeCode(0, ink, paper)};
  if (t.FontStyle & FontBold) {
    b.paint |= kPaintBold;
    b.code |= kCodeBold;
  }
  if (t.FontStyle & FontUnderline) {
    b.paint |= kPaintUnderline;
    b.code |= kCodeUnderline;
  }
  return b;
}

}  // namespace

void TextLayer::NewCellBits(CellPaint& paint, CellCode& code) const {
  const CellBits b = NewCellBitsOf(*this);
  paint = b.paint;
  code = b.code;
}

CellPaint TextLayer::GlyphBits() const {
  CellPaint paint = 0;
  CellCode code = 0;
  NewCellBits(paint, code);
  return paint;
}

namespace {
// The cell record of ch drawn with these colours and style (see NewCellBits).
CellPaint PaintOf(std::uint8_t ch, CellPaint bits) {
  // A glyph without ink is stored as a bare fill, so blanks on the same paper compare equal
  // whatever their ink or boldness. An underlined space does have ink and stays a glyph.
  if (BlankGlyph(ch) && !(bits & kPaintUnderline)) return FillPaint(PaperOf(bits));
  return bits | kPaintGlyph | (CellPaint{ch} << 48);
}
}  // namespace

CellPaint TextLayer::PaintFor(std::uint8_t ch) const { return PaintOf(ch, GlyphBits()); }

// Clearing always uses the dimmed entry of the background, whatever DimMode says.
CellPaint TextLayer::BlankPaint() const { return FillPaint(PaletteRgb(CurrentBackground)); }
// A cleared cell has ink equal to paper, unlike a received space: with the default colours that
// one holds entries 15 and 0, a cleared one 0 and 0.
CellCode TextLayer::BlankCode() const { return MakeCode(' ', CurrentBackground, CurrentBackground); }

// ---------------------------------------------------------------------------
// Characters

void TextLayer::DrawCell(int col, int row, std::uint8_t ch) {
  if (col < 1 || col > Columns || row < 1 || row > Rows) return;  // drawn off the bitmap
  RowCells& r = RowAt(row);
  r.text[static_cast<std::size_t>(col - 1)] = TextByte(ch);
  CellPaint paint = 0;
  CellCode code = 0;
  NewCellBits(paint, code);
  // During a backlog only paint is skipped. Text and code stay right, and the cell keeps the look
  // it had before.
  if (!RxBacklogHigh) r.paint[static_cast<std::size_t>(col - 1)] = PaintOf(ch, paint);
  r.code[static_cast<std::size_t>(col - 1)] = code | ch;
  pending_ = true;
}

void TextLayer::Wrap() {
  CursorCol = 1;
  LineFeed();
}

// Scrolls only when the cursor steps off the region's last row. A cursor already below the region
// just moves down and stops at row 24: with region 1..10 and the cursor on row 24, it becomes 25,
// which is not 11, and is put back to 24.
void TextLayer::LineFeed() {
  ++CursorRow;
  if (CursorRow == ScrollBottom + 1) {
    ScrollUp(ScrollTop, ScrollBottom);
    CursorRow = ScrollBottom;
  }
  if (CursorRow > Rows) CursorRow = Rows;
}

void TextLayer::PutChar(std::uint8_t ch) {
  LastShownChar = ch;
  const int col0 = CursorCol, row0 = CursorRow;
  bool loggable = false;
  if (ch >= 0x20) {
    // Column 81 means the last character filled the row. The wrap waits for the next printable
    // byte or tab, so a CR LF after exactly 80 characters leaves no empty line.
    if (CursorCol > Columns) Wrap();
    if (InsertMode && CursorCol < Columns) ShiftLine(CursorCol, Columns, CursorRow, +1);
    DrawCell(CursorCol, CursorRow, ch);
    ++CursorCol;
    loggable = ch <= 0x7E;
  } else {
    switch (ch) {
      case kBEL:
        BellCountAddOne();
        break;
      case kBS:
        if (CursorCol != 1) --CursorCol;
        break;
      // A tab writes spaces in the current colours over what is there, without shifting in insert
      // mode. From column 3 it fills 3..8 and stops at 9; from column 80 it fills that one cell
      // and leaves the wrap pending.
      case kTAB:
        if (CursorCol > Columns) Wrap();
        do {
          DrawCell(CursorCol, CursorRow, ' ');
          ++CursorCol;
        } while ((CursorCol - 1) % 8 != 0);
        loggable = true;
        break;
      case kLF:
        loggable = true;
        if (LfAlsoReturns) CursorCol = 1;
        LineFeed();
        break;
      case kVT:
      case kFF:
        LineFeed();
        break;
      case kCR:
        CursorCol = 1;
        loggable = true;
        break;
      default:
        break;  // NUL, ESC, DLE, ...: nothing at all
    }
  }
  if (CursorCol != col0 || CursorRow != row0) CursorMoved = true;
  // Printable ASCII, TAB, LF and CR are logged as received, a tab as one byte and not as the
  // spaces it drew. BS, BEL, VT, FF and bytes from 0x7F up are not.
  if (loggable && sink_ != nullptr && sink_->LoggingOn()) sink_->LogChar(ch);
  if (tap_ != nullptr) tap_->Shown(std::span<const std::uint8_t>(&ch, 1));
}

std::size_t TextLayer::PutText(std::span<const std::uint8_t> bytes, std::uint32_t stopAt) {
  if (bytes.empty()) return 0;
  // As PaintFor, with the colours worked out once.
  const CellBits newBits = NewCellBitsOf(*this);
  const CellPaint bits = newBits.paint | kPaintGlyph;
  const CellCode codeBits = newBits.code;
  const bool underline = (bits & kPaintUnderline) != 0;
  const CellPaint fill = FillPaint(PaperOf(bits));
  auto paint = [&](std::uint8_t ch) { return !underline && BlankGlyph(ch) ? fill : (bits | (CellPaint{ch} << 48)); };
  bool logging = sink_ != nullptr && sink_->LoggingOn();
  const std::uint8_t* p = bytes.data();
  const std::uint8_t* const end = p + bytes.size();
  while (p < end) {
    const std::uint8_t ch = *p;
    if (ch < 0x20) {
      // The stopping byte is neither shown nor counted, so the caller finds it at the returned
      // offset. The result is 0 when it comes first.
      if ((stopAt >> ch) & 1) break;
      PutChar(ch);
      ++p;
      // PutChar may have logged the byte, and a failed write can turn logging off, so the state is
      // read again.
      logging = sink_ != nullptr && sink_->LoggingOn();
      continue;
    }
    if (CursorCol > Columns) Wrap();
    if (CursorCol < 1 || CursorRow < 1 || CursorRow > Rows) {
      // A cursor set off the screen from outside: PutChar draws nothing there.
      PutChar(ch);
      ++p;
      logging = sink_ != nullptr && sink_->LoggingOn();
      continue;
    }
    CursorMoved = true;
    // Insert mode has to shift the row for each character, and logging may stop after any of them,
    // so neither can use the row-wide store below.
    if (InsertMode || logging) {
      // One character at a time, as PutChar does it.
      if (InsertMode && CursorCol < Columns) ShiftLine(CursorCol, Columns, CursorRow, +1);
      RowCells& r = RowAt(CursorRow);
      const auto at = static_cast<std::size_t>(CursorCol - 1);
      if (!RxBacklogHigh) r.paint[at] = paint(ch);
      r.text[at] = TextByte(ch);
      r.code[at] = codeBits | ch;
      ++CursorCol;
      LastShownChar = ch;
      if (tap_ != nullptr) tap_->Shown(std::span<const std::uint8_t>(p, 1));
      ++p;
      if (logging && ch <= 0x7E) {
        sink_->LogChar(ch);
        logging = sink_->LoggingOn();  // a write error stops logging
      }
      continue;
    }
    // The printable bytes that fit on this row, in one go.
    RowCells& r = RowAt(CursorRow);
    const auto col = static_cast<std::size_t>(CursorCol - 1);
    // Stops at the row's end or the input's end, whichever is nearer. At column 78 with 10 bytes
    // left, 3 are stored, the cursor becomes 81, and the next printable byte wraps.
    const std::uint8_t* const limit = p + std::min<std::size_t>(Columns - col, static_cast<std::size_t>(end - p));
    CellPaint* cellPaint = r.paint.data() + col;
    std::uint8_t* cellText = r.text.data() + col;
    CellCode* cellCode = r.code.data() + col;
    const std::uint8_t* q = p;
    if (RxBacklogHigh) {
      for (; q < limit && *q >= 0x20; ++q) {
        *cellText++ = *q <= 0x7E ? *q : '?';
        *cellCode++ = codeBits | *q;
      }
    } else {
      for (; q < limit && *q >= 0x20; ++q) {
        *cellPaint++ = paint(*q);
        *cellText++ = *q <= 0x7E ? *q : '?';
        *cellCode++ = codeBits | *q;
      }
    }
    CursorCol += static_cast<int>(q - p);
    // The run holds at least one byte: *p is printable and the column is at most 80 here, so q[-1]
    // is valid.
    LastShownChar = q[-1];
    if (tap_ != nullptr) tap_->Shown(std::span<const std::uint8_t>(p, static_cast<std::size_t>(q - p)));
    p = q;
  }
  // Set once for the whole call, since the stores above write the records directly without
  // DrawCell.
  pending_ = true;
  return static_cast<std::size_t>(p - bytes.data());
}

void TextLayer::SetCursor(int col, int row) {
  // A given column ends up in 1..80, which cancels a pending wrap; -1 leaves column 81 as it is.
  if (col != -1) CursorCol = std::clamp(col, 1, Columns);
  if (row != -1) CursorRow = std::clamp(row, 1, Rows);
  CursorMoved = true;
}

// ---------------------------------------------------------------------------
// Areas

void TextLayer::BlankCells(RowCells& r, int col1, int col2, CellPaint blank) {
  // Copied from a row of blanks kept for the current colour: erasing is frequent
  // (every ESC[K, every scroll) and a block copy beats a loop of stores.
  const CellCode blankCode = BlankCode();
  // Each cached row is uniform, so comparing its first element is enough. Code is compared as well
  // as paint because it holds palette entries, not colours.
  if (blank != blankRow_[0] || blankCode != blankCodes_[0]) {
    blankRow_.fill(blank);
    blankCodes_.fill(blankCode);
  }
  // The columns must already be ordered and within 1..80, as nothing here checks them. Setting
  // pending_ is also left to the callers.
  const auto n = static_cast<std::size_t>(col2 - col1 + 1);
  std::memcpy(r.paint.data() + (col1 - 1), blankRow_.data(), n * sizeof(CellPaint));
  std::memset(r.text.data() + (col1 - 1), ' ', n);
  std::memcpy(r.code.data() + (col1 - 1), blankCodes_.data(), n * sizeof(CellCode));
}

void TextLayer::ClearArea(int col1, int row1, int col2, int row2) {
  if (col1 > col2) std::swap(col1, col2);
  if (row1 > row2) std::swap(row1, row2);
  col1 = std::clamp(col1, 1, Columns);
  col2 = std::clamp(col2, 1, Columns);
  row1 = std::clamp(row1, 1, Rows);
  row2 = std::clamp(row2, 1, Rows);
  const CellPaint blank = BlankPaint();
  for (int row = row1; row <= row2; ++row) BlankCells(RowAt(row), col1, col2, blank);
  pending_ = true;
}

void TextLayer::ScrollArea(int left, int top, int right, int bottom, int dir, std::int64_t count) {
  if (dir != 1 && dir != -1) {
    messageHook_("invalid area scroll value (+1,-1 required)");
    return;
  }
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  left = std::clamp(left, 1, Columns);
  right = std::clamp(right, 1, Columns);
  top = std::clamp(top, 1, Rows);
  bottom = std::clamp(bottom, 1, Rows);
  if (count <= 0) return;
  // Capped at the area's height, which also makes the 64-bit count fit an int. At the cap nothing
  // is moved that survives: all the rows are blanked.
  const int k = static_cast<int>(std::min<std::int64_t>(count, bottom - top + 1));
  const CellPaint blank = BlankPaint();
  // The rows that come in blank: at the bottom going up, at the top going down.
  const int blank1 = dir == 1 ? bottom - k + 1 : top, blank2 = dir == 1 ? bottom : top + k - 1;
  if (left == 1 && right == Columns) {
    // Whole rows: move the row records.
    const auto first = order_.begin() + (top - 1), last = order_.begin() + bottom;
    // Going up by 1 over the full screen turns order_ 0, 1, ..., 23 into 1, ..., 23, 0. The record
    // of the old top row becomes row 24 and is blanked below, so without that step the old line
    // would reappear at the bottom.
    std::rotate(first, dir == 1 ? first + k : last - k, last);
  } else {
    const auto from = static_cast<std::size_t>(left - 1), to = static_cast<std::size_t>(right);
    auto copyCells = [&](int dstRow, int srcRow) {
      const RowCells& s = RowAt(srcRow);
      RowCells& d = RowAt(dstRow);
      std::copy(s.paint.begin() + from, s.paint.begin() + to, d.paint.begin() + from);
      std::copy(s.text.begin() + from, s.text.begin() + to, d.text.begin() + from);
      std::copy(s.code.begin() + from, s.code.begin() + to, d.code.begin() + from);
    };
    // The copy starts at the end the rows move towards, so each source is read before it is
    // overwritten. For rows 5..10 going up by 2: 5 from 7, 6 from 8, 7 from 9, 8 from 10, then 9
    // and 10 are blanked.
    if (dir == 1) {
      for (int row = top; row + k <= bottom; ++row) copyCells(row, row + k);
    } else {
      for (int row = bottom; row - k >= top; --row) copyCells(row, row - k);
    }
  }
  for (int row = blank1; row <= blank2; ++row) BlankCells(RowAt(row), left, right, blank);
  pending_ = true;
}

void TextLayer::ScrollUp(int top, int bottom, std::int64_t count) {
  // Rows leaving the top of the screen go to the scrollback first.
  if (top == 1 && FeedHistory && count > 0) {
    // No more rows are kept than the region has, so a count of 100 on the full screen pushes 24,
    // top row first. This must come before ScrollArea, which blanks those records.
    const int k = static_cast<int>(std::min<std::int64_t>(count, std::clamp(bottom, 1, Rows)));
    for (int row = 1; row <= k; ++row) Scrollback.Push(RowAt(row).code.data());
  }
  ScrollArea(1, top, Columns, bottom, +1, count);
}

void TextLayer::ShiftLine(int col1, int col2, int row, int dir, std::int64_t count) {
  if (dir != 1 && dir != -1) {
    messageHook_("invalid line scroll value (+1,-1 required)");
    return;
  }
  if (col1 > col2) std::swap(col1, col2);
  col1 = std::clamp(col1, 1, Columns);
  col2 = std::clamp(col2, 1, Columns);
  row = std::clamp(row, 1, Rows);
  if (count <= 0) return;
  const int k = static_cast<int>(std::min<std::int64_t>(count, col2 - col1 + 1));
  RowCells& r = RowAt(row);
  const CellPaint blank = BlankPaint();
  const auto a = static_cast<std::size_t>(col1 - 1), b = static_cast<std::size_t>(col2), n = static_cast<std::size_t>(k);
  if (dir == -1) {
    // Cells col1+k..col2 move k places left; the last k come in blank.
    std::copy(r.paint.begin() + a + n, r.paint.begin() + b, r.paint.begin() + a);
    std::copy(r.text.begin() + a + n, r.text.begin() + b, r.text.begin() + a);
    std::copy(r.code.begin() + a + n, r.code.begin() + b, r.code.begin() + a);
    BlankCells(r, col2 - k + 1, col2, blank);
  } else {
    // Source and target overlap to the right, so the copy runs from the end. Inserting 1 at column
    // 5 moves columns 5..79 to 6..80, loses the old column 80 and blanks column 5.
    std::copy_backward(r.paint.begin() + a, r.paint.begin() + b - n, r.paint.begin() + b);
    std::copy_backward(r.text.begin() + a, r.text.begin() + b - n, r.text.begin() + b);
    std::copy_backward(r.code.begin() + a, r.code.begin() + b - n, r.code.begin() + b);
    BlankCells(r, col1, col1 + k - 1, blank);
  }
  pending_ = true;
}

// ---------------------------------------------------------------------------
// ScreenText

std::uint8_t TextLayer::ScreenChar(int row, int col) const {
  if (col < 1 || col > Columns || row < 1 || row > Rows) return ' ';
  return RowAt(row).text[static_cast<std::size_t>(col - 1)];
}

// The view points into the row's record. After a scroll that record may belong to another row or
// be blanked, so use the view before the screen changes; ScreenLine returns a copy.
std::string_view TextLayer::ScreenRow(int row) const {
  if (row < 1 || row > Rows) return {};
  const auto& t = RowAt(row).text;
  return {reinterpret_cast<const char*>(t.data()), t.size()};
}

std::string TextLayer::ScreenLine(int row) const {
  const std::string_view r = ScreenRow(row);
  return r.empty() ? std::string(Columns, ' ') : std::string(r);
}

std::span<const CellCode, TextLayer::Columns> TextLayer::RowCodes(int row) const {
  // The span has a fixed length and cannot be empty, so a row off the screen is clamped to the
  // nearest one.
  return RowAt(std::clamp(row, 1, Rows)).code;
}

CellCode TextLayer::CodeAt(int row, int col) const {
  if (col < 1 || col > Columns || row < 1 || row > Rows) return MakeCode(' ', 0, 0);
  return RowAt(row).code[static_cast<std::size_t>(col - 1)];
}

void TextLayer::SaveScreen(ScreenCopy& copy) const {
  // Rows are copied in screen order, so order_ itself need not be saved. Scrollback, the default
  // colours and DimMode are not part of the copy.
  for (int i = 0; i < Rows; ++i) copy.rows[static_cast<std::size_t>(i)] = RowAt(i + 1);
  copy.cursorCol = CursorCol;
  copy.cursorRow = CursorRow;
  copy.cursorVisible = CursorVisible;
  copy.scrollTop = ScrollTop;
  copy.scrollBottom = ScrollBottom;
  copy.insertMode = InsertMode;
  copy.foreground = CurrentForeground;
  copy.background = CurrentBackground;
  copy.style = FontStyle;
  copy.dim = DimAttr;
  copy.reverse = ReverseAttr;
}

void TextLayer::RestoreScreen(const ScreenCopy& copy) {
  for (int i = 0; i < Rows; ++i) {
    // The copy is in screen order, so the index table goes back to the identity to match it.
    order_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    rows_[static_cast<std::size_t>(i)] = copy.rows[static_cast<std::size_t>(i)];
    rows_[static_cast<std::size_t>(i)].paintedAt = -1;  // painted again cell by cell where it differs
  }
  CursorCol = copy.cursorCol;
  CursorRow = copy.cursorRow;
  CursorVisible = copy.cursorVisible;
  ScrollTop = copy.scrollTop;
  ScrollBottom = copy.scrollBottom;
  InsertMode = copy.insertMode;
  CurrentForeground = copy.foreground;
  CurrentBackground = copy.background;
  FontStyle = copy.style;
  DimAttr = copy.dim;
  ReverseAttr = copy.reverse;
  CursorMoved = true;
  pending_ = true;
}

CellPaint TextLayer::PaintAt(int row, int col) const {
  if (col < 1 || col > Columns || row < 1 || row > Rows) return kPaintUnknown;
  return RowAt(row).paint[static_cast<std::size_t>(col - 1)];
}

}  // namespace quillet
