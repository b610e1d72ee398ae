#include "Paste.h"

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

constexpr char kCr = 13;
constexpr std::int64_t kEscQuietMs = 1000;  // fast mode once escape sequences stop this long
constexpr std::int64_t kEchoQuietMs = 180;  // the echo of a line has ended
constexpr std::int64_t kSlowCrWaitMs = 300; // slow mode: pause after each CR
constexpr int kChunk = 80;
constexpr int kFastLineChunk = 40;          // above 120000 baud
constexpr int kFastLineBaud = 120000;

// What a CR of the prepared text is sent as (at most two bytes).
std::array<char, 2> LineEnd{kCr, 0};
std::size_t LineEndLength = 1;

PasteWindow Window;

// Bytes of one send, built without allocation (the drain sends from here too).
struct Chunk {
  std::array<char, PasteWindow::kMaxWindow + 2> bytes{};
  int size = 0;
  std::string_view View() const { return {bytes.data(), static_cast<std::size_t>(size)}; }
  // Appends the text's byte b as it goes out; false (nothing added) past `limit`.
  bool Add(char b, int limit) {
    const std::string_view piece = b == kCr ? PasteLineEnd() : std::string_view(&b, 1);
    if (size + static_cast<int>(piece.size()) > limit) return false;
    for (const char c : piece) bytes[static_cast<std::size_t>(size++)] = c;
    return true;
  }
};

char TextAt(int pos) { return PasteBuffer[static_cast<std::size_t>(pos - 1)]; }

// Tells the window about the text from `from` up to (not including) `to`, just queued.
void Account(int from, int to, Stamp now, bool paced = true) {
  int start = from;
  for (int p = from; p < to; ++p) {
    if (TextAt(p) != kCr) continue;
    Window.Sent(std::string_view(&PasteBuffer[static_cast<std::size_t>(start - 1)], static_cast<std::size_t>(p - start)),
                static_cast<int>(LineEndLength), now, paced);
    start = p + 1;
  }
  if (start < to)
    Window.Sent(std::string_view(&PasteBuffer[static_cast<std::size_t>(start - 1)], static_cast<std::size_t>(to - start)), 0,
                now, paced);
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
  if (ElapsedMs(LastRxTime.load()) > kEchoQuietMs) Window.Clear();  // the echo stopped
  Window.TakeCredited();
  const int room = Window.Room();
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
  PasteLastWasCR = (b == kCr);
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

std::string_view PasteLineEnd() { return {LineEnd.data(), LineEndLength}; }

void SetPasteLineEnd(std::string_view lineEnd) {
  if (lineEnd.empty() || lineEnd.size() > LineEnd.size()) return;
  LineEndLength = lineEnd.size();
  for (std::size_t i = 0; i < LineEndLength; ++i) LineEnd[i] = lineEnd[i];
}

ReceiveTap& PasteEchoTap() { return Tap; }

bool StartPaste(std::string text) {
  if (PastePos != 0) return false;
  PrepareText(text, true, false);
  if (text.empty()) return false;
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
