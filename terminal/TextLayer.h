// The 80 x 24 character screen: cursor, scroll region, attributes, the character
// memory ScreenText and the text picture.
//
// Received bytes only change small per-cell records (what each cell's pixels
// should show) and a table of row records, so a line feed moves 24 indexes
// instead of a bitmap.  Picture() brings the pixels up to date lazily: rows that
// moved are moved as pixel strips, changed cells are copied from a glyph cache.
#pragma once
#include <QFont>
#include <QImage>
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "CellCode.h"
#include "CellPaint.h"
#include "CharSink.h"
#include "GlyphCache.h"
#include "History.h"

namespace quillet {

// FontStyle: bold (SGR 1) and underline (SGR 4).
using FontStyleSet = std::uint8_t;
inline constexpr FontStyleSet FontBold = 1;
inline constexpr FontStyleSet FontUnderline = 2;

class TextLayer {
 public:
  static constexpr int Columns = 80;
  static constexpr int Rows = 24;

  TextLayer();

  // Cursor: CursorCol 1..81 (81 = wrap pending), CursorRow 1..24.
  int CursorCol = 1;
  int CursorRow = 1;
  bool CursorMoved = false;
  bool CursorVisible = true;
  // Rows scrolled by line feeds, wraps and index operations.
  int ScrollTop = 1;
  int ScrollBottom = 24;
  bool InsertMode = false;
  // Attributes of new characters.
  int CurrentForeground = 7;  // 0..7
  int CurrentBackground = 0;  // 0..7
  int DefaultForeground = 7;  // 1..7, the font colour menu
  int DefaultBackground = 0;  // always black
  FontStyleSet FontStyle = 0;
  bool DimAttr = false;
  bool ReverseAttr = false;
  // "dimmable text": 0 enabled, 1 bright #1, 2 (and anything else) bright #2.
  int DimMode = 0;
  std::uint8_t LastShownChar = 0;
  // RxRing nearly full: characters go to ScreenText but are not painted.
  bool RxBacklogHigh = false;
  int CellWidth = 8;
  int CellHeight = 16;
  // "LF also returns": a line feed also goes to column 1 (a board that sends bare LF).
  bool LfAlsoReturns = false;
  // Lines that scroll off the top of the screen (a scroll region whose top is row 1).
  History Scrollback;
  // Off while something else uses the screen (the hex view): nothing is kept.
  bool FeedHistory = true;

  // One character at the cursor: printable bytes 0x20..0xFF are drawn, control
  // codes act (BEL, BS, TAB, LF/VT/FF, CR), the other ones do nothing.
  void PutChar(std::uint8_t ch);
  // PutChar for each byte, with the colour work done once and the printable
  // bytes of a row stored in one go.  Stops before the first control byte whose
  // bit is set in stopAt (bit k for byte k < 0x20); returns how many were put.
  std::size_t PutText(std::span<const std::uint8_t> bytes, std::uint32_t stopAt = 0);
  void DrawCell(int col, int row, std::uint8_t ch);
  // -1 keeps a coordinate; the others are clamped to 1..80 and 1..24.
  void SetCursor(int col, int row);
  void ClearArea(int col1, int row1, int col2, int row2);
  // dir +1 up, -1 down; anything else is reported through the message hook.
  // count > 1 does count such scrolls in one go (beyond the area's height they
  // change nothing more).
  void ScrollArea(int left, int top, int right, int bottom, int dir, std::int64_t count = 1);
  // ScrollArea(1, top, 80, bottom, +1, count) of a line feed, a wrap, an index or
  // the roll-up: when top is row 1 the rows leaving the screen go to Scrollback.
  void ScrollUp(int top, int bottom, std::int64_t count = 1);
  // dir +1 right (insert), -1 left (delete); count as for ScrollArea.
  void ShiftLine(int col1, int col2, int row, int dir, std::int64_t count = 1);

  // ScreenText, 1-based: printable ASCII, "?" for other drawn bytes, blank = space.
  std::uint8_t ScreenChar(int row, int col) const;
  std::string ScreenLine(int row) const;  // 80 characters
  std::string_view ScreenRow(int row) const;

  // New screen font and cell size (decided by the caller).  The picture becomes
  // 80 * cellWidth by 24 * cellHeight; every cell is painted again at the next
  // Picture() call.  On a high-density screen the font and the cell come pixelRatio
  // times larger, and the picture carries that device pixel ratio (so it is shown at
  // 1 / pixelRatio of its size, every glyph sharp).
  void SetFont(const QFont& font, int cellWidth, int cellHeight, int pixelRatio = 1);
  int PixelRatio() const { return pixelRatio_; }
  // Paints what changed since the last call, then returns the picture
  // (Format_ARGB32_Premultiplied, every pixel opaque, so the window can copy it
  // without blending).  The object stays the same one across calls and fonts.
  const QImage& Picture();
  // Reports, row by row, the first and last column (0-based) whose cells look different
  // since the last call (first > last where nothing did): what a window showing them
  // must paint again; false when nothing changed.  Leaves the picture alone.
  struct ColumnSpan {
    int first = Columns, last = -1;
  };
  bool TakeChangedCells(std::array<ColumnSpan, Rows>& spans);
  // Paints the cells of rows row1..row2 and columns col1..col2 (0-based, inclusive) as
  // they look now, straight into another 32-bit opaque picture at this layer's pixel
  // ratio: origin is the pixel where cell (0, 0) would start, stride that picture's
  // pixels per line.  A window copies nothing this way; Picture() is left as it is.
  void PaintCellsAt(std::uint32_t* origin, std::size_t stride, int row1, int row2, int col1, int col2);

  void SetLogSink(CharSink* sink) { sink_ = sink; }
  CharSink* LogSink() const { return sink_; }
  // Sees every byte PutChar and PutText handle, in order (printable runs at once).
  void SetShownTap(ShownTextTap* tap) { tap_ = tap; }
  // Reports "invalid area scroll value ..." / "invalid line scroll value ...".
  // The text is unframed; the default writes it to standard error.
  using MessageHook = std::function<void(std::string_view)>;
  void SetMessageHook(MessageHook hook);

  // What the pixels of a cell show (tests and the glyph painting).
  CellPaint PaintAt(int row, int col) const;
  // The cell record DrawCell would store for ch with the current attributes.
  CellPaint PaintFor(std::uint8_t ch) const;
  // What each cell holds as the scrollback keeps it (byte, palette entries, style).
  std::span<const CellCode, Columns> RowCodes(int row) const;
  CellCode CodeAt(int row, int col) const;
  // The glyphs of the picture, for other pictures of the same cells (after Picture()).
  GlyphCache& Glyphs() { return glyphs_; }

 private:
  struct RowCells {
    std::array<CellPaint, Columns> paint;
    std::array<std::uint8_t, Columns> text;
    std::array<CellCode, Columns> code;
    int paintedAt = -1;  // picture strip last painted from this record
  };

 public:
  // The screen's cells, cursor, region, modes and attributes, kept aside while the
  // screen shows something else and put back afterwards.
  struct ScreenCopy {
    std::array<RowCells, Rows> rows;
    int cursorCol = 1, cursorRow = 1, scrollTop = 1, scrollBottom = Rows;
    bool cursorVisible = true, insertMode = false, dim = false, reverse = false;
    int foreground = 7, background = 0;
    FontStyleSet style = 0;
  };
  void SaveScreen(ScreenCopy& copy) const;
  void RestoreScreen(const ScreenCopy& copy);

 private:
  RowCells& RowAt(int row) { return rows_[order_[row - 1]]; }
  const RowCells& RowAt(int row) const { return rows_[order_[row - 1]]; }
  CellPaint BlankPaint() const;
  CellCode BlankCode() const;
  CellPaint GlyphBits() const;  // colours and style of new glyphs
  // The same and as palette entries, worked out once for both.
  void NewCellBits(CellPaint& paint, CellCode& code) const;
  void Wrap();
  void LineFeed();
  void BlankCells(RowCells& r, int col1, int col2, CellPaint blank);
  void MoveStrips();
  void PaintStrip(int strip, std::uint32_t* bits, std::size_t stride);
  void ResetPicture();
  void ReadyGlyphs();

  std::array<RowCells, Rows> rows_;
  std::array<std::uint8_t, Rows> order_;  // screen row - 1 -> record
  std::array<CellPaint, Columns> blankRow_;
  std::array<CellCode, Columns> blankCodes_;
  // What each strip of the picture holds right now.
  std::array<std::array<CellPaint, Columns>, Rows> shown_;
  bool pending_ = true;  // some record changed since the last Picture()
  // What each row looked like at the last TakeDirtyRows().
  std::array<std::array<CellPaint, Columns>, Rows> reported_;
  QImage picture_;
  int pixelRatio_ = 1;
  std::optional<QFont> font_;
  GlyphCache glyphs_;
  bool glyphsReady_ = false;
  CharSink* sink_ = nullptr;
  ShownTextTap* tap_ = nullptr;
  MessageHook messageHook_;
};

// The font `ratio` times larger (pixel or point size), for pictures at that ratio.
QFont ScaledFont(QFont font, int ratio);

}  // namespace quillet
