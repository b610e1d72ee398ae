/*
 * Builds the menu tree once, in the constructor, and translates between its actions and the small
 * numbers that stand for a choice. Position in an action list is what gives the number: the lookup
 * methods search a list for the sender, and the radio checks index a list written in the same
 * order, so both lists must change together. Each opening of the menu can refresh visibility and
 * ticks through StateSource. The two free functions at the end apply a choice to the caller's
 * variables and, for font colour, to the shared Palette and SwapBlackWhite; they leave the menu's
 * ticks alone.
 */
#include "PopupMenu.h"

#include <algorithm>

#ifndef QUILLET_VERSION
// Has to be a string literal, because the caption of MenuItem12 joins it to its neighbours at
// compile time. A definition supplied by the build wins over this one.
#define QUILLET_VERSION "0.1"
#endif

namespace quillet {

namespace {

// Position of sender among the actions, or -1.
int IndexIn(const QObject* sender, std::initializer_list<const QAction*> actions) {
  int i = 0;
  for (const QAction* a : actions) {
    // Only addresses are compared, so sender is never dereferenced and may be null or an object of
    // another class.
    if (a == sender) return i;
    ++i;
  }
  return -1;
}

// Ticks action n, counted from 0; with three actions, -1 and 3 both return without effect.
// setChecked emits toggled but not triggered, so restoring a choice this way does not run a
// command connected to triggered. The exclusive group unticks the previous item.
void CheckNth(std::initializer_list<QAction*> actions, int n) {
  if (n < 0 || n >= static_cast<int>(actions.size())) return;
  (*(actions.begin() + n))->setChecked(true);
}

// The group belongs to parent and starts with nothing ticked, so the constructor ticks a default
// after each call.
QActionGroup* RadioGroup(QObject* parent, std::initializer_list<QAction*> actions) {
  auto* group = new QActionGroup(parent);
  group->setExclusive(true);
  for (QAction* a : actions) {
    a->setCheckable(true);
    group->addAction(a);
  }
  return group;
}

}  // namespace

// Items appear in the order they are added, so the order of these calls is the layout. A submenu
// must be created before its items, since AddItem is handed its pointer.
PopupMenu1::PopupMenu1(QWidget* parent) : QMenu(parent) {
  setObjectName(QStringLiteral("PopupMenu1"));

  MenuItem1A = AddItem(this, "MenuItem1A", "CONNECT");
  MenuItem1B = AddItem(this, "MenuItem1B", "DISCONNECT");
  MenuItem1C = AddItem(this, "MenuItem1C", "auto-reconnect");
  MenuItem1C->setCheckable(true);
  MenuItem1C->setChecked(true);
  MenuItem2A = AddItem(this, "MenuItem2A", "LOG to file");
  MenuItem2B = AddItem(this, "MenuItem2B", "STOP logging");
  MenuItem2C = AddSubmenu("MenuItem2C", "log");
  MenuItem2C1 = AddItem(MenuItem2C, "MenuItem2C1", "timestamps");
  MenuItem2C1->setCheckable(true);
  MenuItem2C2 = AddItem(MenuItem2C, "MenuItem2C2", "raw capture");
  MenuItem2C2->setCheckable(true);
  MenuItem3 = AddItem(this, "MenuItem3", "select/copy text");
  MenuItemPlot = AddItem(this, "MenuItemPlot", "plot");
  MenuItemPicture = AddItem(this, "MenuItemPicture", "save screen as PNG");
  MenuItem4A = AddSubmenu("MenuItem4A", "paste");
  MenuItem4A1 = AddItem(MenuItem4A, "MenuItem4A1", "from clipboard");
  MenuItem4A2 = AddItem(MenuItem4A, "MenuItem4A2", "from text file");
  MenuItem4B = AddItem(this, "MenuItem4B", "CANCEL paste");
  MenuItem4C = AddSubmenu("MenuItem4C", "transfer");
  // The third argument nests this under "transfer"; without it the submenu would land at the top
  // level.
  MenuItem4C1 = AddSubmenu("MenuItem4C1", "receive file from board (SAVE)", MenuItem4C);
  MenuItem4C1A = AddItem(MenuItem4C1, "MenuItem4C1A", "text");
  MenuItem4C1B = AddItem(MenuItem4C1, "MenuItem4C1B", "binary");
  MenuItem4C2 = AddSubmenu("MenuItem4C2", "send file to board (LOAD)", MenuItem4C);
  MenuItem4C2A = AddItem(MenuItem4C2, "MenuItem4C2A", "text");
  MenuItem4C2B = AddItem(MenuItem4C2, "MenuItem4C2B", "binary");
  MenuItem4C3 = AddItem(MenuItem4C, "MenuItem4C3", "send raw file");
  MenuItem4D = AddItem(this, "MenuItem4D", "CANCEL raw send");
  MenuItem13 = AddSubmenu("MenuItem13", "line");
  MenuItem13A = AddItem(MenuItem13, "MenuItem13A", "LF also returns");
  MenuItem13A->setCheckable(true);
  MenuItem13->addSeparator();
  MenuItem13B = AddItem(MenuItem13, "MenuItem13B", "Enter sends CR");
  MenuItem13C = AddItem(MenuItem13, "MenuItem13C", "Enter sends CR LF");
  MenuItem13D = AddItem(MenuItem13, "MenuItem13D", "Enter sends LF");
  // Exclusivity comes from the group, not from the submenu, so choosing an Enter mode leaves the
  // Backspace choice and the separate toggles in "line" as they were.
  EnterGroup = RadioGroup(this, {MenuItem13B, MenuItem13C, MenuItem13D});
  MenuItem13B->setChecked(true);
  MenuItem13->addSeparator();
  MenuItem13E = AddItem(MenuItem13, "MenuItem13E", "Backspace sends BS");
  MenuItem13F = AddItem(MenuItem13, "MenuItem13F", "Backspace sends DEL");
  BackspaceGroup = RadioGroup(this, {MenuItem13E, MenuItem13F});
  MenuItem13E->setChecked(true);
  MenuItem13->addSeparator();
  MenuItem13G = AddItem(MenuItem13, "MenuItem13G", "local echo");
  MenuItem13G->setCheckable(true);
  addSeparator()->setObjectName(QStringLiteral("MenuDivider1"));

  MenuItem5 = AddItem(this, "MenuItem5", "screen font");
  MenuItem6 = AddSubmenu("MenuItem6", "font colour");
  MenuItem6A = AddItem(MenuItem6, "MenuItem6A", "Red");
  MenuItem6B = AddItem(MenuItem6, "MenuItem6B", "Green");
  MenuItem6C = AddItem(MenuItem6, "MenuItem6C", "Yellow");
  MenuItem6D = AddItem(MenuItem6, "MenuItem6D", "Blue");
  MenuItem6E = AddItem(MenuItem6, "MenuItem6E", "Magenta");
  MenuItem6F = AddItem(MenuItem6, "MenuItem6F", "Cyan");
  MenuItem6G = AddItem(MenuItem6, "MenuItem6G", "WHITE");
  MenuItem6H = AddItem(MenuItem6, "MenuItem6H", "swap B/W");
  FontColourGroup = RadioGroup(this, {MenuItem6A, MenuItem6B, MenuItem6C, MenuItem6D, MenuItem6E,
                                      MenuItem6F, MenuItem6G, MenuItem6H});
  // Index 6 in the list, hence font colour 7. This sets the tick only; no foreground variable
  // changes here.
  MenuItem6G->setChecked(true);

  MenuItem7 = AddSubmenu("MenuItem7", "dimmable text");
  MenuItem7A = AddItem(MenuItem7, "MenuItem7A", "enabled");
  MenuItem7B = AddItem(MenuItem7, "MenuItem7B", "bright #1");
  MenuItem7C = AddItem(MenuItem7, "MenuItem7C", "bright #2");
  DimModeGroup = RadioGroup(this, {MenuItem7A, MenuItem7B, MenuItem7C});
  MenuItem7A->setChecked(true);

  MenuItem8 = AddItem(this, "MenuItem8", "palette editor");
  addSeparator()->setObjectName(QStringLiteral("MenuDivider2"));

  MenuItem9 = AddSubmenu("MenuItem9", "clear/reset");
  MenuItem9A = AddItem(MenuItem9, "MenuItem9A", "graphics layer");
  MenuItem9B = AddItem(MenuItem9, "MenuItem9B", "text layer");
  MenuItem9C = AddItem(MenuItem9, "MenuItem9C", "ring buffer");
  MenuItem9D = AddItem(MenuItem9, "MenuItem9D", "RESET terminal");
  MenuItem9E = AddItem(MenuItem9, "MenuItem9E", "clear history");

  MenuItem10 = AddSubmenu("MenuItem10", "diagnostics");
  MenuItem10A = AddItem(MenuItem10, "MenuItem10A", "off");
  MenuItem10B = AddItem(MenuItem10, "MenuItem10B", "Rx Data -> console");
  MenuItem10C = AddItem(MenuItem10, "MenuItem10C", "VT and GFX codes");
  DiagModeGroup = RadioGroup(this, {MenuItem10A, MenuItem10B, MenuItem10C});
  MenuItem10A->setChecked(true);
  MenuItem10->addSeparator();
  MenuItem10D = AddItem(MenuItem10, "MenuItem10D", "hex view");
  MenuItem10D->setCheckable(true);

  MenuItem11 = AddItem(this, "MenuItem11", "exit");
  addSeparator()->setObjectName(QStringLiteral("MenuDivider3"));
  // Information only: nothing is connected to it.
  MenuItem12 = AddItem(this, "MenuItem12",
                       "Quillet " QUILLET_VERSION " - right-click menu; Alt+M at the pointer");

  // StateSource is tested at each opening, so it may be assigned after construction. While it is
  // empty, the items keep the visibility and ticks they already have.
  connect(this, &QMenu::aboutToShow, this, [this] {
    if (StateSource) PopupMenu1Popup(StateSource());
  });
}

// The new action is owned by the menu it is added to, so callers must not delete the returned
// pointer.
QAction* PopupMenu1::AddItem(QMenu* menu, const char* name, const char* caption) {
  QAction* a = menu->addAction(QString::fromUtf8(caption));
  a->setObjectName(QString::fromUtf8(name));
  return a;
}

// A null parent means the top level. The submenu and the action that opens it get the same object
// name, so a lookup by name has to tell them apart by type.
QMenu* PopupMenu1::AddSubmenu(const char* name, const char* caption, QMenu* parent) {
  QMenu* sub = (parent ? parent : this)->addMenu(QString::fromUtf8(caption));
  sub->setObjectName(QString::fromUtf8(name));
  sub->menuAction()->setObjectName(QString::fromUtf8(name));
  return sub;
}

// Each item is set outright on every call, so nothing depends on the previous opening. With
// connected false and waiting true, for example, CONNECT and DISCONNECT are both shown.
void PopupMenu1::PopupMenu1Popup(const PopupMenuState& state) {
  MenuItem1A->setVisible(!state.connected);
  // While the link waits, DISCONNECT stops the wait and CONNECT opens the dialog.
  MenuItem1B->setVisible(state.connected || state.waiting);
  MenuItem2A->setVisible(!state.loggingOn);
  MenuItem2B->setVisible(state.loggingOn);
  // A submenu's entry is hidden through its menuAction; calling setVisible on the QMenu itself
  // would act on the popup window instead.
  MenuItem4A->menuAction()->setVisible(!state.pasteRunning);
  MenuItem4B->setVisible(state.pasteRunning);
  MenuItem4A1->setEnabled(state.connected);
  MenuItem4A2->setEnabled(state.connected);
  // One transfer at a time, never beside a paste, and only on an open port.
  MenuItem4C->menuAction()->setEnabled(state.connected && !state.pasteRunning && !state.transferRunning);
  MenuItem4D->setVisible(state.rawSendRunning);
  // These two ticks follow the real state, overriding whatever the last click left. If a tick
  // changes here, toggled is emitted, so a handler on that signal would run while the menu opens.
  MenuItem2C2->setChecked(state.rawCapture);
  MenuItem10D->setChecked(state.hexView);
}

// Adding 1 makes the colours start at 1 and turns a miss (-1) into 0, which MenuItem6MultiClick
// rejects. MenuItem6H has index 7 and gives 8.
int PopupMenu1::FontColourOf(const QObject* sender) const {
  return IndexIn(sender, {MenuItem6A, MenuItem6B, MenuItem6C, MenuItem6D, MenuItem6E, MenuItem6F,
                          MenuItem6G, MenuItem6H}) + 1;
}

int PopupMenu1::DimModeOf(const QObject* sender) const {
  return IndexIn(sender, {MenuItem7A, MenuItem7B, MenuItem7C});
}

// These items are plain commands outside the radio groups, so there is no matching check method.
int PopupMenu1::ClearResetOf(const QObject* sender) const {
  return IndexIn(sender, {MenuItem9A, MenuItem9B, MenuItem9C, MenuItem9D, MenuItem9E});
}

int PopupMenu1::EnterOf(const QObject* sender) const { return IndexIn(sender, {MenuItem13B, MenuItem13C, MenuItem13D}); }

int PopupMenu1::BackspaceOf(const QObject* sender) const { return IndexIn(sender, {MenuItem13E, MenuItem13F}); }

int PopupMenu1::DiagModeOf(const QObject* sender) const {
  return IndexIn(sender, {MenuItem10A, MenuItem10B, MenuItem10C});
}

// Subtracting 1 reverses FontColourOf: 8 ticks index 7, while 0 becomes -1 and is ignored.
void PopupMenu1::CheckFontColour(int v) {
  CheckNth({MenuItem6A, MenuItem6B, MenuItem6C, MenuItem6D, MenuItem6E, MenuItem6F, MenuItem6G,
            MenuItem6H},
           v - 1);
}

void PopupMenu1::CheckDimMode(int d) { CheckNth({MenuItem7A, MenuItem7B, MenuItem7C}, d); }

void PopupMenu1::CheckDiagMode(int d) { CheckNth({MenuItem10A, MenuItem10B, MenuItem10C}, d); }

void PopupMenu1::CheckEnter(int e) { CheckNth({MenuItem13B, MenuItem13C, MenuItem13D}, e); }

void PopupMenu1::CheckBackspace(int b) { CheckNth({MenuItem13E, MenuItem13F}, b); }

namespace {

// Black and bright white exchange places; the frame follows entry 0.
void SwapPaletteBlackWhite(const std::function<void(Colour)>& setFrameColour) {
  ComplementBlackWhite(Palette);
  // Palette[0] is read after the exchange so that the callback gets the new colour. An empty
  // callback is skipped, since calling one would throw.
  if (setFrameColour) setFrameColour(Palette[0]);
}

}  // namespace

// An earlier swap is undone before the new choice is applied, so swaps never pile up. Choosing 3
// while swapped restores the palette, clears the flag and sets both foregrounds to 3. Choosing 8
// while swapped undoes and redoes the exchange, calling setFrameColour twice and ending swapped.
bool MenuItem6MultiClick(int n, int& defaultForeground, int& currentForeground,
                         const std::function<void(Colour)>& setFrameColour) {
  if (n < 1 || n > 8) return false;
  if (SwapBlackWhite) {
    SwapPaletteBlackWhite(setFrameColour);
    SwapBlackWhite = false;
  }
  // Choice 8 is a mode rather than a colour, so it takes foreground 7.
  defaultForeground = std::min(n, 7);
  currentForeground = defaultForeground;
  if (n == 8) {
    SwapPaletteBlackWhite(setFrameColour);
    // The flag must match the palette, because the next valid choice relies on it to decide
    // whether to exchange the entries back.
    SwapBlackWhite = true;
  }
  return true;
}

bool MenuItem7MultiClick(int d, int& dimMode) {
  // The -1 that DimModeOf gives for an unknown sender stops here, leaving dimMode unchanged.
  if (d < 0 || d > 2) return false;
  dimMode = d;
  return true;
}

}  // namespace quillet
