#include "Paste.h"

#include <algorithm>
#include <array>
#include <span>

#include "PasteWindow.h"
#include "PrepareText.h"
#include "Rings.h"
#include "SerialState.h"

namespace quillet {

std::string PasteBuffer;
int PasteLen = 0;
int PastePos = 0;
Stamp PasteStartTime = 0;
Stamp PasteEndTime = 0;
Stamp PasteCRTime = 0;
bool PasteLastWasCR = false;

namespace {

constexpr char kCr = 13, kLf = 10;
constexpr std::int64_t kEscQuietMs = 1000;  // fast mode once escape sequences stop this long
constexpr std::int64_t kEchoQuietMs = 180;  // the echo of a line has ended
// A device that was echoing and went quiet may still hold what is in flight (it runs a
// line, or it was held up for a moment): only after this long is it taken to have
// stopped echoing, and the window starts again.
constexpr std::int64_t kWindowQuietMs = 1000;
constexpr std::int64_t kSlowCrWaitMs = 300; // slow mode: pause after each CR
constexpr int kChunk = 80;
constexpr int kFastLineChunk = 40;          // above 120000 baud
constexpr int kFastLineBaud = 120000;

PasteWindow Window;

// Bytes of one send, built without allocation (the drain sends from here too).
struct Chunk {
  std::array<char, PasteWindow::kMaxWindow + 2> bytes{};
  int size = 0;
  std::string_view View() const { return {bytes.data(), static_cast<std::size_t>(size)}; }
  // Appends a byte; false (nothing added) past `limit`.
  bool Add(char b, int limit) {
    if (size >= limit) return false;
    bytes[static_cast<std::size_t>(size++)] = b;
    return true;
  }
};

char TextAt(int pos) { return PasteBuffer[static_cast<std::size_t>(pos - 1)]; }

// The text's lines end in what Enter sends (CR, CR LF or LF): a line is over after
// its LF, or after a CR that no LF follows.
bool IsLineEndByte(char b) { return b == kCr || b == kLf; }
bool EndsLine(int pos) { return TextAt(pos) == kLf || (TextAt(pos) == kCr && (pos == PasteLen || TextAt(pos + 1) != kLf)); }

// Tells the window about the text from `from` up to (not including) `to`, just queued.
void Account(int from, int to, Stamp now, bool paced = true) {
  int start = from;
  for (int p = from; p < to; ++p) {
    if (!IsLineEndByte(TextAt(p))) continue;
    Window.Sent(std::string_view(&PasteBuffer[static_cast<std::size_t>(start - 1)], static_cast<std::size_t>(p - start)),
                1, EndsLine(p), now, paced);
    start = p + 1;
  }
  if (start < to)
    Window.Sent(std::string_view(&PasteBuffer[static_cast<std::size_t>(start - 1)], static_cast<std::size_t>(to - start)), 0,
                false, now, paced);
}

void EndPaste() {
  PastePos = 0;
  PasteLen = 0;
  PasteBuffer.clear();
}

// The device has not echoed a byte of this paste: whole lines (or pieces of them),
// one per tick, each only after the device has been quiet.
void FastStep() {
  if (ElapsedMs(LastRxTime.load()) > kEchoQuietMs) PasteLineCRs.store(0);
  if (PasteLineCRs.load() < 1) {
    const int limit = PortBaud.load() > kFastLineBaud ? kFastLineChunk : kChunk;
    Chunk chunk;
    int pos = PastePos, crs = 0;
    for (int taken = 0; pos <= PasteLen;) {
      const char b = TextAt(pos);
      chunk.Add(b, static_cast<int>(chunk.bytes.size()));
      if (b == kCr) ++crs;
      ++pos;
      ++taken;
      if (static_cast<unsigned char>(b) < 32) break;  // CR, TAB or SUB closes a chunk
      if (taken >= limit) break;
    }
    PasteLineCRs.fetch_add(crs);
    if (TxPut(chunk.View())) {
      Account(PastePos, pos, NowMs(), false);
      PastePos = pos;
    }
  }
  PasteEndTime = NowMs();
}

// The device echoes: as much as the window has room for, lines run together.
void WindowStep() {
  const Stamp now = NowMs();
  if (ElapsedMs(LastRxTime.load()) > kWindowQuietMs) Window.Clear();  // the echo stopped
  Window.TakeCredited();
  // The window may be wider than TxPut takes in one call: the rest goes on the next step.
  const int room = std::min(Window.Room(), static_cast<int>(TxPutMax));
  if (room > 0) {
    Chunk chunk;
    int pos = PastePos;
    while (pos <= PasteLen && chunk.Add(TextAt(pos), room)) ++pos;
    if (pos > PastePos && TxPut(chunk.View())) {
      Account(PastePos, pos, now);
      PastePos = pos;
    }
  }
  PasteEndTime = now;
}

// One byte per tick, with a pause after each CR until the device has been quiet.
void SlowStep() {
  if (PasteLastWasCR && (ElapsedMs(PasteCRTime) < kSlowCrWaitMs ||
                         ElapsedMs(LastRxTime.load()) < kSlowCrWaitMs)) {
    return;
  }
  const char b = TextAt(PastePos);
  PasteLastWasCR = EndsLine(PastePos);  // after CR, or after the LF of CR LF or LF
  if (PasteLastWasCR) PasteCRTime = NowMs();
  Chunk chunk;
  chunk.Add(b, static_cast<int>(chunk.bytes.size()));
  if (TxPut(chunk.View())) {
    Account(PastePos, PastePos + 1, NowMs(), false);
    ++PastePos;
  }
  PasteEndTime = NowMs();
}

bool FastMode() { return ElapsedMs(LastEscSeqTime.load()) > kEscQuietMs; }
bool EchoSeen() { return LastRxTime.load() > PasteStartTime; }

class EchoTap : public ReceiveTap {
 public:
  void Received(std::span<const std::uint8_t> bytes) override {
    if (PastePos != 0 && !bytes.empty()) Window.Received(bytes, NowMs(), PortBaud.load());
  }
};
EchoTap Tap;

}  // namespace

ReceiveTap& PasteEchoTap() { return Tap; }

bool StartPaste(std::string text, std::string_view lineEnd) {
  if (PastePos != 0) return false;
  PrepareText(text, true, false);
  if (text.empty()) return false;
  if (lineEnd != "\r") {
    // The prepared text ends its lines in CR only.
    std::string ended;
    ended.reserve(text.size() * lineEnd.size());
    for (const char c : text) {
      if (c == kCr)
        ended.append(lineEnd);
      else
        ended.push_back(c);
    }
    text = std::move(ended);
  }
  PasteBuffer = std::move(text);
  PasteLen = static_cast<int>(PasteBuffer.size());
  PastePos = 1;
  return true;
}

void CancelPaste() {
  if (PastePos != 0) EndPaste();
}

int PasteStep(int timerInterval) {
  if (PastePos == 0 && timerInterval != PasteIdleInterval) timerInterval = PasteIdleInterval;
  if (PastePos == 1) {
    // Repeated while the first byte has not been taken; every paste starts slow.
    timerInterval = PasteBusyInterval;
    const Stamp now = NowMs();
    PasteStartTime = now;
    PasteEndTime = now;
    LastEscSeqTime.store(now);
    PasteLastWasCR = false;
    PasteLineCRs.store(0);
    Window.Clear();
  }
  const bool online = Connected.load(std::memory_order_acquire) == 2;
  if ((PastePos != 0 && !online) || PastePos > PasteLen) EndPaste();
  if (PastePos != 0 && online) {
    if (!FastMode()) {
      SlowStep();
    } else if (EchoSeen()) {
      WindowStep();
    } else {
      FastStep();
    }
  }
  return timerInterval;
}

void PasteAfterDrain() {
  if (PastePos <= 1 || PastePos > PasteLen || Connected.load(std::memory_order_acquire) != 2) return;
  if (!FastMode() || !EchoSeen() || !Window.TakeCredited()) return;
  WindowStep();
}

}  // namespace quillet
