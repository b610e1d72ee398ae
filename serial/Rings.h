// The two lock-free single-producer, single-consumer byte rings between the
// serial thread and the user interface.
//   RxRing : serial thread -> user interface (main tick drain, XModem)
//   TxQueue: user interface -> serial thread
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quillet {

inline constexpr std::uint32_t RxRingSize = 262144;  // holds at most 262143 bytes
inline constexpr std::uint32_t TxQueueSize = 16384;

template <std::uint32_t N>
struct ByteRing {
  std::uint8_t buffer[N];
  std::atomic<std::uint32_t> write{0};  // changed by the producer only
  std::atomic<std::uint32_t> read{0};   // changed by the consumer only (and FlushRings)

  std::uint32_t Backlog() const {
    std::int64_t d = static_cast<std::int64_t>(write.load(std::memory_order_acquire)) -
                     static_cast<std::int64_t>(read.load(std::memory_order_acquire));
    return static_cast<std::uint32_t>(d < 0 ? d + N : d);
  }
  bool Empty() const {
    return write.load(std::memory_order_acquire) == read.load(std::memory_order_acquire);
  }
  // Room for the producer (one slot always stays empty).
  std::uint32_t Free() const { return N - 1 - Backlog(); }
};

extern ByteRing<RxRingSize> RxRing;
extern ByteRing<TxQueueSize> TxQueue;

// Bytes the receive path had to drop anywhere (ring full).  Tests and benchmarks read it.
extern std::atomic<std::uint64_t> RxDroppedBytes;

// Producer side of RxRing (serial thread): stores what fits, counts the rest as dropped,
// returns the number stored.
std::size_t RxPut(std::span<const std::uint8_t> bytes);

// Queues up to TxPutMax bytes for the device (the rest of a longer string is not sent).
// Waits (20 ms sleeps, no event processing) while the backlog is not below length + 16;
// gives up after about 200 ms.  True when queued.
inline constexpr std::size_t TxPutMax = 255;
bool TxPut(std::span<const std::uint8_t> bytes);
bool TxPut(std::string_view bytes);

// Takes one received byte.  timeout 0 never waits; otherwise pending user-interface
// events are processed while the ring is empty, until more than timeout ms have passed.
bool RxGet(std::uint8_t& b, std::int64_t timeout);
// Waits for a given byte, taking (and skipping) others; see the XModem code.
bool RxWaitFor(std::uint8_t expected, std::int64_t timeout);
// Drops every received byte not yet taken (read index := write index).
void RxDiscard();

// Sees every byte taken out of RxRing (by RxGet, RxWaitFor, RxDiscard and the
// main tick's drain), in order, on the user-interface thread: the raw capture.
class RxTap {
 public:
  virtual ~RxTap() = default;
  virtual void Taken(std::span<const std::uint8_t> bytes) = 0;
};
void SetRxTap(RxTap* tap);
// A consumer that reads RxRing's buffer itself reports what it took (before it
// moves the read index past it).
void RxTaken(std::span<const std::uint8_t> bytes);
// Usage for the status line: backlog * 100 / 262144.
int RxUsagePercent();
// Full reset: holds the serial thread, empties both rings, releases it.
void FlushRings();
// User-interface side: drops what is queued in TxQueue now.  The serial thread, its only
// consumer, carries the drop out at its next turn (at once when it does not run); bytes
// queued after this call are kept.
void DiscardUnsentTx();

// The application installs the "process pending events" call used by RxGet/RxWaitFor.
using EventPumpFn = void (*)();
void SetEventPump(EventPumpFn fn);
void PumpEvents();

// Consumer side of TxQueue (serial thread).  TxPeek copies up to out.size() queued bytes
// from the read index without taking them (the write index is re-read per byte); TxAdvance
// takes the first n of them once the port accepted them.
std::size_t TxPeek(std::span<std::uint8_t> out);
void TxAdvance(std::size_t n);
// A FlushRings that could not hold the serial thread leaves the transmit discard to it:
// the thread calls this at the start of each turn and before each copy.  Only bytes queued
// before the flush are dropped.
void HonourTxDiscard();
// Serial-thread side: drops everything queued (the connection it was queued for ended).
void TxDiscardAll();

}  // namespace quillet
