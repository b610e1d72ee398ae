#include "TForm1.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QThread>
#include <bitset>
#include <cstdio>
#include <cstdlib>

#include "AppGlue.h"
#include "AppKeyboard.h"
#include "Keyboard.h"
#include "PlotWindow.h"
#include "PopupMenu.h"
#include "RunStats.h"
#include "Clock.h"
#include "Rings.h"
#include "SerialState.h"

namespace quillet {

namespace {

// Sizes are in pixels, so they do not depend on the screen's dpi; the style hint steers Qt to a
// typewriter face if the family is missing.
QFont MonospacePixels(int px, bool bold = false) {
  QFont f(QStringLiteral("Monospace"));
  f.setStyleHint(QFont::TypeWriter);
  f.setPixelSize(px);
  f.setBold(bold);
  return f;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption, int left, int width,
                  const char* hint = nullptr) {
  auto* l = new StatusLabel(QString::fromLatin1(caption), parent);
  l->setObjectName(name);
  l->setFont(MonospacePixels(11));
  l->setAlignment(Qt::AlignCenter);
  l->move(left, 0);
  l->resize(width, 14);
  if (hint) l->setToolTip(QString::fromLatin1(hint));
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, Qt::black);
  l->setPalette(pal);
  return l;
}

}  // namespace

TForm1::TForm1() : Replies(std::make_unique<AppReplies>()), Term(Replies.get()) {
  AppStopRequested.store(false);  // a new window has not been asked to close
  setObjectName("Form1");
  setWindowTitle("Form1");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  setPalette(pal);
  setAutoFillBackground(true);
  BuildComponents();
  FormCreate();
}

TForm1::~TForm1() {
  if (!Destroyed) FormDestroy();
}

void TForm1::BuildComponents() {
  Label1 = MakeLabel(this, "Label1", "00 row=01 col=01 key=00", 0, 161);
  Label2 = MakeLabel(this, "Label2", "00000", 173, 35, " time since last Rx ");
  Label3 = MakeLabel(this, "Label3", "00000", 220, 35, " time since last Tx ");
  Label4 = MakeLabel(this, "Label4", "NN%", 268, 35, " Rx buffer usage ");
  Label5 = MakeLabel(this, "Label5", "online", 310, 65);
  Label6 = MakeLabel(this, "Label6", "logging", 382, 65);
  Label7 = MakeLabel(this, "Label7", "[000000]", 454, 65, " size of paste buffer ");
  Label8 = MakeLabel(this, "Label8", "dtr rts cts dsr", 532, 105);
  Label10 = MakeLabel(this, "Label10", "", 173, 205, " the port is waited for; Ctrl+Space or DISCONNECT stops ");
  SetLabelBackground(Label10, QColor(0xFF, 0xFF, 0x00));
  Label10->hide();
  Label11 = MakeLabel(this, "Label11", "history -0", 532, 105, " lines above the live screen; Shift+End returns ");
  Label11->hide();
  SetLabelBackground(Label4, QColor(0x80, 0x80, 0x80));
  Bevel1 = new QWidget(this);
  Bevel1->setObjectName("Bevel1");
  Bevel1->setAttribute(Qt::WA_TransparentForMouseEvents);

  Shape1 = new FrameShape(this, "Shape1");
  Panel1 = new TerminalPanel(this, "Panel1", &MouseRouting);
  QPalette grey = Panel1->palette();
  grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  Panel1->setPalette(grey);
  Panel1->setAutoFillBackground(true);

  Image1 = new LayerImage(Panel1, "Image1");
  Image1->setAttribute(Qt::WA_OpaquePaintEvent);
  Image1->SetOpaque(true);
  Image2 = new LayerImage(Panel1, "Image2");
  Image3 = new QLabel(Panel1);
  Image3->setObjectName("Image3");
  Image3->setAttribute(Qt::WA_TransparentForMouseEvents);
  Memo1 = new SelectCopyView(Panel1);
  Memo1->setObjectName("Memo1");
  Memo1->setToolTip(QStringLiteral(" Select the text you want to copy using the mouse, \n then press control-C to copy it to the clipboard. \n When finished, press ENTER to exit this view. "));
  Memo1->resize(94, 90);
  VTcursor = new CursorLabel(Panel1, "VTcursor", &MouseRouting);
  VTcursor->setText("_");
  // Painted by itself, not filled by Qt: a widget Qt does not take for opaque is moved
  // by repainting the two places, which a frame that moves it repaints anyway, instead
  // of by copying its pixels in the window's backing store first.
  VTcursor->setAutoFillBackground(false);

  Panel2 = new QWidget(Panel1);
  Panel2->setObjectName("Panel2");
  QPalette silver = Panel2->palette();
  silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  Panel2->setPalette(silver);
  Panel2->setAutoFillBackground(true);
  Label9 = new QLabel(Panel2);
  Label9->setObjectName("Label9");
  Label9->setText(QStringLiteral("BELL volume:\n--------------------"));
  Label9->setFont(MonospacePixels(11, true));
  Label9->setMargin(20);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(15);
  Timer1->setTimerType(Qt::PreciseTimer);
  Timer3 = new QTimer(this);
  Timer3->setObjectName("Timer3");
  Timer3->setInterval(300);
  Timer4 = new QTimer(this);
  Timer4->setObjectName("Timer4");
  Timer4->setInterval(300);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(Timer3, &QTimer::timeout, this, [this] { Timer3Timer(); });
  connect(Timer4, &QTimer::timeout, this, [this] { Timer4Timer(); });
  Timer5 = new QTimer(this);
  Timer5->setObjectName("Timer5");
  Timer5->setInterval(100);
  connect(Timer5, &QTimer::timeout, this, [this] { Timer5Timer(); });
  WatchReceivedBytes();
  StopSweep = new QTimer(this);
  StopSweep->setInterval(20);
  connect(StopSweep, &QTimer::timeout, this, [this] { StopSweepStep(); });
}

void TForm1::FormCreate() {
  // 1-2: title and settings path.
  setWindowTitle("Quillet64");
  ApplicationTitle = QStringLiteral("Quillet64");
  ScreenFont = MonospacePixels(16);
  // 3: settings (the palette falls back to the built-in one when they were not read whole).
  LoadStartupSettings(*this);
  // 4: measure the cell, keeping it within the limits of the font choice.
  SetScreenFont(ScreenFont);
  if (!StartupFontFits(*this)) {
    ScreenFont = MonospacePixels(16);
    SetScreenFont(ScreenFont);
  }
  // 5: the palette file beside the program overrides the palette.
  LoadPaletteFile(*this);

  // 7-8: status line.
  const int statusHeight = QFontMetrics(Label1->font()).height();
  Bevel1->setGeometry(0, 0, 644, statusHeight + 4);
  for (QLabel* l : {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label11}) {
    l->move(l->x() + 2, l->y() + 2);
    l->resize(l->width(), QFontMetrics(l->font()).height());
  }
  Label10->move(Label10->x() + 2, Label10->y() + 2);
  Label10->resize(Label10->width(), QFontMetrics(Label10->font()).height());
  // 14: colours of the lamps and the cursor.
  SetLabelBackground(Label5, QColor(0x00, 0xFF, 0x00));
  SetLabelBackground(Label6, QColor(0xFF, 0xFF, 0x00));
  SetLabelBackground(Label7, QColor(0x00, 0xFF, 0xFF));
  SetLabelBackground(Label11, QColor(0xFF, 0xFF, 0x00));
  SetCursorColour(*this, QColor(0xFF, 0x00, 0x00));
  Label9->setFont(MonospacePixels(16, true));
  Label9->adjustSize();
  Panel2->resize(Label9->size());
  Panel2->move(0, 0);

  Image3->setPixmap(NoKeyboardPixmap());
  Image3->resize(Image3->pixmap().size());
  Image3->hide();
  Memo1->setEnabled(false);
  Memo1->hide();
  // 16: stacking order, back to front.
  Image1->raise();
  Image2->raise();
  Image3->raise();
  VTcursor->raise();
  Panel2->raise();

  // 9-13, 18-19: frame, layers, fixed window size, centred on the work area.
  LayOutTerminalArea();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect work = screen->availableGeometry();
    move((work.width() - width()) / 2, (work.height() - height()) / 2);
  }

  // 20: both layers cleared, the cursor home.
  Term.Text.ClearArea(1, 1, 80, 24);
  Term.Graphics.SetInk(255, 0, 0, 1);
  Term.Graphics.ClearRect(0, 0, Term.Graphics.GraphicsWidth(), Term.Graphics.GraphicsHeight());
  Term.Graphics.HideGraphics();
  Term.Text.SetCursor(1, 1);
  RepaintLayers();

  // 21: invisible until the main tick fades the window in.
  Opacity = 0;
  SetOpacity(0);

  InstallGlue(*this);
  connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
          [this] { ApplicationPropertiesIdle(); });
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
    if (s == Qt::ApplicationActive) ApplicationPropertiesActivate();
    else ApplicationPropertiesDeactivate();
  });
  qApp->installEventFilter(this);

  // 22: the worker threads.
  StartWorkerThreads();
}

// Takes the font without its bold, italic and underline styles and derives the cell from it: the
// advance of '#' by the line height. Only the cursor is resized here; the layers and the window
// follow when LayOutTerminalArea is called.
void TForm1::SetScreenFont(const QFont& font) {
  ScreenFont = font;
  ScreenFont.setBold(false);
  ScreenFont.setItalic(false);
  ScreenFont.setUnderline(false);
  const QFontMetrics fm(ScreenFont);
  CellWidth = fm.horizontalAdvance(QLatin1Char('#'));
  CellHeight = fm.height();
  VTcursor->setFont(ScreenFont);
  VTcursor->resize(CellWidth, CellHeight);
}

void TForm1::LayOutTerminalArea() {
  const int w = CellWidth * 80, h = CellHeight * 24;
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  Shape1->setGeometry(0, Label1->height() + 4, w + 4, h + 4);
  Shape1->SetPenColour(QColor::fromRgb(ToQRgb(Palette[0])));
  Panel1->setGeometry(Shape1->x() + 2, Shape1->y() + 2, w, h);
  Term.SetCell(ScreenFont, CellWidth, CellHeight, DevicePixelRatioCeiling(this));
  Image1->setGeometry(0, 0, w, h);
  Image2->setGeometry(0, 0, w, h);
  ShowTextOrHistory();
  Image2->SetPicture(&Term.Graphics.Picture());
  Image3->move(Image3->isVisible() ? w - Image3->width() : 0, 0);
  const QSize client(Shape1->width(), Shape1->y() + Shape1->height());
  setFixedSize(client);
}

void TForm1::ShowTextOrHistory() {
  if (ShowingHistory)
    Image1->SetPicture(&Term.History.Picture());
  else
    Image1->SetCells(&Term.Text);
}

void TForm1::UpdateRows(const std::bitset<TextLayer::Rows>& rows) {
  const int w = Image1->width();
  for (int r = 0; r < TextLayer::Rows;) {
    if (!rows[static_cast<std::size_t>(r)]) {
      ++r;
      continue;
    }
    int end = r;
    while (end + 1 < TextLayer::Rows && rows[static_cast<std::size_t>(end + 1)]) ++end;
    Image1->update(0, r * CellHeight, w, (end - r + 1) * CellHeight);
    r = end + 1;
  }
}

void TForm1::RepaintLayers() {
  // While paged back Image1 shows the scrollback view's picture instead of the live
  // one; the live picture is still brought up to date (and its rows taken) each time.
  const bool history = Term.History.Shown();
  std::array<TextLayer::ColumnSpan, TextLayer::Rows> cells;
  const bool cellsChanged = Term.Text.TakeChangedCells(cells);
  if (history != ShowingHistory) {
    ShowingHistory = history;
    ShowTextOrHistory();
    Image1->update();
    Image2->setVisible(GraphicsShown());  // it belongs to the live screen
    if (history) VTcursor->hide();
  } else if (history) {
    std::bitset<TextLayer::Rows> rows;
    if (Term.History.TakeDirtyRows(rows)) UpdateRows(rows);
  } else if (cellsChanged) {
    // Only the changed cells of each row: a typed letter repaints one cell.
    for (int r = 0; r < TextLayer::Rows; ++r) {
      const auto& span = cells[static_cast<std::size_t>(r)];
      if (span.first <= span.last)
        Image1->update(span.first * CellWidth, r * CellHeight, (span.last - span.first + 1) * CellWidth, CellHeight);
    }
  }
  if (Term.Graphics.TakeChanged()) {
    Image2->setVisible(GraphicsShown());
    if (Image2->isVisible()) Image2->update();
  }
}

bool TForm1::GraphicsShown() { return Term.Graphics.Visible() && !Term.History.Shown() && !Term.Hex.On(); }

void TForm1::SetHexView(bool on) {
  if (on == Term.Hex.On()) return;
  if (on) {
    Term.Hex.Start();
  } else {
    Term.Hex.Stop();
  }
  Image2->setVisible(GraphicsShown());
  RepaintLayers();
}

void TForm1::ApplicationPropertiesActivate() {
  if (FirstActivation) {
    FirstActivation = false;
    Panel2->hide();
    Memo1->lower();
    const Stamp now = NowMs();
    for (auto* s : {&LastRxTime, &LastTxTime, &LastEscSeqTime, &ConnectTime, &SerialCycleTime})
      s->store(now);
    SetPasteStamps(now);
    Keys->LastKeyTime = now;
    LastIdleTime = now;
    // The first activation comes from the loop the window lives in (the program's
    // main loop); deeper loops are modal boxes and the like.
    TopLoopLevel = QThread::currentThread()->loopLevel();
    Timer1->start();
    Timer3->start();
    Timer4->start();
    Timer5->start();
    ConnectAtStart();
  }
  AppActive = true;
}

void TForm1::ApplicationPropertiesDeactivate() {
  AppActive = false;
  ShiftHeld = false;  // its release goes to another window
  if (Keys) Keys->ForgetPresses();
}

void TForm1::TakeKeyboardFocusBack() {
  // Another box may already be up (a menu command that opens a dialog); it keeps the
  // keyboard, and its own closing brings us back here.
  if (Destroyed || !isVisible() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
    return;
  activateWindow();
  if (Memo1->isVisible())
    Memo1->setFocus(Qt::OtherFocusReason);
  else
    setFocus(Qt::OtherFocusReason);
}

void TForm1::ApplicationPropertiesIdle() { LastIdleTime = NowMs(); }

void TForm1::SetOpacity(int alpha) {
  // Recorded even where the platform cannot show it, so fades run through the same steps
  // everywhere.
  Opacity = alpha;
  // Platforms without window opacity (offscreen, minimal) just show the window.
  static const bool supported = QGuiApplication::platformName() != QLatin1String("offscreen") &&
                                QGuiApplication::platformName() != QLatin1String("minimal");
  if (supported) setWindowOpacity(alpha / 255.0);
}

void TForm1::ShowMessage(const std::string& framedText, bool warning) {
  // Each CR of the framed text shows as a line break.
  QString text = QString::fromLatin1(framedText.data(), static_cast<qsizetype>(framedText.size()));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                  warning ? QStringLiteral("Quillet - Error") : QStringLiteral("Quillet64"), text,
                  QMessageBox::Ok, this);
  box.setObjectName(warning ? "NoticeBox" : "MessageBox");
  // exec() runs its own event loop until the box is closed, so timers and other events are still
  // handled meanwhile and the caller must expect state to change.
  box.exec();
}

void TForm1::FormDestroy() {
  if (Destroyed) return;
  Destroyed = true;
  // No transfer, paste step or notice box may start while the window goes away.
  Timer3->stop();
  Timer4->stop();
  if (Plot != nullptr) Plot->close();  // the program ends with its main window
  Timer5->stop();
  StopReconnectWait();
  WriteRunStats(Term.Text);
  ShutdownSequence(*this);
  // The window goes away: what the closed port left in RxRing is not drawn any more,
  // so the fade-out's ticks have nothing to paint.
  RxDiscard();
  FadeOut();
  QThread::msleep(100);
  StopSweep->stop();
  if (!StopWorkerThreads()) {
    // A thread stuck in a driver call never ends: the settings are saved and the log is
    // closed, so leave without waiting for it.
    std::fflush(nullptr);
    std::_Exit(0);
  }
}

void TForm1::FadeOut() {
  // 22 steps of 15 ms from full opacity; on a loaded machine each step may take much
  // longer, so the whole fade is cut short after its time limit.
  constexpr std::int64_t kFadeOutLimitMs = 500;
  const Stamp start = NowMs();
  int alpha = Opacity;
  while (alpha > 0) {
    const Stamp t0 = NowMs();
    alpha = ElapsedMs(start) > kFadeOutLimitMs ? 0 : std::max(alpha - 12, 0);
    SetOpacity(alpha);
    if (alpha == 0) break;
    do {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
    } while (ElapsedMs(t0) <= 15);
  }
}

}  // namespace quillet
