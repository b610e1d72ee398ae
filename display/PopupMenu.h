// The main window's popup menu: every command that is not a key.  The menu owns its
// layout, the show/enable rule and the radio checks; the main window connects the
// actions to the commands.  The display options that change shared state are the free
// functions below, so that they can run without a menu.
#pragma once
#include <QActionGroup>
#include <QMenu>
#include <functional>

#include "Palette.h"

namespace quillet {

// What the show/enable rule looks at when the menu opens.
struct PopupMenuState {
  bool connected = false;
  bool loggingOn = false;
  bool pasteRunning = false;
};

class PopupMenu1 : public QMenu {
 public:
  explicit PopupMenu1(QWidget* parent = nullptr);

  // Items, named as their objectName.  Submenus are QMenus of the same name; the
  // item that opens one is its menuAction().
  QAction *MenuItem1A, *MenuItem1B, *MenuItem2A, *MenuItem2B, *MenuItem3;
  QAction *MenuItemPlot, *MenuItemPicture;  // the live plot (Alt+G), the screen as a PNG (Alt+S)
  QMenu* MenuItem4A;
  QAction *MenuItem4A1, *MenuItem4A2, *MenuItem4B;
  QAction* MenuItem5;
  QMenu* MenuItem6;
  QAction *MenuItem6A, *MenuItem6B, *MenuItem6C, *MenuItem6D, *MenuItem6E, *MenuItem6F,
      *MenuItem6G, *MenuItem6H;
  QMenu* MenuItem7;
  QAction *MenuItem7A, *MenuItem7B, *MenuItem7C;
  QAction* MenuItem8;
  QMenu* MenuItem9;
  QAction *MenuItem9A, *MenuItem9B, *MenuItem9C, *MenuItem9D;
  QMenu* MenuItem10;
  QAction *MenuItem10A, *MenuItem10B, *MenuItem10C;
  QAction* MenuItem11;
  QAction* MenuItem12;

  // Radio groups; their triggered(QAction*) signal carries the sender.
  QActionGroup *FontColourGroup, *DimModeGroup, *DiagModeGroup;

  // The show/enable rule, run just before the menu opens.
  void PopupMenu1Popup(const PopupMenuState& state);
  // When set, aboutToShow runs PopupMenu1Popup with the state it returns.
  std::function<PopupMenuState()> StateSource;

  // Sender to choice: font colour 1..8, dimmable text 0..2, clear/reset 0..3
  // ("graphics layer", "text layer", "ring buffer", "RESET terminal"), diagnostics 0..2.
  // A sender that is not one of the group's items gives 0 (font colour) or -1.
  int FontColourOf(const QObject* sender) const;
  int DimModeOf(const QObject* sender) const;
  int ClearResetOf(const QObject* sender) const;
  int DiagModeOf(const QObject* sender) const;

  // Radio checks, e.g. restored from the settings file.  Out-of-range values are ignored.
  void CheckFontColour(int v);  // 1..7 colours, 8 "swap B/W"
  void CheckDimMode(int d);     // 0..2
  void CheckDiagMode(int d);    // 0..2

 private:
  QAction* AddItem(QMenu* menu, const char* name, const char* caption);
  QMenu* AddSubmenu(const char* name, const char* caption);
};

// Font colour N (1..7 red .. white, 8 "swap B/W"): undoes an earlier swap, sets the
// default and current foreground to min(N, 7) and, for 8, swaps black and bright white
// in Palette.  setFrameColour receives the new Palette[0] whenever it changes.  Returns
// false (and changes nothing) for any other N.
bool MenuItem6MultiClick(int n, int& defaultForeground, int& currentForeground,
                         const std::function<void(Colour)>& setFrameColour);

// Dimmable text 0..2; returns false (and changes nothing) for any other value.
bool MenuItem7MultiClick(int d, int& dimMode);

}  // namespace quillet
