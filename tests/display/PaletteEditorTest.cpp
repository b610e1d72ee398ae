/*
 * Drives TForm2, the dialog that edits the sixteen-entry Palette, in two ways. Some tests build
 * the form on the stack and click its labels and buttons with no modal loop running. The others go
 * through MenuItem8Click, which does not return until the dialog has closed, so they queue a
 * WhenModal callback first and check Palette and the frame colour afterwards. Palette,
 * SwapBlackWhite and DialogOpen outlive a single test, so the fixture puts them into a known state
 * around the test body.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <optional>

#include "DisplayState.h"
#include "ModalHelper.h"
#include "PaletteEditor.h"

namespace quillet {
namespace {

using testing_support::WhenModal;

// A palette unlike the built-in one in every entry, as if read from a palette file.
PaletteTable UserPalette() {
  // Component values stay within 0 to 255 over the whole range: entry 0 is (10, 20, 200) and entry
  // 15 is (25, 65, 125). The three slopes differ, so no two entries are equal and a mix-up of
  // entries or components shows up in a comparison.
  PaletteTable p{};
  for (int i = 0; i < 16; ++i) p[i] = MakeColour(10 + i, 20 + 3 * i, 200 - 5 * i);
  return p;
}

// Reads the colour role from the label's own QPalette, so the form need not be shown or painted
// first. Alpha is dropped.
Colour TextColourOf(const QLabel* label) {
  const QColor c = label->palette().color(QPalette::WindowText);
  return MakeColour(c.red(), c.green(), c.blue());
}

Colour BackgroundOf(const QLabel* label) {
  const QColor c = label->palette().color(QPalette::Window);
  return MakeColour(c.red(), c.green(), c.blue());
}

Colour SpinColour(const TForm2& f) {
  return MakeColour(f.SpinEdit1->value(), f.SpinEdit2->value(), f.SpinEdit3->value());
}

// GoogleTest builds a new fixture object for each test, so frame starts empty. An empty frame
// after a call therefore means that the setter was never called, which CancelDiscardsEdits relies
// on.
class PaletteEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Palette = UserPalette();
    SwapBlackWhite = false;
    DialogOpen = false;
  }
  void TearDown() override {
    // Puts the built-in palette back so that tests running later in the same process do not
    // inherit UserPalette or an edited entry.
    Palette = DefaultPalette;
    SwapBlackWhite = false;
  }
  std::optional<Colour> frame;
  std::function<void(Colour)> frameSetter = [this](Colour c) { frame = c; };
};

// A swapped Palette holds the complements of entries 0 and 15, while the editor works on the
// un-swapped colours. Saving has to complement them again: black is stored as 0xFFFFFF, shown as
// 0x000000 and written back as 0xFFFFFF. Missing or doubling one of the two conversions would
// break the comparison with before.
TEST_F(PaletteEditorTest, SaveWithoutChangesKeepsPaletteWithAndWithoutSwap) {
  for (bool swap : {false, true}) {
    SCOPED_TRACE(swap ? "swap B/W" : "plain");
    PaletteTable user = UserPalette();
    user[0] = 0x000000;
    user[15] = 0xFFFFFF;
    Palette = user;
    if (swap) {
      Palette[0] = Complement(Palette[0]);
      Palette[15] = Complement(Palette[15]);
    }
    const PaletteTable before = Palette;
    SwapBlackWhite = swap;
    frame.reset();
    bool openWhileShown = false;
    // Starts at 1, which is neither expected colour, so the checks fail if the callback never ran.
    Colour shown0 = 1, shown15 = 1;
    // Has to be queued before MenuItem8Click, because that call blocks until the dialog closes.
    // The callback runs inside the call, so the locals captured by reference are still alive.
    WhenModal<TForm2>([&](TForm2* f) {
      openWhileShown = DialogOpen;
      shown0 = f->SwatchColour(0);
      shown15 = f->SwatchColour(15);
      QTest::mouseClick(f->Button3, Qt::LeftButton);
    });
    EXPECT_TRUE(MenuItem8Click(nullptr, frameSetter));
    EXPECT_EQ(Palette, before);
    EXPECT_TRUE(openWhileShown);
    EXPECT_FALSE(DialogOpen);
    // The editor shows the user's own black and white, un-swapped.
    EXPECT_EQ(shown0, 0x000000u);
    EXPECT_EQ(shown15, 0xFFFFFFu);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(*frame, Palette[0]);
  }
}

// The spin edits carry un-swapped values. Entry 0 becomes (40, 50, 60) in the editor, and with the
// swap active Palette and the frame receive the complement (215, 205, 195).
TEST_F(PaletteEditorTest, SavedEditsReachPaletteAndFrame) {
  SwapBlackWhite = true;
  WhenModal<TForm2>([](TForm2* f) {
    QTest::mouseClick(f->ColourLabels[0], Qt::LeftButton);
    f->SpinEdit1->setValue(40);
    f->SpinEdit2->setValue(50);
    f->SpinEdit3->setValue(60);
    QTest::mouseClick(f->Button3, Qt::LeftButton);
  });
  ASSERT_TRUE(MenuItem8Click(nullptr, frameSetter));
  // Stored swapped again while "swap B/W" is active.
  EXPECT_EQ(Palette[0], Complement(MakeColour(40, 50, 60)));
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(*frame, Palette[0]);
}

TEST_F(PaletteEditorTest, CancelDiscardsEdits) {
  const PaletteTable before = Palette;
  WhenModal<TForm2>([](TForm2* f) {
    QTest::mouseClick(f->ColourLabels[3], Qt::LeftButton);
    f->SpinEdit2->setValue(255);
    // Resets all the swatches on top of the single edit, so the cancel has a change in every entry
    // to throw away.
    f->Button2Click(false);
    QTest::mouseClick(f->Button4, Qt::LeftButton);
  });
  EXPECT_FALSE(MenuItem8Click(nullptr, frameSetter));
  EXPECT_EQ(Palette, before);
  EXPECT_FALSE(frame.has_value());
  EXPECT_FALSE(DialogOpen);

  // The next opening shows Palette again.
  PaletteTable shown{};
  WhenModal<TForm2>([&](TForm2* f) {
    for (int i = 0; i < 16; ++i) shown[i] = f->SwatchColour(i);
    f->close();
  });
  EXPECT_FALSE(MenuItem8Click(nullptr, frameSetter));
  EXPECT_EQ(shown, before);
}

TEST_F(PaletteEditorTest, CaptionFollowsContrastRule) {
  struct Case {
    int r, g, b;
    Colour caption;
  } const cases[] = {
      {255, 255, 255, 0x000000}, {100, 100, 100, 0xFFFFFF},  // luma 100
      {128, 128, 128, 0x000000},                            // luma 128
      {127, 127, 127, 0xFFFFFF},                            // luma 127 is not > 127
      {0, 0, 255, 0xFFFFFF},     {0, 255, 0, 0x000000},
  };
  // Built directly and never executed, so the test can click and read it in sequence without a
  // queued callback.
  TForm2 f(Palette);
  QTest::mouseClick(f.ColourLabels[7], Qt::LeftButton);
  ASSERT_EQ(f.SelectedEntry, 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
    // The three components arrive one at a time and pass through mixed colours, so swatch and
    // caption are only compared after the third.
    f.SpinEdit1->setValue(c.r);
    f.SpinEdit2->setValue(c.g);
    f.SpinEdit3->setValue(c.b);
    EXPECT_EQ(f.SwatchColour(7), MakeColour(c.r, c.g, c.b));
    EXPECT_EQ(BackgroundOf(f.ColourLabels[7]), MakeColour(c.r, c.g, c.b));
    EXPECT_EQ(TextColourOf(f.ColourLabels[7]), c.caption);
  }
}

TEST_F(PaletteEditorTest, SwatchesLaidOutWithCaptionsAndFirstSelected) {
  const char* captions[16] = {"BLACK", "Red",  "Green", "Yellow", "Blue",  "Magenta",
                              "Cyan",  "WHITE", "Gray", "Red",    "Green", "Yellow",
                              "Blue",  "Magenta", "Cyan", "WHITE"};
  TForm2 f(Palette);
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Palette Editor"));
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    // Looks the label up by object name as well as by index; the keyboard test depends on the same
    // names to tell where the focus is.
    QLabel* swatch = f.findChild<QLabel*>(QStringLiteral("Colour%1").arg(i));
    ASSERT_EQ(swatch, f.ColourLabels[i]);
    EXPECT_EQ(swatch->text(), QString::fromUtf8(captions[i]));
    EXPECT_EQ(swatch->size(), QSize(110, 30));
    EXPECT_EQ(BackgroundOf(swatch), Palette[i]);
    EXPECT_EQ(TextColourOf(swatch), CaptionColour(Palette[i]));
    // Row k holds entries k and k + 8, dimmed left of normal.
    if (i < 8) {
      EXPECT_EQ(swatch->y(), f.ColourLabels[i + 8]->y());
      EXPECT_LT(swatch->x(), f.ColourLabels[i + 8]->x());
    }
    EXPECT_EQ(swatch->font().bold(), i == 0);
    EXPECT_EQ(swatch->font().pointSize(), i == 0 ? 12 : 10);
  }
  EXPECT_EQ(f.SelectedEntry, 0);
  EXPECT_EQ(SpinColour(f), Palette[0]);
}

// Entry 12 is (22, 56, 140), while the boxes first hold entry 0, (10, 20, 200). Filling them one
// by one passes through mixtures such as (22, 20, 200), and none of these may end up in a swatch.
TEST_F(PaletteEditorTest, SelectingMarksOneSwatchAndLoadsItsColour) {
  TForm2 f(Palette);
  QTest::mouseClick(f.ColourLabels[12], Qt::LeftButton);
  EXPECT_EQ(f.SelectedEntry, 12);
  EXPECT_EQ(SpinColour(f), Palette[12]);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(f.ColourLabels[i]->font().bold(), i == 12) << i;
    EXPECT_EQ(f.ColourLabels[i]->font().pointSize(), i == 12 ? 12 : 10) << i;
  }
  // Loading the spin edits for the selection left every swatch as it was.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(f.SwatchColour(i), Palette[i]) << i;
}

// A focused widget without a name of its own is reported under its parent's name, so an inner part
// of a control counts as that control.
QString FocusName() {
  QWidget* w = QApplication::focusWidget();
  if (!w) return QStringLiteral("(none)");
  return w->objectName().isEmpty() && w->parentWidget() ? w->parentWidget()->objectName() : w->objectName();
}

// Without a mouse: Tab visits the sixteen swatches and then the controls; Space, Enter
// and the arrows pick swatches; the spin edits and Save work from the keyboard.
TEST_F(PaletteEditorTest, KeyboardAloneReachesEverySwatchAndSaves) {
  QStringList visited;
  std::vector<int> picked;
  WhenModal<TForm2>([&](TForm2* f) {
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    f->ColourLabels[0]->setFocus(Qt::TabFocusReason);
    // Sixteen swatches, seven controls and the return to Colour0 make 24 stops. The name is
    // recorded before Tab is pressed, so the first stop is the starting swatch.
    for (int step = 0; step < 24; ++step) {
      visited << FocusName();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    f->ColourLabels[3]->setFocus(Qt::TabFocusReason);
    // Each pair is a key and the swatch focused after it. Arrows move only the focus, by one entry
    // vertically and by eight sideways; Space and Return select. The selection therefore trails
    // behind: 0, 0, 5, 5, 13, 13.
    const std::pair<int, int> keys[] = {{Qt::Key_Down, 4},   {Qt::Key_Down, 5},   {Qt::Key_Space, 5},
                                        {Qt::Key_Right, 13}, {Qt::Key_Return, 13}, {Qt::Key_Left, 5}};
    for (const auto& [key, focusAfter] : keys) {
      QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
      EXPECT_EQ(FocusName(), QStringLiteral("Colour%1").arg(focusAfter));
      picked.push_back(f->SelectedEntry);
    }
    EXPECT_TRUE(f->ColourLabels[5]->frameShape() == QFrame::Box) << "the focused swatch is framed";
    EXPECT_TRUE(f->ColourLabels[13]->frameShape() == QFrame::NoFrame);
    // Focus was last on swatch 5 but 13 is still selected, so the step goes to entry 13, whose red
    // rises from 23 to 24.
    f->SpinEdit1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);  // red of entry 13 plus one
    f->Button3->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  });
  const PaletteTable before = Palette;
  ASSERT_TRUE(MenuItem8Click(nullptr, frameSetter));
  QStringList expected;
  for (int i = 0; i < 16; ++i) expected << QStringLiteral("Colour%1").arg(i);
  expected << "SpinEdit1" << "SpinEdit2" << "SpinEdit3" << "Button1" << "Button2" << "Button4" << "Button3"
           << "Colour0";
  EXPECT_EQ(visited, expected);
  EXPECT_EQ(picked, (std::vector<int>{0, 0, 5, 5, 13, 13}));
  PaletteTable edited = before;
  edited[13] = MakeColour(RedOf(before[13]) + 1, GreenOf(before[13]), BlueOf(before[13]));
  EXPECT_EQ(Palette, edited);

  // Escape cancels.
  WhenModal<TForm2>([](TForm2* f) {
    f->activateWindow();
    // If the window never becomes active, accept() ends the modal loop instead, so the test does
    // not wait forever.
    if (QTest::qWaitForWindowActive(f)) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else f->accept();
  });
  EXPECT_FALSE(MenuItem8Click(nullptr, frameSetter));
}

TEST_F(PaletteEditorTest, ResetOneRestoresBuiltInColour) {
  Palette[4] = 0x123456;
  WhenModal<TForm2>([](TForm2* f) {
    QTest::mouseClick(f->ColourLabels[4], Qt::LeftButton);
    f->Button1Click(false);
    EXPECT_EQ(f->SwatchColour(4), DefaultPalette[4]);
    EXPECT_EQ(SpinColour(*f), DefaultPalette[4]);
    EXPECT_EQ(f->SwatchColour(5), UserPalette()[5]);
    QTest::mouseClick(f->Button3, Qt::LeftButton);
  });
  ASSERT_TRUE(MenuItem8Click(nullptr, frameSetter));
  EXPECT_EQ(Palette[4], DefaultPalette[4]);
  EXPECT_EQ(Palette[5], UserPalette()[5]);
}

// QSpinBox emits valueChanged only when its number really changes. A reset that relied on that
// signal would skip an entry whose default the boxes already held, and this is the state set up
// here for entry 6.
TEST_F(PaletteEditorTest, ResetAllEndsOnSelectedSwatchWithItsDefault) {
  TForm2 f(Palette);
  QTest::mouseClick(f.ColourLabels[5], Qt::LeftButton);
  // Swatch 5 holding exactly the next entry's default must not stop entry 6 from resetting.
  f.SpinEdit1->setValue(RedOf(DefaultPalette[6]));
  f.SpinEdit2->setValue(GreenOf(DefaultPalette[6]));
  f.SpinEdit3->setValue(BlueOf(DefaultPalette[6]));
  f.Button2Click(false);
  EXPECT_EQ(f.SelectedEntry, 5);
  EXPECT_EQ(SpinColour(f), DefaultPalette[5]);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(f.SwatchColour(i), DefaultPalette[i]) << i;
    EXPECT_EQ(BackgroundOf(f.ColourLabels[i]), DefaultPalette[i]) << i;
    EXPECT_EQ(f.ColourLabels[i]->font().bold(), i == 5) << i;
  }
}

// No fixed colour can be expected here, so the test checks that the selection stays put and that
// boxes and swatch agree after both calls.
TEST_F(PaletteEditorTest, ResetWithCtrlLoadsRandomValuesIntoSelection) {
  TForm2 f(Palette);
  QTest::mouseClick(f.ColourLabels[9], Qt::LeftButton);
  f.Button2Click(true);
  EXPECT_EQ(f.SelectedEntry, 9);
  EXPECT_EQ(SpinColour(f), f.SwatchColour(9));
  f.Button1Click(true);
  EXPECT_EQ(SpinColour(f), f.SwatchColour(9));
}

}  // namespace
}  // namespace quillet
