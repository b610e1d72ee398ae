// Pending bells and the bell volume, shared by the user interface and the bell thread.
#pragma once
#include <atomic>
#include <cstdint>

namespace quillet {

inline std::atomic<std::uint8_t> BellCount{0};   // bells not yet sounded, at most 16
inline std::atomic<std::uint8_t> BellVolume{50}; // 0..100, 0 silent
// Raised by the bell thread when a bell could not be sounded (no sound device); the
// user interface flashes the window's frame for it and lowers it.
inline std::atomic<bool> VisualBellPending{false};

// Adds one pending bell unless 16 are already waiting (compare-and-swap loop).
inline void BellCountAddOne() {
  std::uint8_t c = BellCount.load();
  while (c < 16 && !BellCount.compare_exchange_weak(c, static_cast<std::uint8_t>(c + 1))) {
  }
}

}  // namespace quillet
