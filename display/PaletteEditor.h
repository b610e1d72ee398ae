// The palette editor "Palette Editor": sixteen swatches, three channel spin edits and
// the reset, save and cancel buttons.  Created for each opening by MenuItem8Click.
#pragma once
#include <QDialog>
#include <array>
#include <functional>

#include "Palette.h"

class QKeyEvent;
class QLabel;
class QPushButton;
class QSpinBox;

namespace quillet {

// Text colour of a swatch: black on light colours, white on dark ones (by luma).
Colour CaptionColour(Colour swatch);

class TForm2 : public QDialog {
 public:
  // editorPalette: the colours to edit, with black and white already un-swapped.
  explicit TForm2(const PaletteTable& editorPalette, QWidget* parent = nullptr);

  PaletteTable EditorPalette;   // working copy; holds the swatches' colours after Save
  PaletteTable EditorDefaults;  // the built-in colours that the reset buttons restore
  std::array<QLabel*, 16> ColourLabels{};
  int SelectedEntry = -1;  // -1 while the spin edits are being loaded

  QSpinBox *SpinEdit1, *SpinEdit2, *SpinEdit3;  // red, green, blue
  QPushButton *Button1, *Button2, *Button3, *Button4;  // Reset ONE, Reset ALL, Save, Cancel

  Colour SwatchColour(int entry) const { return Swatches[entry]; }

  // Handlers.  The buttons pass whether Ctrl was held at the click.
  void PALnClick(int entry);
  void SpinEditChange();
  void Button1Click(bool ctrlHeld);
  void Button2Click(bool ctrlHeld);
  void Button3Click();
  void Button4Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  int SwatchIndex(const QObject* watched) const;  // -1 for anything but a swatch
  bool SwatchKey(int entry, const QKeyEvent& key);
  void PaintSwatch(int entry);
  void MarkSelected(int entry);
  // Loads the three spin edits and applies them once to the selected swatch (also when
  // they already held those values).
  void LoadSpinEdits(int r, int g, int b);
  void LoadSpinEdits(Colour c) { LoadSpinEdits(RedOf(c), GreenOf(c), BlueOf(c)); }
  void LoadDefaultOrRandom(bool random);

  PaletteTable Swatches{};
};

// Opens the editor on Palette (un-swapping black and white while "swap B/W" is active)
// and, on Save, copies the result back into Palette and gives setFrameColour the new
// Palette[0].  DialogOpen is set while the editor is shown.  Returns true on Save.
bool MenuItem8Click(QWidget* parent, const std::function<void(Colour)>& setFrameColour);

}  // namespace quillet
