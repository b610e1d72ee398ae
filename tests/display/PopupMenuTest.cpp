/*
 * Checks PopupMenu1, the context menu, and the functions that carry out its font colour and
 * dimming choices. The menu tests look at names and order, then feed PopupMenuState values to
 * PopupMenu1Popup and read back what is visible or enabled, and finally map actions to the numbers
 * their group stands for. MenuItem6MultiClick and MenuItem7MultiClick take such numbers and are
 * tested without a menu. The font colour tests share Palette and SwapBlackWhite, which their
 * fixture sets and restores.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "PopupMenu.h"

namespace quillet {
namespace {

// findChild searches the whole object tree, so items inside submenus are found too. Only a QAction
// matches, which for a submenu means its menu action, and a missing name gives null.
QAction* Item(PopupMenu1& menu, const char* name) {
  return menu.findChild<QAction*>(QString::fromUtf8(name));
}

// Names are part of what is tested, since items are looked up by them. Captions alone would not
// do: "Red" style entries are unique, but "text" and "binary" each occur under both transfer
// directions.
TEST(PopupMenu, ItemsCarryTheirNamesAndCaptions) {
  struct Row {
    const char* name;
    const char* caption;
  } const rows[] = {
      {"MenuItem1A", "CONNECT"},          {"MenuItem1B", "DISCONNECT"},
      {"MenuItem1C", "auto-reconnect"},
      {"MenuItem2A", "LOG to file"},      {"MenuItem2B", "STOP logging"},
      {"MenuItem3", "select/copy text"},  {"MenuItem4A", "paste"},
      {"MenuItem4A1", "from clipboard"},  {"MenuItem4A2", "from text file"},
      {"MenuItem4B", "CANCEL paste"},     {"MenuItem5", "screen font"},
      {"MenuItem6", "font colour"},       {"MenuItem6A", "Red"},
      {"MenuItem6B", "Green"},            {"MenuItem6C", "Yellow"},
      {"MenuItem6D", "Blue"},             {"MenuItem6E", "Magenta"},
      {"MenuItem6F", "Cyan"},             {"MenuItem6G", "WHITE"},
      {"MenuItem6H", "swap B/W"},         {"MenuItem7", "dimmable text"},
      {"MenuItem7A", "enabled"},          {"MenuItem7B", "bright #1"},
      {"MenuItem7C", "bright #2"},        {"MenuItem8", "palette editor"},
      {"MenuItem9", "clear/reset"},       {"MenuItem9A", "graphics layer"},
      {"MenuItem9B", "text layer"},       {"MenuItem9C", "ring buffer"},
      {"MenuItem9D", "RESET terminal"},   {"MenuItem10", "diagnostics"},
      {"MenuItem10A", "off"},             {"MenuItem10B", "Rx Data -> console"},
      {"MenuItem10C", "VT and GFX codes"}, {"MenuItem11", "exit"},
      {"MenuItem2C", "log"},              {"MenuItem2C1", "timestamps"},
      {"MenuItem2C2", "raw capture"},     {"MenuItem13", "line"},
      {"MenuItem13A", "LF also returns"}, {"MenuItem13B", "Enter sends CR"},
      {"MenuItem13C", "Enter sends CR LF"}, {"MenuItem13D", "Enter sends LF"},
      {"MenuItem13E", "Backspace sends BS"}, {"MenuItem13F", "Backspace sends DEL"},
      {"MenuItem13G", "local echo"},      {"MenuItem9E", "clear history"},
      {"MenuItem10D", "hex view"},
      {"MenuItem4C", "transfer"},
      {"MenuItem4C1", "receive file from board (SAVE)"},
      {"MenuItem4C1A", "text"},           {"MenuItem4C1B", "binary"},
      {"MenuItem4C2", "send file to board (LOAD)"},
      {"MenuItem4C2A", "text"},           {"MenuItem4C2B", "binary"},
      {"MenuItem4C3", "send raw file"},   {"MenuItem4D", "CANCEL raw send"},
  };
  PopupMenu1 menu;
  for (const Row& r : rows) {
    QAction* a = Item(menu, r.name);
    ASSERT_NE(a, nullptr) << r.name;
    EXPECT_EQ(a->text().toStdString(), r.caption) << r.name;
  }
  // Top level in order, with the three separators.
  std::string order;
  // Every entry adds a trailing space, so the expected string ends with one as well. Adding,
  // removing or moving a top-level item means changing that string.
  for (QAction* a : menu.actions())
    order += (a->isSeparator() ? std::string("|") : a->objectName().toStdString()) + " ";
  EXPECT_EQ(order,
            "MenuItem1A MenuItem1B MenuItem1C MenuItem2A MenuItem2B MenuItem2C MenuItem3 MenuItemPlot MenuItemPicture "
            "MenuItem4A MenuItem4B MenuItem4C MenuItem4D MenuItem13 | "
            "MenuItem5 MenuItem6 MenuItem7 MenuItem8 | MenuItem9 MenuItem10 MenuItem11 | "
            "MenuItem12 ");
  // This item has no row in the table above; its caption only has to be non-empty.
  EXPECT_FALSE(menu.MenuItem12->text().isEmpty());
  // The reconnect option is a tick, on until the options file says otherwise.
  EXPECT_TRUE(menu.MenuItem1C->isCheckable());
  EXPECT_TRUE(menu.MenuItem1C->isChecked());
}

// CONNECT shows while not connected, and DISCONNECT while connected or waiting. The log and paste
// pairs swap with their own flags. The two paste sources depend on the connection alone, so they
// stay enabled in the third case even though the paste entry is hidden.
TEST(PopupMenu, ShowRulesFollowState) {
  // The states are filled by position, and the waiting flag is the sixth member. Inserting a
  // member of PopupMenuState before it would silently give these values another meaning.
  struct Case {
    PopupMenuState state;
    bool connect, disconnect, log, stopLog, paste, cancelPaste, pasteItemsEnabled;
  } const cases[] = {
      {{false, false, false}, true, false, true, false, true, false, false},
      {{true, false, false}, false, true, true, false, true, false, true},
      {{true, true, true}, false, true, false, true, false, true, true},
      {{false, true, true}, true, false, false, true, false, true, false},
      // While the link waits for its device: CONNECT (the dialog) and DISCONNECT (stop).
      {{false, false, false, false, false, true}, true, true, true, false, true, false, false},
  };
  // One menu serves all the cases, so the rules must also undo what an earlier state did: CONNECT
  // is hidden in the second and third cases and has to come back in the fourth.
  PopupMenu1 menu;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state.connected << c.state.loggingOn
                                    << c.state.pasteRunning);
    menu.PopupMenu1Popup(c.state);
    EXPECT_EQ(menu.MenuItem1A->isVisible(), c.connect);
    EXPECT_EQ(menu.MenuItem1B->isVisible(), c.disconnect);
    EXPECT_EQ(menu.MenuItem2A->isVisible(), c.log);
    EXPECT_EQ(menu.MenuItem2B->isVisible(), c.stopLog);
    // MenuItem4A is a submenu, and its entry in the parent menu is shown or hidden through
    // menuAction().
    EXPECT_EQ(menu.MenuItem4A->menuAction()->isVisible(), c.paste);
    EXPECT_EQ(menu.MenuItem4B->isVisible(), c.cancelPaste);
    EXPECT_EQ(menu.MenuItem4A1->isEnabled(), c.pasteItemsEnabled);
    EXPECT_EQ(menu.MenuItem4A2->isEnabled(), c.pasteItemsEnabled);
    // Everything else stays visible and enabled.
    for (QAction* a : {menu.MenuItem3, menu.MenuItem5, menu.MenuItem8, menu.MenuItem11,
                       menu.MenuItem12, menu.MenuItem9->menuAction()}) {
      EXPECT_TRUE(a->isVisible() && a->isEnabled()) << a->objectName().toStdString();
    }
  }
}

// The transfers start only on an open port, one at a time and never beside a paste.
TEST(PopupMenu, TransferItemsFollowState) {
  // The transfer submenu is enabled only when connected with neither a paste nor a transfer
  // running. The cancel item follows rawSendRunning, so an ordinary transfer, as in the fourth
  // case, disables the submenu without offering the cancel.
  struct Case {
    PopupMenuState state;
    bool transferEnabled, cancelRawVisible;
  } const cases[] = {
      {{.connected = false}, false, false},
      {{.connected = true}, true, false},
      {{.connected = true, .pasteRunning = true}, false, false},
      {{.connected = true, .transferRunning = true}, false, false},
      {{.connected = true, .transferRunning = true, .rawSendRunning = true}, false, true},
  };
  PopupMenu1 menu;
  for (const Case& c : cases) {
    menu.PopupMenu1Popup(c.state);
    EXPECT_EQ(menu.MenuItem4C->menuAction()->isEnabled(), c.transferEnabled);
    EXPECT_EQ(menu.MenuItem4D->isVisible(), c.cancelRawVisible);
  }
}

// Emitting aboutToShow, the signal QMenu sends before it opens, runs the rules without putting a
// menu on screen. With no connection and a paste running, CONNECT and CANCEL paste show and the
// paste entry is hidden.
TEST(PopupMenu, OpeningAppliesRulesFromStateSource) {
  PopupMenu1 menu;
  menu.StateSource = [] { return PopupMenuState{false, false, true}; };
  emit menu.aboutToShow();
  EXPECT_TRUE(menu.MenuItem1A->isVisible());
  EXPECT_TRUE(menu.MenuItem4B->isVisible());
  EXPECT_FALSE(menu.MenuItem4A->menuAction()->isVisible());
}

// Font colours count from 1, so 0 means "not one of mine"; the dim, Enter and diagnostics mappings
// count from 0 and answer -1 instead. Callers have to test for the right value.
TEST(PopupMenu, RadioGroupsStartCheckedAndMapSenders) {
  PopupMenu1 menu;
  EXPECT_TRUE(menu.MenuItem6G->isChecked());
  EXPECT_TRUE(menu.MenuItem7A->isChecked());
  EXPECT_TRUE(menu.MenuItem10A->isChecked());

  QAction* colours[] = {menu.MenuItem6A, menu.MenuItem6B, menu.MenuItem6C, menu.MenuItem6D,
                        menu.MenuItem6E, menu.MenuItem6F, menu.MenuItem6G, menu.MenuItem6H};
  // "swap B/W" is choice 8 of the same exclusive group as the seven colours, so checking it clears
  // WHITE. Exactly one of the eight may be checked after each call.
  for (int n = 1; n <= 8; ++n) {
    EXPECT_EQ(menu.FontColourOf(colours[n - 1]), n);
    menu.CheckFontColour(n);
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(colours[k - 1]->isChecked(), k == n) << n << k;
  }
  EXPECT_EQ(menu.FontColourOf(menu.MenuItem7A), 0);
  EXPECT_EQ(menu.FontColourOf(nullptr), 0);

  EXPECT_EQ(menu.DimModeOf(menu.MenuItem7C), 2);
  EXPECT_EQ(menu.DimModeOf(menu.MenuItem6A), -1);
  menu.CheckDimMode(1);
  EXPECT_TRUE(menu.MenuItem7B->isChecked());
  EXPECT_FALSE(menu.MenuItem7A->isChecked());
  menu.CheckDimMode(5);  // ignored
  EXPECT_TRUE(menu.MenuItem7B->isChecked());

  EXPECT_EQ(menu.ClearResetOf(menu.MenuItem9A), 0);
  EXPECT_EQ(menu.ClearResetOf(menu.MenuItem9D), 3);
  EXPECT_EQ(menu.ClearResetOf(menu.MenuItem9E), 4);
  EXPECT_EQ(menu.EnterOf(menu.MenuItem13C), 1);
  EXPECT_EQ(menu.BackspaceOf(menu.MenuItem13F), 1);
  // The Enter and Backspace choices sit in the same submenu but form separate groups, so a
  // Backspace item is unknown to EnterOf, and both groups can have a checked item at once.
  EXPECT_EQ(menu.EnterOf(menu.MenuItem13F), -1);
  EXPECT_TRUE(menu.MenuItem13B->isChecked());
  EXPECT_TRUE(menu.MenuItem13E->isChecked());
  EXPECT_EQ(menu.DiagModeOf(menu.MenuItem10B), 1);
  EXPECT_EQ(menu.DiagModeOf(menu.MenuItem9B), -1);

  // Choosing from the menu moves the check.
  menu.MenuItem10C->trigger();
  EXPECT_TRUE(menu.MenuItem10C->isChecked());
  EXPECT_FALSE(menu.MenuItem10A->isChecked());
}

// Entries 0 and 15 are deliberately not each other's complement. With pure black and white,
// exchanging the two would look the same as complementing them; here an exchange would put
// 0xF0E0D0 into entry 0 instead of 0xEFDFCF.
class FontColourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Palette = DefaultPalette;
    Palette[0] = 0x102030;
    Palette[15] = 0xF0E0D0;
    SwapBlackWhite = false;
  }
  void TearDown() override {
    Palette = DefaultPalette;
    SwapBlackWhite = false;
  }
  // The two values start out different, so a test can see which of them a call has written.
  int defaultFg = 7, currentFg = 3;
  std::optional<Colour> frame;
  std::function<void(Colour)> setFrame = [this](Colour c) { frame = c; };
};

// Choosing the swap again while it is active must not complement a second time, or entry 0 would
// return to 0x102030 with the flag still set. Any plain colour, 2 here, ends the swap: both
// entries are complemented back and the frame follows entry 0.
TEST_F(FontColourTest, SwapTwiceStaysSwappedAndAnotherColourRestores) {
  const PaletteTable original = Palette;
  ASSERT_TRUE(MenuItem6MultiClick(8, defaultFg, currentFg, setFrame));
  ASSERT_TRUE(MenuItem6MultiClick(8, defaultFg, currentFg, setFrame));
  EXPECT_TRUE(SwapBlackWhite);
  EXPECT_EQ(Palette[0], 0xEFDFCFu);
  EXPECT_EQ(Palette[15], 0x0F1F2Fu);
  EXPECT_EQ(defaultFg, 7);
  EXPECT_EQ(currentFg, 7);
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(*frame, Palette[0]);
  for (int i = 1; i < 15; ++i) EXPECT_EQ(Palette[i], original[i]) << i;

  ASSERT_TRUE(MenuItem6MultiClick(2, defaultFg, currentFg, setFrame));
  EXPECT_FALSE(SwapBlackWhite);
  EXPECT_EQ(Palette, original);
  EXPECT_EQ(defaultFg, 2);
  EXPECT_EQ(currentFg, 2);
  EXPECT_EQ(*frame, original[0]);
}

// Without an active swap there is nothing to restore, so the frame setter must not be called at
// all.
TEST_F(FontColourTest, PlainColoursLeavePaletteAndFrameAlone) {
  const PaletteTable original = Palette;
  for (int n = 1; n <= 7; ++n) {
    ASSERT_TRUE(MenuItem6MultiClick(n, defaultFg, currentFg, setFrame));
    EXPECT_EQ(defaultFg, n);
    EXPECT_EQ(currentFg, n);
  }
  EXPECT_EQ(Palette, original);
  EXPECT_FALSE(frame.has_value());
}

TEST_F(FontColourTest, UnknownChoiceChangesNothing) {
  const PaletteTable original = Palette;
  // With the flag set, an unknown choice that was handled like a plain colour would clear it and
  // complement entries 0 and 15, so the checks below would notice.
  SwapBlackWhite = true;
  for (int n : {0, 9, -1}) {
    EXPECT_FALSE(MenuItem6MultiClick(n, defaultFg, currentFg, setFrame));
  }
  EXPECT_TRUE(SwapBlackWhite);
  EXPECT_EQ(Palette, original);
  EXPECT_EQ(defaultFg, 7);
  EXPECT_EQ(currentFg, 3);
  EXPECT_FALSE(frame.has_value());
}

TEST(DimmableText, SetsModeZeroToTwoOnly) {
  int dim = 0;
  // Runs downwards from 2 because dim starts at 0: this way each call has to change the value, 0
  // to 2 to 1 to 0.
  for (int d : {2, 1, 0}) {
    EXPECT_TRUE(MenuItem7MultiClick(d, dim));
    EXPECT_EQ(dim, d);
  }
  dim = 1;
  // 3 and -1 lie just outside the range on either side, and a rejected call must leave dim at 1.
  EXPECT_FALSE(MenuItem7MultiClick(3, dim));
  EXPECT_FALSE(MenuItem7MultiClick(-1, dim));
  EXPECT_EQ(dim, 1);
}

}  // namespace
}  // namespace quillet
