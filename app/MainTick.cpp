// Timer1Timer: the 15 ms heartbeat of the user interface.  Everything it sets on a
// widget is set only when it differs, so an idle tick costs next to nothing.
#include <QGuiApplication>

#include "AppGlue.h"
#include "BellState.h"
#include "ConnectionEnd.h"
#include "DisplayState.h"
#include "Keyboard.h"
#include "LogWriter.h"
#include "Paste.h"
#include "PlotWindow.h"
#include "RawCapture.h"
#include "Port.h"
#include "RawSend.h"
#include "Rings.h"
#include "RunStats.h"
#include "SerialState.h"
#include "StatusText.h"
#include "TForm1.h"

namespace quillet {

namespace {

const QColor Green(0x00, 0xFF, 0x00), Red(0xFF, 0x00, 0x00), Yellow(0xFF, 0xFF, 0x00),
    Cyan(0x00, 0xFF, 0xFF), Grey(0x80, 0x80, 0x80);

// Sets the caption only when it differs; true when it did.
bool SetCaption(QLabel* label, const std::string& text) {
  const QLatin1StringView s(text.data(), static_cast<qsizetype>(text.size()));
  if (label->text() == s) return false;
  label->setText(s);
  return true;
}

void SetShown(QWidget* w, bool shown) {
  if (w->isVisible() != shown) w->setVisible(shown);
}

// During a flood the figures that follow the screen (the cursor's, the ring usage)
// change at most this often: with every picture they would change faster than anybody
// reads them.
constexpr int FloodFiguresMs = 100;

QColor UsageColour(int percent) {
  if (percent < 10) return Grey;
  if (percent < 40) return Cyan;
  if (percent < 70) return Yellow;
  return Red;
}

}  // namespace

void TForm1::Timer1Timer() {
  // 1: a busy user interface gets every second tick only.
  TickToggle = !TickToggle;
  if (ElapsedMs(LastIdleTime) > 100 && TickToggle) return;
  // 2
  const Stamp TickStart = NowMs();
  // A connection the serial thread ended by itself: its unsent bytes and paste go.
  ServiceConnectionEnd();
  // 3: fade-in.
  if (FadeInActive) {
    if (FadeInDelay < 0) {
      FadeInDelay += 15;
    } else {
      SetOpacity(std::min(Opacity + 17, 255));
      if (Opacity == 255) FadeInActive = false;
    }
  }
  // 4
  const bool SerialStalled = ElapsedMs(SerialCycleTime.load()) > 300;
  // 5: the cursor is green when the next letter comes out in upper case.
  // (Shift is followed from the key events: asking the display server every tick
  // would cost a round trip each time.)
  SetCursorColour(*this, (ShiftHeld != CapsLockOn) ? Green : Red);
  // 6: blink, busy pointer, paused lamp.
  TextLayer& text = Term.Text;
  const int BlinkPhase = static_cast<int>((static_cast<std::uint64_t>(TickStart) / 250) % 4);
  if (BlinkPhase != LastBlinkPhase || text.CursorMoved) {
    SetShown(VTcursor, (BlinkPhase <= 1 || text.CursorMoved) && text.CursorVisible && PastePos == 0 && !ShowingHistory);
    text.CursorMoved = false;
    LastBlinkPhase = BlinkPhase;
    const bool busy = SerialStalled || Term.XModemLoadActive || Term.XModemSaveActive;
    if (busy != ShownBusyPointer) {
      Panel1->setCursor(busy ? Qt::WaitCursor : Qt::ArrowCursor);
      ShownBusyPointer = busy;
    }
    SetLabelBackground(Label5, DisplayPaused.load() && (BlinkPhase % 2 == 0) ? Yellow : Green);
  }
  // 7: titles (also when the port changed without passing through offline).
  const int connected = Connected.load(std::memory_order_acquire);
  std::string portTitle;
  if (connected == 2) portTitle = GetPortPath() + ":" + std::to_string(PortBaud.load());
  if (connected != ShownConnected || portTitle != ShownPortTitle) {
    if (connected == 0) {
      setWindowTitle(QStringLiteral("Quillet (LINUX)   (build: 8-october-2021)  test"));
      ApplicationTitle = QStringLiteral("offline");
    } else if (connected == 2) {
      const QString port = QString::fromStdString(portTitle);
      setWindowTitle(port + QStringLiteral("   Quillet (LINUX)   (build: 8-october-2021)  test"));
      ApplicationTitle = port;
    }
    ShownConnected = connected;
    ShownPortTitle = portTitle;
  }
  // 8
  if (!StatusNote.empty() && TickStart > StatusNoteUntil) StatusNote.clear();
  if (!StatusNote.empty()) {
    SetCaption(Label1, StatusNote);
  } else if (!Flooding || ElapsedMs(CursorFiguresTime) >= FloodFiguresMs) {
    if (SetCaption(Label1, CursorStatusText(text.LastShownChar, text.CursorRow, text.CursorCol, Keys->LastKeyCode)))
      CursorFiguresTime = TickStart;
  }
  // 9-10: ages of the last received and sent bytes.
  SetCaption(Label2, AgeText(SerialStalled ? ElapsedMs(SerialCycleTime.load()) : ElapsedMs(LastRxTime.load())));
  SetLabelBackground(Label2, SerialStalled ? (SerialInRead.load() ? Yellow : Green) : QColor());
  SetCaption(Label3, AgeText(SerialStalled ? ElapsedMs(SerialCycleTime.load()) : ElapsedMs(LastTxTime.load())));
  SetLabelBackground(Label3, SerialStalled ? (SerialInWrite.load() ? Yellow : Green) : QColor());
  // 11: ring usage with the hysteresis the text layer reads.
  const int percent = std::min(RxUsagePercent(), 99);
  if (percent >= 99) text.RxBacklogHigh = true;
  if (percent < 95) text.RxBacklogHigh = false;
  if (!Flooding || ElapsedMs(UsageShownTime) >= FloodFiguresMs) {
    if (SetCaption(Label4, UsageText(percent))) {
      SetLabelBackground(Label4, UsageColour(percent));
      UsageShownTime = TickStart;
    }
  }
  // 12: paste bytes left, or those of a raw send (which moves on here, paced by the
  // line; Ctrl-C cancels it).
  RawFileSend.Step(connected == 2, AppStopRequested.load() || Keys->AbortKeyTyped);
  const bool rawSending = RawFileSend.Running();
  const std::int64_t left = rawSending ? static_cast<std::int64_t>(RawFileSend.Left()) : std::int64_t{PasteLen} - PastePos + 1;
  if (SetCaption(Label7, PasteLeftText(PastePos != 0 || rawSending, left)))
    SetLabelBackground(Label7, ElapsedMs(LastEscSeqTime.load()) > 500 ? Green : Cyan);
  // 13: modem lines.
  if (connected != 2) {
    SetCaption(Label8, "## lamp test ##");
  } else {
    int bits = 0, known = 0;
    SetCaption(Label8, QueryModemLines(bits, known) ? ModemLinesText(bits, known) : "--- --- --- ---");
  }
  // 14: which status fields show.
  const bool lamp = Keys->LampTest;
  SetShown(Label1, true);
  SetShown(Label2, connected != 0 || SerialStalled || lamp);
  SetShown(Label3, connected != 0 || SerialStalled || lamp);
  SetShown(Label4, connected != 0 || lamp);
  SetShown(Label5, connected != 0 || lamp);
  // The scrollback's marker takes the modem lines' place while paged back.
  SetShown(Label8, (connected != 0 || lamp) && !ShowingHistory);
  if (ShowingHistory) SetCaption(Label11, "history -" + std::to_string(Term.History.LinesBack()));
  SetShown(Label11, ShowingHistory);
  SetShown(Label6, LogFile.LoggingOn() || lamp);
  SetShown(Label7, PastePos != 0 || rawSending || lamp);
  ShowLinkWait();
  // 15: the bell volume pop-up.
  if (Panel2Tag != 0) {
    Panel2Tag = std::max(Panel2Tag - 15, 0);
    if (Panel2Tag == 0) {
      Panel2->hide();
      Panel2->move(0, 0);
    }
  }
  // The visual bell: a bell that could not sound flashes the frame for 150 ms.
  if (VisualBellPending.exchange(false)) {
    FrameFlashLeft = 150;
    Shape1->SetFlash(true);
  } else if (FrameFlashLeft > 0) {
    FrameFlashLeft = std::max(FrameFlashLeft - 15, 0);
    if (FrameFlashLeft == 0) Shape1->SetFlash(false);
  }
  // 16: the no-keyboard picture while another window has the focus.
  if (AppActive && !DialogOpen) {
    if (Image3->isVisible()) {
      Image3->hide();
      Image3->move(0, 0);
    }
  } else if (!Image3->isVisible()) {
    Image3->move(Image1->width() - Image3->width(), 0);
    Image3->show();
  }
  // 17
  if (Term.XModemArmMs != 0) {
    Term.XModemArmMs = std::max(Term.XModemArmMs - 15, 0);
    if (Term.XModemArmMs == 0) Term.XModemWatchText.clear();
  }
  // 18: roll-up, one row per tick while keys keep coming.
  if (Keys->RollUpActive) {
    if (text.CursorRow > 1) {
      text.ScrollUp(1, 24);
      text.CursorRow -= 1;
      text.CursorMoved = true;
    }
    Keys->RollUpActive = text.CursorRow > 1 && ElapsedMs(Keys->LastKeyTime) < 1000;
  }
  PeakRxBacklog = std::max(PeakRxBacklog, RxRing.Backlog());
  // 19-20: the drain (escape -> graphics -> text), at most 30 ms after TickStart, and
  // the cursor block.  The shown text goes to the live plot only while its window
  // shows; the plot reads its lines and repaints at most once a tick.
  const bool plotShown = Plot != nullptr && Plot->isVisible();
  Term.Text.SetShownTap(plotShown ? &PlotRows : nullptr);
  DrainAndShow(TickStart);
  if (plotShown) Plot->Refresh();
}

}  // namespace quillet
