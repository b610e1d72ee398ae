// When the window drains RxRing before its tick, after the serial thread's wake-up: only
// while the drains are a trickle (a lone echo, a paste's echo), and at most once every
// few milliseconds.  A stream keeps the tick's cadence: drawing it more often would cost
// more than anybody could see.
#pragma once
#include <cstddef>
#include <cstdint>

namespace quillet {

struct EarlyDrainRule {
  static constexpr int GapMs = 2;                  // between early drains of a trickle
  static constexpr std::size_t TrickleBytes = 512; // a drain this small means "interactive"
  static constexpr int BudgetMs = 8;               // of the tick's 30 ms drain

  // A drain this large means a stream: the tick's cadence, no early drains.
  static constexpr bool Stream(std::size_t lastDrainBytes) { return lastDrainBytes > TrickleBytes; }
  // -1: leave it to the tick; 0: drain now; otherwise drain in this many milliseconds.
  static constexpr int DelayMs(std::int64_t sinceLastDrainMs, std::size_t lastDrainBytes) {
    if (Stream(lastDrainBytes)) return -1;
    return sinceLastDrainMs < GapMs ? static_cast<int>(GapMs - sinceLastDrainMs) : 0;
  }
};

}  // namespace quillet
