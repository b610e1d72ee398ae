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
  bool transferRunning = false;  // an XModem transfer or a raw send
  bool rawSendRunning = false;
  bool waiting = false;  // the link waits for its device to come back
  bool rawCapture = false;
  bool hexView = false;
};

class PopupMenu1 : public QMenu {
 public:
  explicit PopupMenu1(QWidget* parent = nullptr);

  // Items, named as their objectName.  Submenus are QMenus of the same name; the
  // item that opens one is its menuAction().
  QAction *MenuItem1A, *MenuItem1B;
  QAction* MenuItem1C;  // "auto-reconnect", checkable
  QAction *MenuItem2A, *MenuItem2B;
  QMenu* MenuItem2C;  // "log": its options
  QAction *MenuItem2C1, *MenuItem2C2;  // "timestamps", "raw capture"
  QAction* MenuItem3;
  QAction *MenuItemPlot, *MenuItemPicture;  // the live plot (Alt+G), the screen as a PNG (Alt+S)
  QMenu* MenuItem4A;
  QAction *MenuItem4A1, *MenuItem4A2, *MenuItem4B;
  // "transfer": XModem started by hand (text or binary each way) and the raw send.
  QMenu *MenuItem4C, *MenuItem4C1, *MenuItem4C2;
  QAction *MenuItem4C1A, *MenuItem4C1B, *MenuItem4C2A, *MenuItem4C2B, *MenuItem4C3, *MenuItem4D;
  QMenu* MenuItem13;  // "line"
  QAction* MenuItem13A;                             // "LF also returns"
  QAction *MenuItem13B, *MenuItem13C, *MenuItem13D;  // Enter sends CR, CR LF, LF
  QAction *MenuItem13E, *MenuItem13F;               // Backspace sends BS, DEL
  QAction* MenuItem13G;                             // "local echo"
  QAction* MenuItem5;
  QMenu* MenuItem6;
  QAction *MenuItem6A, *MenuItem6B, *MenuItem6C, *MenuItem6D, *MenuItem6E, *MenuItem6F,
      *MenuItem6G, *MenuItem6H;
  QMenu* MenuItem7;
  QAction *MenuItem7A, *MenuItem7B, *MenuItem7C;
  QAction* MenuItem8;
  QMenu* MenuItem9;
  QAction *MenuItem9A, *MenuItem9B, *MenuItem9C, *MenuItem9D, *MenuItem9E;
  QMenu* MenuItem10;
  QAction *MenuItem10A, *MenuItem10B, *MenuItem10C;
  QAction* MenuItem10D;  // "hex view" (Alt+H)
  QAction* MenuItem11;
  QAction* MenuItem12;

  // Radio groups; their triggered(QAction*) signal carries the sender.
  QActionGroup *FontColourGroup, *DimModeGroup, *DiagModeGroup, *EnterGroup, *BackspaceGroup;

  // The show/enable rule, run just before the menu opens.
  void PopupMenu1Popup(const PopupMenuState& state);
  // When set, aboutToShow runs PopupMenu1Popup with the state it returns.
  std::function<PopupMenuState()> StateSource;

  // Sender to choice: font colour 1..8, dimmable text 0..2, clear/reset 0..4
  // ("graphics layer", "text layer", "ring buffer", "RESET terminal", "clear history"),
  // diagnostics 0..2, Enter 0..2 (CR, CR LF, LF), Backspace 0..1 (BS, DEL).
  // A sender that is not one of the group's items gives 0 (font colour) or -1.
  int FontColourOf(const QObject* sender) const;
  int DimModeOf(const QObject* sender) const;
  int ClearResetOf(const QObject* sender) const;
  int DiagModeOf(const QObject* sender) const;
  int EnterOf(const QObject* sender) const;
  int BackspaceOf(const QObject* sender) const;

  // Radio checks, e.g. restored from the settings file.  Out-of-range values are ignored.
  void CheckFontColour(int v);  // 1..7 colours, 8 "swap B/W"
  void CheckDimMode(int d);     // 0..2
  void CheckDiagMode(int d);    // 0..2
  void CheckEnter(int e);       // 0..2
  void CheckBackspace(int b);   // 0..1

 private:
  QAction* AddItem(QMenu* menu, const char* name, const char* caption);
  QMenu* AddSubmenu(const char* name, const char* caption, QMenu* parent = nullptr);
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
