#include "Rings.h"

#include <algorithm>

#include "Clock.h"
#include "SerialState.h"
#include "Wakeup.h"

namespace quillet {

ByteRing<RxRingSize> RxRing;
ByteRing<TxQueueSize> TxQueue;
std::atomic<std::uint64_t> RxDroppedBytes{0};

namespace {
std::atomic<EventPumpFn> EventPump{nullptr};
// Write index of TxQueue at the flush the serial thread still has to carry out; -1 none.
std::atomic<std::int64_t> TxDiscardTarget{-1};

constexpr int TxWaitLimitMs = 200;
constexpr int TxWaitSleepMs = 20;
constexpr int FlushWaitLimitMs = 300;
}  // namespace

std::size_t RxPut(std::span<const std::uint8_t> bytes) {
  std::uint32_t w = RxRing.write.load(std::memory_order_relaxed);
  const std::uint32_t r = RxRing.read.load(std::memory_order_acquire);
  std::size_t stored = 0;
  for (std::uint8_t b : bytes) {
    const std::uint32_t next = (w + 1) % RxRingSize;
    if (next == r) break;  // full: the newest bytes are the ones dropped
    RxRing.buffer[w] = b;
    w = next;
    ++stored;
  }
  RxRing.write.store(w, std::memory_order_release);
  if (stored < bytes.size()) RxDroppedBytes.fetch_add(bytes.size() - stored, std::memory_order_relaxed);
  return stored;
}

bool TxPut(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > TxPutMax) bytes = bytes.first(TxPutMax);
  const Stamp t0 = NowMs();
  bool ok = false;
  for (;;) {
    ok = TxQueue.Backlog() < bytes.size() + 16;
    if (ok) break;
    SleepMs(TxWaitSleepMs);
    if (ElapsedMs(t0) > TxWaitLimitMs) break;
  }
  if (!ok) return false;
  std::uint32_t w = TxQueue.write.load(std::memory_order_relaxed);
  for (std::uint8_t b : bytes) {
    TxQueue.buffer[w] = b;
    w = (w + 1) % TxQueueSize;
  }
  TxQueue.write.store(w, std::memory_order_release);
  WakeSerialThread();
  return true;
}

bool TxPut(std::string_view bytes) {
  return TxPut(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

namespace {
RxTap* Tap = nullptr;

std::uint8_t RxTakeOne() {
  const std::uint32_t r = RxRing.read.load(std::memory_order_relaxed);
  const std::uint8_t b = RxRing.buffer[r];
  if (Tap != nullptr) Tap->Taken(std::span<const std::uint8_t>(RxRing.buffer + r, 1));
  RxRing.read.store((r + 1) % RxRingSize, std::memory_order_release);
  return b;
}
}  // namespace

bool RxGet(std::uint8_t& b, std::int64_t timeout) {
  b = 0;
  const Stamp t0 = NowMs();
  if (timeout != 0 && RxRing.Empty()) {
    do {
      PumpEvents();
      if (!RxRing.Empty()) break;
    } while (ElapsedMs(t0) <= timeout);
  }
  if (RxRing.Empty()) return false;
  b = RxTakeOne();
  return true;
}

bool RxWaitFor(std::uint8_t expected, std::int64_t timeout) {
  const Stamp t0 = NowMs();
  for (;;) {
    PumpEvents();
    const bool timedOut = ElapsedMs(t0) > timeout;
    if (timedOut) return false;
    if (RxRing.Empty()) continue;
    if (RxTakeOne() == expected) return true;
  }
}

void SetRxTap(RxTap* tap) { Tap = tap; }

void RxTaken(std::span<const std::uint8_t> bytes) {
  if (Tap != nullptr && !bytes.empty()) Tap->Taken(bytes);
}

void RxDiscard() {
  const std::uint32_t w = RxRing.write.load(std::memory_order_acquire);
  if (Tap != nullptr) {
    // The bytes dropped unread are received bytes too.
    const std::uint32_t r = RxRing.read.load(std::memory_order_relaxed);
    if (w < r) {
      RxTaken(std::span<const std::uint8_t>(RxRing.buffer + r, RxRingSize - r));
      RxTaken(std::span<const std::uint8_t>(RxRing.buffer, w));
    } else {
      RxTaken(std::span<const std::uint8_t>(RxRing.buffer + r, w - r));
    }
  }
  RxRing.read.store(w, std::memory_order_release);
}

int RxUsagePercent() { return static_cast<int>(static_cast<std::uint64_t>(RxRing.Backlog()) * 100 / RxRingSize); }

namespace {
// Empties TxQueue up to its present write index.  Only while nobody is between taking
// bytes and advancing the read index (the thread is held or does not run) can the index
// be moved here; otherwise the thread does it at its next turn.
void DropQueuedTx(bool threadHeld) {
  const std::uint32_t w = TxQueue.write.load(std::memory_order_acquire);
  if (threadHeld || !SerialThreadRunning.load()) {
    TxDiscardTarget.store(-1);
    TxQueue.read.store(w, std::memory_order_release);
  } else {
    TxDiscardTarget.store(w);
  }
}
}  // namespace

void FlushRings() {
  SerialPause.store(true);
  SerialSyncCount.store(3);
  WakeSerialThread();
  const Stamp t0 = NowMs();
  while (SerialSyncCount.load() != 0 && ElapsedMs(t0) <= FlushWaitLimitMs) {
  }
  RxDiscard();
  DropQueuedTx(SerialSyncCount.load() == 0);
  SerialPause.store(false);
}

void DiscardUnsentTx() { DropQueuedTx(false); }

void SetEventPump(EventPumpFn fn) { EventPump.store(fn, std::memory_order_release); }

void PumpEvents() {
  if (EventPumpFn fn = EventPump.load(std::memory_order_acquire)) fn();
}

std::size_t TxPeek(std::span<std::uint8_t> out) {
  std::uint32_t r = TxQueue.read.load(std::memory_order_relaxed);
  std::size_t n = 0;
  while (n < out.size() && r != TxQueue.write.load(std::memory_order_acquire)) {
    out[n++] = TxQueue.buffer[r];
    r = (r + 1) % TxQueueSize;
  }
  return n;
}

void TxAdvance(std::size_t n) {
  const std::uint32_t r = TxQueue.read.load(std::memory_order_relaxed);
  TxQueue.read.store(static_cast<std::uint32_t>((r + n) % TxQueueSize), std::memory_order_release);
}

void HonourTxDiscard() {
  std::int64_t target = TxDiscardTarget.exchange(-1);
  if (target < 0) return;
  const std::uint32_t r = TxQueue.read.load(std::memory_order_relaxed);
  const std::uint32_t w = static_cast<std::uint32_t>(target);
  // Move forward only: if the read index already passed the flush point, the bytes the
  // flush meant to drop are gone and what follows was queued after it.
  const std::uint32_t ahead = (w + TxQueueSize - r) % TxQueueSize;
  if (ahead <= TxQueue.Backlog()) TxQueue.read.store(w, std::memory_order_release);
}

void TxDiscardAll() { TxQueue.read.store(TxQueue.write.load(std::memory_order_acquire), std::memory_order_release); }

}  // namespace quillet
