/*
 * Builds and runs a modal editor for a sixteen-entry colour table. Clicks and keys on the swatches
 * arrive through an event filter, which picks an entry and loads its colour into the three spin
 * edits. Spin edit changes and both resets end in SpinEditChange, which writes the colour to the
 * private Swatches array and repaints that one label. SelectedEntry says which swatch receives the
 * write, and -1 turns writing off. Swatches reaches EditorPalette only on Save, and MenuItem8Click
 * then copies it to the global Palette.
 */
#include "PaletteEditor.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QSpinBox>
#include <iterator>
#include <memory>

#include "DisplayState.h"

namespace quillet {

namespace {

// Indexed by palette entry: 0 to 7 fill the dimmed column from the top, 8 to 15 the normal one.
constexpr const char* SwatchCaptions[16] = {"BLACK", "Red",  "Green", "Yellow", "Blue", "Magenta",
                                            "Cyan",  "WHITE", "Gray", "Red",    "Green", "Yellow",
                                            "Blue",  "Magenta", "Cyan", "WHITE"};

// Layout, in pixels.
constexpr int SwatchW = 110, SwatchH = 30, RowPitch = 36, TopRow = 30;
constexpr int DimmedX = 36, NormalX = 156, SideX = 286;

// The clicked signal carries no modifiers, so they are read here. One call asks the system for the
// state now, the other gives the state known from the last events; Ctrl in either one counts.
bool CtrlHeldNow() {
  return (QGuiApplication::queryKeyboardModifiers() | QGuiApplication::keyboardModifiers()) &
         Qt::ControlModifier;
}

QColor ToQColor(Colour c) { return QColor::fromRgb(ToQRgb(c)); }

QLabel* MakeLabel(QWidget* parent, const QString& text, QRect geometry) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(geometry);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

// The weights add up to 10000, so luma stays within 0 to 255. Pure green gives 7152 * 255 / 10000
// = 182 and gets black text; pure red gives 54 and gets white.
Colour CaptionColour(Colour swatch) {
  const int luma = (2126 * RedOf(swatch) + 7152 * GreenOf(swatch) + 722 * BlueOf(swatch)) / 10000;
  return luma > 127 ? 0x000000 : 0xFFFFFF;
}

TForm2::TForm2(const PaletteTable& editorPalette, QWidget* parent)
    : QDialog(parent), EditorPalette(editorPalette), EditorDefaults(DefaultPalette) {
  setObjectName(QStringLiteral("TForm2"));
  setWindowTitle(QStringLiteral("Palette Editor"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  MakeLabel(this, QStringLiteral("dimmed"), {DimmedX, 8, SwatchW, 18});
  MakeLabel(this, QStringLiteral("normal"), {NormalX, 8, SwatchW, 18});
  for (int row = 0; row < 8; ++row) {
    const int y = TopRow + row * RowPitch;
    MakeLabel(this, QString::number(row), {6, y, 24, SwatchH});
    for (int column = 0; column < 2; ++column) {
      // Row 3 in column 1 is entry 11, the normal yellow.
      const int entry = row + 8 * column;
      QLabel* swatch = MakeLabel(this, QString::fromUtf8(SwatchCaptions[entry]),
                                 {column == 0 ? DimmedX : NormalX, y, SwatchW, SwatchH});
      swatch->setObjectName(QStringLiteral("Colour%1").arg(entry));
      // Without this the label would not paint the Window colour that PaintSwatch sets.
      swatch->setAutoFillBackground(true);
      // Keyboard users reach every swatch with Tab and pick it with Space or Enter.
      swatch->setFocusPolicy(Qt::StrongFocus);
      // Shows only once eventFilter gives the label a box frame on focus.
      swatch->setLineWidth(2);
      // A QLabel has no clicked signal, so its mouse and key events are caught in eventFilter.
      swatch->installEventFilter(this);
      ColourLabels[entry] = swatch;
    }
  }

  const char* channels[3] = {"Red:", "Green:", "Blue:"};
  QSpinBox** spins[3] = {&SpinEdit1, &SpinEdit2, &SpinEdit3};
  for (int i = 0; i < 3; ++i) {
    const int y = TopRow + i * RowPitch;
    auto* label = new QLabel(QString::fromUtf8(channels[i]), this);
    label->setGeometry(SideX, y, 54, SwatchH);
    auto* spin = new QSpinBox(this);
    spin->setObjectName(QStringLiteral("SpinEdit%1").arg(i + 1));
    spin->setRange(0, 255);
    spin->setGeometry(SideX + 56, y, 74, SwatchH);
    *spins[i] = spin;
  }

  auto button = [this](const char* name, const char* caption, int y) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QString::fromUtf8(name));
    b->setGeometry(SideX, y, 130, SwatchH);
    // Push buttons in a QDialog are auto-default otherwise, and Enter in a spin edit could then
    // press one of them.
    b->setAutoDefault(false);
    return b;
  };
  Button1 = button("Button1", "Reset ONE", TopRow + 4 * RowPitch);
  Button2 = button("Button2", "Reset ALL", TopRow + 5 * RowPitch);
  Button4 = button("Button4", "Cancel", TopRow + 6 * RowPitch);
  Button3 = button("Button3", "Save", TopRow + 7 * RowPitch);

  // Tab goes down the dimmed column, then the normal one, then the controls beside.
  QWidget* order[] = {ColourLabels[0], ColourLabels[1], ColourLabels[2], ColourLabels[3], ColourLabels[4],
                      ColourLabels[5], ColourLabels[6], ColourLabels[7], ColourLabels[8], ColourLabels[9],
                      ColourLabels[10], ColourLabels[11], ColourLabels[12], ColourLabels[13], ColourLabels[14],
                      ColourLabels[15], SpinEdit1, SpinEdit2, SpinEdit3, Button1, Button2, Button4, Button3};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  setFixedSize(SideX + 130 + 12, TopRow + 8 * RowPitch + 4);
  if (const QScreen* s = (parent ? parent->screen() : QGuiApplication::primaryScreen()))
    move(s->availableGeometry().center() - rect().center());

  // Must come after the labels and spin edits exist, since it paints and loads them.
  FormCreate();

  for (QSpinBox* spin : {SpinEdit1, SpinEdit2, SpinEdit3})
    connect(spin, &QSpinBox::valueChanged, this, [this] { SpinEditChange(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(CtrlHeldNow()); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(CtrlHeldNow()); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
}

void TForm2::FormCreate() {
  for (int i = 0; i < 16; ++i) {
    Swatches[i] = EditorPalette[i];
    PaintSwatch(i);
  }
  SelectedEntry = -1;
  LoadSpinEdits(Swatches[0]);
  MarkSelected(0);
  SelectedEntry = 0;
}

void TForm2::PaintSwatch(int entry) {
  QLabel* swatch = ColourLabels[entry];
  QPalette pal = swatch->palette();
  pal.setColor(QPalette::Window, ToQColor(Swatches[entry]));
  pal.setColor(QPalette::WindowText, ToQColor(CaptionColour(Swatches[entry])));
  swatch->setPalette(pal);
}

// Changes fonts only; the callers set SelectedEntry. Going over all sixteen labels also returns
// the previously marked one to normal.
void TForm2::MarkSelected(int entry) {
  for (int i = 0; i < 16; ++i) {
    QFont f = ColourLabels[i]->font();
    f.setBold(i == entry);
    f.setPointSize(i == entry ? 12 : 10);
    ColourLabels[i]->setFont(f);
  }
}

void TForm2::LoadSpinEdits(int r, int g, int b) {
  // One change for all three channels, so the swatch never shows a half-loaded colour.
  for (QSpinBox* spin : {SpinEdit1, SpinEdit2, SpinEdit3}) spin->blockSignals(true);
  SpinEdit1->setValue(r);
  SpinEdit2->setValue(g);
  SpinEdit3->setValue(b);
  for (QSpinBox* spin : {SpinEdit1, SpinEdit2, SpinEdit3}) spin->blockSignals(false);
  // With signals blocked, setValue does not reach SpinEditChange, so this direct call is what
  // applies the colour. It has no effect while SelectedEntry is -1.
  SpinEditChange();
}

void TForm2::PALnClick(int entry) {
  if (entry < 0 || entry > 15) return;
  MarkSelected(entry);
  // Loading ends in SpinEditChange, which writes to the selected entry. Going from entry 3 to
  // entry 5 with 3 still selected would overwrite swatch 3 with the colour of 5.
  SelectedEntry = -1;
  LoadSpinEdits(Swatches[entry]);
  SelectedEntry = entry;
}

void TForm2::SpinEditChange() {
  if (SelectedEntry < 0 || SelectedEntry > 15) return;
  Swatches[SelectedEntry] = MakeColour(SpinEdit1->value(), SpinEdit2->value(), SpinEdit3->value());
  PaintSwatch(SelectedEntry);
}

// SelectedEntry must be 0 to 15 here, as it indexes EditorDefaults; both callers check it first.
// The bound of 256 is exclusive, so random channels are 0 to 255.
void TForm2::LoadDefaultOrRandom(bool random) {
  if (random) {
    auto* rng = QRandomGenerator::global();
    LoadSpinEdits(rng->bounded(256), rng->bounded(256), rng->bounded(256));
  } else {
    LoadSpinEdits(EditorDefaults[SelectedEntry]);
  }
}

void TForm2::Button1Click(bool ctrlHeld) {
  if (SelectedEntry < 0 || SelectedEntry > 15) return;
  LoadDefaultOrRandom(ctrlHeld);
}

void TForm2::Button2Click(bool ctrlHeld) {
  const int selected = SelectedEntry;
  if (selected < 0 || selected > 15) return;
  // S+1, S+2, ... wrapping at 16, ending with S itself, so the spin edits end on S.
  for (int step = 1; step <= 16; ++step) {
    // The load writes to whichever entry is selected, so the selection itself walks round. From 5
    // it goes 6 to 15, then 0 to 5, touching each entry once. MarkSelected is not called, so the
    // bold caption stays put.
    SelectedEntry = (selected + step) % 16;
    LoadDefaultOrRandom(ctrlHeld);
  }
  SelectedEntry = selected;
}

void TForm2::Button3Click() {
  // Copied before accept() so that the result is ready when exec() returns to the caller.
  EditorPalette = Swatches;
  accept();
}

void TForm2::Button4Click() { reject(); }

int TForm2::SwatchIndex(const QObject* watched) const {
  for (int i = 0; i < 16; ++i)
    if (watched == ColourLabels[i]) return i;
  return -1;
}

// Returning true consumes the event. Focus events change the frame but still go on to the base
// class, as do other mouse buttons and keys that SwatchKey declines.
bool TForm2::eventFilter(QObject* watched, QEvent* event) {
  const int entry = SwatchIndex(watched);
  if (entry < 0) return QDialog::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
      ColourLabels[entry]->setFocus(Qt::MouseFocusReason);
      PALnClick(entry);
      return true;
    case QEvent::KeyPress:
      if (SwatchKey(entry, *static_cast<QKeyEvent*>(event))) return true;
      break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      // The swatch with the keyboard focus is framed.
      ColourLabels[entry]->setFrameShape(event->type() == QEvent::FocusIn ? QFrame::Box : QFrame::NoFrame);
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

// Arrows move only the keyboard focus; the selected entry stays until a swatch is picked. From
// entry 11, Left goes to 3, Up to 10, and Right stays at 11. An arrow at an edge is still
// consumed, while keys such as Tab and Escape return false and keep their usual dialog meaning.
bool TForm2::SwatchKey(int entry, const QKeyEvent& key) {
  // Space or Enter picks the swatch; the arrows move across the two columns.
  int to = -1;
  switch (key.key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      PALnClick(entry);
      return true;
    case Qt::Key_Up: to = entry % 8 == 0 ? entry : entry - 1; break;
    case Qt::Key_Down: to = entry % 8 == 7 ? entry : entry + 1; break;
    case Qt::Key_Left: to = entry % 8; break;
    case Qt::Key_Right: to = entry % 8 + 8; break;
    default: return false;
  }
  ColourLabels[to]->setFocus(Qt::TabFocusReason);
  return true;
}

bool MenuItem8Click(QWidget* parent, const std::function<void(Colour)>& setFrameColour) {
  // The editor always shows the user's own black and white.
  PaletteTable editorPalette = Palette;
  if (SwapBlackWhite) ComplementBlackWhite(editorPalette);
  auto form = std::make_unique<TForm2>(editorPalette, parent);
  DialogOpen = true;
  const bool saved = form->exec() == QDialog::Accepted;
  // Cleared after either outcome, before the result is handled.
  DialogOpen = false;
  if (saved) {
    // The form outlives exec(), so its EditorPalette can still be read here.
    PaletteTable result = form->EditorPalette;
    // Palette holds the swapped form while the swap is active, so the edited colours are converted
    // back before they are stored.
    if (SwapBlackWhite) ComplementBlackWhite(result);
    Palette = result;
    if (setFrameColour) setFrameColour(Palette[0]);
  }
  return saved;
}

}  // namespace quillet
