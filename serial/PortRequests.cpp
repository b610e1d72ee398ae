#include "PortRequests.h"

#include "Wakeup.h"

#include <array>

namespace quillet {

namespace {

constexpr std::uint32_t BoxSize = 64;
std::array<PortRequest, BoxSize> Box;
std::atomic<std::uint32_t> BoxWrite{0};  // window only
std::atomic<std::uint32_t> BoxRead{0};   // serial thread only

// Bits in the low half, the known mask in the high half: one word, read whole.
std::atomic<std::uint32_t> ModemWord{0};

}  // namespace

bool PostPortRequest(PortRequest request) {
  const std::uint32_t w = BoxWrite.load(std::memory_order_relaxed);
  const std::uint32_t next = (w + 1) % BoxSize;
  if (next == BoxRead.load(std::memory_order_acquire)) return false;
  Box[w] = request;
  BoxWrite.store(next, std::memory_order_release);
  WakeSerialThread();
  return true;
}

bool TakePortRequest(std::uint32_t generation, PortRequest& out) {
  for (;;) {
    const std::uint32_t r = BoxRead.load(std::memory_order_relaxed);
    if (r == BoxWrite.load(std::memory_order_acquire)) return false;
    const PortRequest& req = Box[r];
    // Generations only grow; a difference taken as signed tells older from newer.
    const auto age = static_cast<std::int32_t>(generation - req.Generation);
    if (age < 0) return false;  // for a connection not taken up yet
    const bool current = age == 0;
    if (current) out = req;
    BoxRead.store((r + 1) % BoxSize, std::memory_order_release);
    if (current) return true;
  }
}

void PublishModemLines(ModemLineState state) {
  ModemWord.store((static_cast<std::uint32_t>(state.Known & 0xFFFF) << 16) |
                  static_cast<std::uint32_t>(state.Bits & 0xFFFF));
}

ModemLineState PublishedModemLines() {
  const std::uint32_t w = ModemWord.load();
  return {static_cast<int>(w & 0xFFFF), static_cast<int>(w >> 16)};
}

}  // namespace quillet
