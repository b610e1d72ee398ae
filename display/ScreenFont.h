// Screen font choice: measuring the character cell and the two size limits.  The main
// window does the rebuild itself once a font has passed CheckScreenFont.
#pragma once
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>
#include <optional>

class QWidget;

namespace quillet {

struct CellSize {
  int Width = 0;
  int Height = 0;
};

// Results of CheckScreenFont; the values are the notice codes the main window raises.
inline constexpr int ScreenFontFits = 0;
inline constexpr int ScreenFontTooNarrow = 14;
inline constexpr int ScreenFontTooLarge = 15;
// At 8 pixels the framed terminal area (80 x 8 + 4) is exactly as wide as the status line.
inline constexpr int MinCellWidth = 8;

// The font with its style forced to regular (no bold, italic, underline, strike-out).
QFont RegularStyle(QFont font);

// Width and height of "#" in the font with regular style.
CellSize MeasureCell(const QFont& font);

// Whether the main window could be rebuilt for a cell of the given size.
//   windowSize, textBitmapSize: the window and the text bitmap as they are now, whose
//     difference is the fixed margin (frame and status line) around the terminal area;
//   frameOffset: L = width of the left window frame, T = title bar plus top frame;
//   workArea: the work area of the monitor holding the window.
// Returns ScreenFontFits, ScreenFontTooNarrow or ScreenFontTooLarge; for the latter args
// receives need width, need height, have width, have height.
int CheckScreenFont(CellSize cell, QSize windowSize, QSize textBitmapSize, QPoint frameOffset,
                    QSize workArea, std::array<int, 4>& args);

// The window size a cell needs with the current margins (need width, need height).
QSize NeededWindowSize(CellSize cell, QSize windowSize, QSize textBitmapSize);

// Where a window whose frame (title bar and borders included) is `frame` must move so
// that it lies inside the work area: pushed left and up from the right and bottom
// edges, but never past the left and top ones.  Its own place when it fits.
QPoint PlaceInsideWorkArea(QRect frame, QRect workArea);

// Shows the font dialog "Select Screen Font" loaded with the current font; nullopt when
// the user cancels.
std::optional<QFont> AskScreenFont(QWidget* parent, const QFont& current);

}  // namespace quillet
