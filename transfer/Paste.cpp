#include "Paste.h"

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
constexpr std::int64_t kEchoQuietMs = 180;  // fast mode: the echo of a line has ended
constexpr std::int64_t kSlowCrWaitMs = 300; // slow mode: pause after each CR
constexpr int kChunk = 80;
constexpr int kFastLineChunk = 40;          // above 120000 baud
constexpr int kFastLineBaud = 120000;

void EndPaste() {
  PastePos = 0;
  PasteLen = 0;
  PasteBuffer.clear();
}

// Whole lines (or pieces of them), one per tick, each only after the device has
// finished echoing the line before.
void FastStep() {
  if (ElapsedMs(LastRxTime.load()) > kEchoQuietMs) PasteLineCRs.store(0);
  if (PasteLineCRs.load() < 1) {
    const int limit = PortBaud.load() > kFastLineBaud ? kFastLineChunk : kChunk;
    std::string chunk;
    int pos = PastePos;
    while (pos <= PasteLen) {
      const char b = PasteBuffer[static_cast<std::size_t>(pos - 1)];
      if (b == kCr) PasteLineCRs.fetch_add(1);
      chunk.push_back(b);
      ++pos;
      if (static_cast<unsigned char>(b) < 32) break;  // CR, TAB or SUB closes a chunk
      if (static_cast<int>(chunk.size()) >= limit) break;
    }
    if (TxPut(chunk)) PastePos = pos;
  }
  PasteEndTime = NowMs();
}

// One byte per tick, with a pause after each CR until the device has been quiet.
void SlowStep() {
  if (PasteLastWasCR && (ElapsedMs(PasteCRTime) < kSlowCrWaitMs ||
                         ElapsedMs(LastRxTime.load()) < kSlowCrWaitMs)) {
    return;
  }
  const char b = PasteBuffer[static_cast<std::size_t>(PastePos - 1)];
  PasteLastWasCR = (b == kCr);
  if (PasteLastWasCR) PasteCRTime = NowMs();
  if (TxPut(std::string_view(&b, 1))) ++PastePos;
  PasteEndTime = NowMs();
}

}  // namespace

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
  }
  const bool online = Connected.load(std::memory_order_acquire) == 2;
  if ((PastePos != 0 && !online) || PastePos > PasteLen) EndPaste();
  if (PastePos != 0 && online) {
    if (ElapsedMs(LastEscSeqTime.load()) > kEscQuietMs) {
      FastStep();
    } else {
      SlowStep();
    }
  }
  return timerInterval;
}

}  // namespace quillet
