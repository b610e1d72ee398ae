// Received bytes shown as soon as they arrive: the serial thread signals the window
// after each read, and the window drains and repaints at once instead of at the next
// tick.  While a stream keeps the drain busy the tick's cadence is kept, so a fast
// stream is not repainted more often than before; a lone echo shows within a few ms.
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>

#include "EarlyDrainRule.h"
#include "Paste.h"
#include "Rings.h"
#include "RawCapture.h"
#include "TForm1.h"
#include "Wakeup.h"

namespace quillet {

namespace {
constexpr int DrainLimitMs = 30;        // the drain's own limit after its start stamp
// A flood: this much in two drains in a row (more than 2 Mbaud's worth a tick).
constexpr std::size_t FloodBytes = 2048;
constexpr int FloodFrameMs = 25;  // a flood's pictures come at least this far apart
}  // namespace

void TForm1::WatchReceivedBytes() {
  ReceivedBytesNotifier = new QSocketNotifier(WindowWakeFd(), QSocketNotifier::Read, this);
  connect(ReceivedBytesNotifier, &QSocketNotifier::activated, this, [this] { ReceivedBytesArrived(); });
  EarlyDrainTimer = new QTimer(this);
  EarlyDrainTimer->setSingleShot(true);
  EarlyDrainTimer->setTimerType(Qt::PreciseTimer);
  connect(EarlyDrainTimer, &QTimer::timeout, this, [this] { ReceivedBytesArrived(); });
}

void TForm1::ReceivedBytesArrived() {
  // A stream keeps the tick's cadence: drawing it more often would cost more than
  // anybody could see.  The window stops listening until a drain finds a trickle
  // again, so that each read of the stream does not wake it for nothing; the notice
  // left waiting then wakes it at once.
  const int delay = EarlyDrainRule::DelayMs(ElapsedMs(LastDrainTime), LastDrainBytes);
  if (delay < 0) {
    ReceivedBytesNotifier->setEnabled(false);
    return;
  }
  TakeWindowWakeups();
  if (!Timer1->isActive() || RxRing.Empty()) return;  // before the first activation
  if (delay > 0) {
    if (!EarlyDrainTimer->isActive()) EarlyDrainTimer->start(delay);
    return;
  }
  DrainAndShow(NowMs() - (DrainLimitMs - EarlyDrainRule::BudgetMs));
}

void TForm1::DrainAndShow(Stamp drainStart) {
  const std::size_t before = RxRing.Backlog();
  PlotRows.ReceiveTime = NowMs();
  Term.Drain(drainStart);
  // The echo that just came in may make room for more of a paste.
  if (!Term.XModemStartRequest) PasteAfterDrain();
  RawCapture.Flush();
  const std::size_t after = RxRing.Backlog();
  const std::size_t previous = LastDrainBytes;
  LastDrainBytes = before > after ? before - after : 0;
  LastDrainTime = NowMs();
  if (!EarlyDrainRule::Stream(LastDrainBytes) && ReceivedBytesNotifier && !ReceivedBytesNotifier->isEnabled())
    ReceivedBytesNotifier->setEnabled(true);
  // A flood is shown on every second tick: thousands of lines a second cannot be read
  // at any frame rate, and each of its pictures is new from top to bottom.  Its last
  // picture comes with the next drain, which is no longer a flood.
  Flooding = previous >= FloodBytes && LastDrainBytes >= FloodBytes;
  if (Flooding && ElapsedMs(LastShownTime) < FloodFrameMs) return;
  LastShownTime = LastDrainTime;
  RepaintLayers();
  // The cursor block; a pending wrap shows on column 80.
  const TextLayer& text = Term.Text;
  const int row = std::clamp(text.CursorRow, 1, 24), col = std::clamp(text.CursorCol, 1, 80);
  const QPoint at((col - 1) * CellWidth, (row - 1) * CellHeight);
  if (VTcursor->pos() != at) VTcursor->move(at);
}

}  // namespace quillet
