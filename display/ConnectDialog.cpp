/*
 * Lets the user choose a serial port, baud rate and frame, and leaves the choice in DialogPort,
 * DialogBaud and DialogFrame, which also supply the presets. RunConnectDialog makes a new form for
 * each call; the constructor builds the widgets first and then has FormCreate fill them. An event
 * filter turns Enter and Escape into clicks on the buttons and blocks typing in the boxes, except
 * for a port path while "edit" is ticked. OK stores the port and rate and, with Ctrl held, waits
 * for the device to be unplugged and plugged in again before the dialog closes. A frame picked
 * from the menu goes into DialogFrame at once, so Cancel does not take it back.
 */
#include "ConnectDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <charconv>
#include <filesystem>
#include <memory>

#include "Clock.h"
#include "ConnectAction.h"
#include "DisplayState.h"
#include "PortDiscovery.h"
#include "PortIdentity.h"
#include "SerialState.h"

namespace quillet {

namespace {

// Counted from 1, the data bits stand at position 1, the parity at 3 and the stop bits at 5; the
// frame menu's edits use these positions.
constexpr const char* DefaultFrame = "8-N-1";
constexpr int DefaultRate = 38400;
// The largest value that fits the four digits of ReplugCountdown.
constexpr int ReplugWaitMs = 9999;

// Blanks and control characters go from both ends.
std::string TrimControls(const std::string& s) {
  // Every byte up to the blank counts as removable. The casts matter where char is signed: bytes
  // of UTF-8 text from 128 up would be negative there and be cut off as well. Text of nothing but
  // blanks comes out empty.
  std::size_t first = 0, last = s.size();
  while (first < last && static_cast<unsigned char>(s[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(s[last - 1]) <= ' ') --last;
  return s.substr(first, last - first);
}

// The whole text has to be one decimal number: " +9600 " gives 9600, while "9600x", an empty text
// or a number too large for int gives DefaultRate. The plus sign is taken off by hand because
// from_chars does not accept one.
int ParseRate(const std::string& text) {
  std::string digits = TrimControls(text);
  if (!digits.empty() && digits[0] == '+') digits.erase(0, 1);
  int value = 0;
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  if (digits.empty() || ec != std::errc() || ptr != end) return DefaultRate;
  return value;
}

// The first call asks the window system for the keys held at this moment, the second gives the
// state from the events Qt has handled; either is enough.
bool CtrlHeldNow() {
  return (QGuiApplication::queryKeyboardModifiers() | QGuiApplication::keyboardModifiers()) &
         Qt::ControlModifier;
}

// An error while looking counts as not there, and nothing is thrown.
bool PathExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);  // follows symbolic links
}

void SetTextColour(QLabel* label, QColor colour) {
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, colour);
  label->setPalette(pal);
}

QString ToQ(const std::string& s) { return QString::fromStdString(s); }

// Edits of the frame menu: which character of DialogFrame becomes what; position 0 resets.
const char* const FrameEditProperty = "frameEdit";
// FrameEdit(3, 'E') is 3 * 256 + 69 = 837; MenuItemClick takes the two parts out again by dividing
// by 256.
int FrameEdit(int position, char c) { return position * 256 + static_cast<unsigned char>(c); }

}  // namespace

// The list is built on the first call and stays until the program ends, so the reference remains
// valid.
const std::vector<std::string>& DialogRates() {
  static const std::vector<std::string> rates = {
      "50",     "75",     "110",    "134",     "150",     "200",     "300",     "600",
      "1200",   "1800",   "2400",   "4800",    "9600",    "19200",   "38400",   "57600",
      "115200", "230400", "460800", "500000",  "576000",  "921600",  "1000000", "1152000",
      "1500000", "2000000", "2500000", "3000000", "3500000", "4000000"};
  return rates;
}

// Adding 50000 keeps the leading zeros of the last four digits: with 1234 ms left the sum is 51234
// and the text "1234ms", with 50 ms left it is 50050 and "0050ms".
std::string ReplugCountdown(Stamp deadline, Stamp now) {
  const std::string n = std::to_string(deadline + 50000 - now);
  return n.substr(n.size() >= 4 ? n.size() - 4 : 0) + "ms";
}

// The hook runs before the list opens, so the user sees the entries it has just refilled.
void DropDownComboBox::showPopup() {
  if (OnDropDown) OnDropDown();
  QComboBox::showPopup();
}

TForm3::TForm3(QWidget* parent, PortLister lister, PortDescriber describer)
    : QDialog(parent), Lister(std::move(lister)), Describer(std::move(describer)) {
  // Without a lister from the caller the system's ports are listed. The default describer belongs
  // to that case only: a caller's lister without a describer shows bare paths.
  if (!Lister) {
    Lister = [] {
      std::vector<std::string> ports = ListSerialPorts();
      // The stable names of the same ports, which survive a renumbering.
      const std::vector<std::string> byId = ByIdNames();
      // The placeholder goes when there are stable names to show. Left in front, it would be the
      // entry that FillPortList selects, and OK would then act as Cancel.
      if (!byId.empty() && ports.size() == 1 && ports[0] == NoPortsFound) ports.clear();
      ports.insert(ports.end(), byId.begin(), byId.end());
      return ports;
    };
    if (!Describer) Describer = [](const std::string& path) { return PortDescription(path); };
  }
  setObjectName(QStringLiteral("TForm3"));
  setWindowTitle(QStringLiteral("Connect . . ."));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(0, 0, 348, 116);

  auto label = [this](const char* name, const char* text, QRect geometry) {
    auto* l = new QLabel(QString::fromUtf8(text), Panel1);
    l->setObjectName(QString::fromUtf8(name));
    l->setGeometry(geometry);
    return l;
  };
  Label1 = label("Label1", "&Serial port:", {21, 10, 163, 20});
  Label2 = label("Label2", "&Baud rate:", {224, 10, 89, 20});

  ComboBox1 = new DropDownComboBox(Panel1);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setGeometry(13, 34, 192, 28);
  ComboBox2 = new QComboBox(Panel1);
  ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
  ComboBox2->setGeometry(216, 34, 120, 28);
  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  for (QComboBox* box : {static_cast<QComboBox*>(ComboBox1), ComboBox2}) {
    // Editable so that a path can be typed with "edit"; the key filter guards the rest.
    box->setEditable(true);
    // Text typed into the box does not become an entry, so the list holds only what FillPortList
    // put there.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(30);
    // Both the box and the line edit inside it are covered; eventFilter maps either one back to
    // its box.
    for (QWidget* w : {static_cast<QWidget*>(box), static_cast<QWidget*>(box->lineEdit())}) {
      w->installEventFilter(this);
      // PopupMenu2 is empty, so no edit menu opens.
      w->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(w, &QWidget::customContextMenuRequested, this, [this, w](QPoint pos) {
        if (!PopupMenu2->actions().isEmpty()) PopupMenu2->popup(w->mapToGlobal(pos));
      });
    }
  }
  ComboBox2->setEditText(QStringLiteral("38400"));

  CheckBox1 = new QCheckBox(QStringLiteral("&edit"), Panel1);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setGeometry(13, 74, 64, 30);

  Label3 = label("Label3", DefaultFrame, {88, 74, 64, 30});
  Label3->setAlignment(Qt::AlignCenter);
  Label3->setContextMenuPolicy(Qt::CustomContextMenu);
  BuildFrameMenu();
  connect(Label3, &QWidget::customContextMenuRequested, this,
          [this](QPoint pos) { PopupMenu1->popup(Label3->mapToGlobal(pos)); });

  auto button = [this](const char* name, const char* text, QRect geometry) {
    auto* b = new QPushButton(QString::fromUtf8(text), Panel1);
    b->setObjectName(QString::fromUtf8(name));
    b->setGeometry(geometry);
    b->setAutoDefault(false);  // Enter is OK everywhere (the key filter's business)
    return b;
  };
  Button1 = button("Button1", "&Cancel", {160, 74, 85, 30});
  Button2 = button("Button2", "&OK", {251, 74, 85, 30});
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(CtrlHeldNow()); });

  setFixedSize(348, 116);
  if (const QScreen* s = (parent ? parent->screen() : QGuiApplication::primaryScreen()))
    move(s->availableGeometry().center() - rect().center());

  SetUpKeyboard();
  // Has to follow the building of all widgets, because it fills both boxes and writes the frame
  // into Label3.
  FormCreate();
  ComboBox1->OnDropDown = [this] { ComboBox1DropDown(); };
}

void TForm3::SetUpKeyboard() {
  // The buddy makes the label's underlined letter work: Alt+S goes to the port, Alt+B to the rate.
  Label1->setBuddy(ComboBox1);
  Label2->setBuddy(ComboBox2);
  // The frame is chosen from the keyboard too: Tab (or Alt+F) to it, then Space, Down
  // or the menu key opens its menu.
  Label3->setFocusPolicy(Qt::StrongFocus);
  Label3->setToolTip(QStringLiteral("frame: Alt+F, then Space or Down for its menu"));
  Label3->installEventFilter(this);
  CheckBox1->installEventFilter(this);
  Button1->installEventFilter(this);
  Button2->installEventFilter(this);
  // Label3 shows the frame itself and has no letter marked with &, so its key needs a shortcut
  // object.
  auto* frameKey = new QShortcut(QKeySequence(QStringLiteral("Alt+F")), this);
  connect(frameKey, &QShortcut::activated, this, [this] {
    Label3->setFocus(Qt::ShortcutFocusReason);
    PopUpFrameMenu();
  });
  setTabOrder(ComboBox1, ComboBox2);
  setTabOrder(ComboBox2, CheckBox1);
  setTabOrder(CheckBox1, Label3);
  setTabOrder(Label3, Button1);
  setTabOrder(Button1, Button2);
}

// Opens the menu just below the label and returns at once; the choice arrives later in
// MenuItemClick.
void TForm3::PopUpFrameMenu() { PopupMenu1->popup(Label3->mapToGlobal(QPoint(0, Label3->height()))); }

void TForm3::BuildFrameMenu() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  auto submenu = [this](const char* name, const char* caption) {
    QMenu* m = PopupMenu1->addMenu(QString::fromUtf8(caption));
    m->setObjectName(QString::fromUtf8(name));
    m->menuAction()->setObjectName(QString::fromUtf8(name));
    return m;
  };
  // Each item carries its edit as a property, which lets one handler serve them all.
  auto item = [this](QMenu* menu, const char* name, const char* caption, int edit) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromUtf8(name));
    a->setProperty(FrameEditProperty, edit);
    connect(a, &QAction::triggered, this, [this, a] { MenuItemClick(a); });
    return a;
  };
  QMenu* dataBits = submenu("DataBits", "Data Bits");
  // Only 7 and 8 data bits are offered; 5 and 6 still work from the settings file.
  item(dataBits, "DataBits5", "5", FrameEdit(1, '5'))->setVisible(false);
  item(dataBits, "DataBits6", "6", FrameEdit(1, '6'))->setVisible(false);
  item(dataBits, "DataBits7", "7", FrameEdit(1, '7'));
  item(dataBits, "DataBits8", "8", FrameEdit(1, '8'));
  QMenu* parity = submenu("Parity", "Parity");
  item(parity, "ParityNone", "none", FrameEdit(3, 'N'));
  item(parity, "ParityOdd", "odd", FrameEdit(3, 'O'));
  item(parity, "ParityEven", "even", FrameEdit(3, 'E'));
  QMenu* stopBits = submenu("StopBits", "Stop Bits");
  item(stopBits, "StopBits1", "1", FrameEdit(5, '1'));
  item(stopBits, "StopBits2", "2", FrameEdit(5, '2'));
  item(PopupMenu1, "Reset", "Reset", 0);
}

// An entry shows the path followed by its description, while its item data holds the bare path.
// Code that needs the path must take the data, as ChosenPort and SelectPort do.
void TForm3::FillPortList() {
  ComboBox1->clear();
  for (const std::string& port : Lister()) {
    const std::string about = Describer && port != NoPortsFound ? Describer(port) : std::string();
    ComboBox1->addItem(ToQ(port + about), ToQ(port));
  }
  ComboBox1->setCurrentIndex(0);
}

// Turns the text in the box back into a path. A listed entry gives its item data, an entry edited
// behind its path still gives that path, and other text counts as typed, with NotPresentMark taken
// off its end.
std::string TForm3::ChosenPort() const {
  const QString text = ComboBox1->currentText();
  const int i = ComboBox1->findText(text, Qt::MatchExactly);
  if (i >= 0) return ComboBox1->itemData(i).toString().toStdString();
  // A listed entry edited behind its path ("/dev/ttyACM0  Pic") still means that path.
  for (int k = 0; k < ComboBox1->count(); ++k) {
    const QString path = ComboBox1->itemData(k).toString();
    // The two blanks mark the end of the path. Without them "/dev/ttyACM10" would match an entry
    // for /dev/ttyACM1. Entries without a description are passed over.
    if (ComboBox1->itemText(k) != path && text.startsWith(path + QStringLiteral("  ")))
      return path.toStdString();
  }
  std::string typed = text.toStdString();
  const std::string mark = NotPresentMark;
  if (typed.size() > mark.size() && typed.compare(typed.size() - mark.size(), mark.size(), mark) == 0)
    typed.resize(typed.size() - mark.size());
  return typed;
}

void TForm3::SelectPort(const std::string& path) {
  int port = -1;
  // Searches from the end, so the last of several entries with the same path wins.
  for (int i = ComboBox1->count() - 1; i >= 0 && port < 0; --i)
    if (ComboBox1->itemData(i).toString() == ToQ(path)) port = i;
  if (port >= 0) ComboBox1->setCurrentIndex(port);
  // A preset port that is not listed (unplugged, a pty, a typed link) stays the
  // choice, marked, so that a reflexive Enter does not connect to another device.
  else if (!path.empty()) ComboBox1->setEditText(ToQ(path + NotPresentMark));
}

void TForm3::FormCreate() {
  FillPortList();
  for (const std::string& rate : DialogRates()) ComboBox2->addItem(ToQ(rate));

  SelectPort(DialogPort);
  // With no remembered port the frame starts from the default as well.
  if (DialogPort.empty()) DialogFrame = DefaultFrame;

  int rate = ComboBox2->findText(QString::number(DialogBaud), Qt::MatchExactly);
  // A rate that is not in the list, say 12345, comes up as 38400.
  if (rate < 0) rate = ComboBox2->findText(QStringLiteral("38400"), Qt::MatchExactly);
  ComboBox2->setCurrentIndex(rate);
  ShowFrame();
}

void TForm3::ShowFrame() { Label3->setText(ToQ(DialogFrame)); }

void TForm3::ComboBox1DropDown() {
  // Has to be read before the refill, which clears the box and its text.
  const std::string remembered = ChosenPort();
  FillPortList();
  for (int i = 0; i < ComboBox1->count(); ++i)
    if (ComboBox1->itemData(i).toString() == ToQ(remembered)) ComboBox1->setCurrentIndex(i);
}

// key works in both directions: setting it to 0 tells eventFilter to swallow the event. Enter and
// Escape are handled first so that they keep working while a path is being typed.
void TForm3::ComboBoxANYKeyDown(QObject* sender, int& key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Button2->click();  // does nothing while OK is disabled during the re-plug wait
      key = 0;
      return;
    case Qt::Key_Escape:
      Button1->click();
      key = 0;
      return;
    default:
      break;
  }
  if (sender == ComboBox1 && CheckBox1->isChecked()) return;  // free typing of a path
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return;
    default:
      key = 0;  // rates come from the list, ports too unless "edit" is ticked
  }
}

void TForm3::MenuItemClick(QObject* sender) {
  const QVariant edit = sender ? sender->property(FrameEditProperty) : QVariant();
  if (!edit.isValid()) return;  // not one of the frame menu's items
  const int position = edit.toInt() / 256;
  if (position == 0) {
    DialogFrame = DefaultFrame;
  } else {
    // A short frame from a hand-edited settings file is completed before the edit.
    while (DialogFrame.size() < 5) DialogFrame += DefaultFrame[DialogFrame.size()];
    // Position 3 is index 2: the edit 837 turns "8-N-1" into "8-E-1". The frame has been filled up
    // to five characters by now, so positions 1, 3 and 5 all exist.
    DialogFrame[position - 1] = static_cast<char>(edit.toInt() % 256);
  }
  ShowFrame();
}

void TForm3::Button1Click() { done(QDialog::Rejected); }

void TForm3::Button2Click(bool ctrlHeld) {
  const std::string port = ComboBox1->currentText().toStdString();
  // The placeholder is not a port, so OK closes the dialog as Cancel does and leaves DialogPort
  // and DialogBaud as they were.
  if (port == NoPortsFound) {
    done(QDialog::Rejected);
    return;
  }
  DialogPort = TrimControls(ChosenPort());
  DialogBaud = ParseRate(ComboBox2->currentText().toStdString());
  // Comes after DialogPort has been stored, because the wait watches that path.
  if (ctrlHeld) WaitForReplug();
  // A stop request during the wait has already cancelled the dialog: no connection then.
  done(AppStopRequested.load() ? QDialog::Rejected : QDialog::Accepted);
}

void TForm3::WaitForReplug() {
  // The wait runs the event loop, so a click could otherwise start a second wait or close the form
  // during this one. The buttons stay disabled, since Button2Click closes the dialog right
  // afterwards.
  Button1->setEnabled(false);
  Button2->setEnabled(false);
  // One deadline covers both halves: if the device goes away after 4 s, about 6 s remain for its
  // return. When the time is up the wait simply ends and Button2Click goes on.
  const Stamp deadline = NowMs() + ReplugWaitMs;
  // Wakes the event loop so that the countdown moves on without spinning.
  QTimer pulse;
  pulse.start(10);
  auto waitWhile = [&](bool present) {
    while (PathExists(DialogPort) == present && NowMs() <= deadline && !AppStopRequested.load()) {
      Label3->setText(ToQ(ReplugCountdown(deadline, NowMs())));
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
  };
  SetTextColour(Label3, QColor(128, 0, 0));
  waitWhile(true);  // until the device goes away
  SetTextColour(Label3, QColor(0, 128, 0));
  waitWhile(false);  // until it is back
  SleepMs(100);
}

// Returning true swallows the key. The label, the check box and the buttons are dealt with first;
// keys for the two boxes go on to ComboBoxANYKeyDown. Enter on a focused Cancel button cancels,
// elsewhere it means OK.
bool TForm3::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == Label3 || watched == CheckBox1 ||
                                            watched == Button1 || watched == Button2)) {
    const auto* ke = static_cast<QKeyEvent*>(event);
    const int key = ke->key();
    if (watched == Label3 && (key == Qt::Key_Space || key == Qt::Key_Down || key == Qt::Key_Menu)) {
      PopUpFrameMenu();
      return true;
    }
    // Enter is OK and Escape Cancel from every control; Space presses a focused button.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      (watched == Button1 ? Button1 : Button2)->click();
      return true;
    }
    if (key == Qt::Key_Escape) {
      Button1->click();
      return true;
    }
  }
  // The drawn box shows that the label has the keyboard focus.
  if (event->type() == QEvent::FocusIn && watched == Label3) Label3->setFrameStyle(QFrame::Box | QFrame::Plain);
  if (event->type() == QEvent::FocusOut && watched == Label3) Label3->setFrameStyle(QFrame::NoFrame);
  if (event->type() == QEvent::KeyPress) {
    // The line edit stands for its box here, because ComboBoxANYKeyDown compares the sender with
    // ComboBox1.
    QObject* sender = nullptr;
    if (watched == ComboBox1 || watched == ComboBox1->lineEdit()) sender = ComboBox1;
    if (watched == ComboBox2 || watched == ComboBox2->lineEdit()) sender = ComboBox2;
    if (sender) {
      int key = static_cast<QKeyEvent*>(event)->key();
      ComboBoxANYKeyDown(sender, key);
      if (key == 0) return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The empty lister makes the constructor use its own port search.
bool RunConnectDialog(QWidget* parent) { return RunConnectDialog(parent, PortLister{}); }

bool RunConnectDialog(QWidget* parent, const PortLister& lister) {
  auto form = std::make_unique<TForm3>(parent, lister);
  // exec runs an event loop of its own, so other code can run and read this flag while the dialog
  // is up.
  DialogOpen = true;
  // Checks for a stop request once more, so that one arriving as the dialog closes still prevents
  // a connection.
  const bool ok = form->exec() == QDialog::Accepted && !AppStopRequested.load();
  DialogOpen = false;
  return ok;
}

}  // namespace quillet
