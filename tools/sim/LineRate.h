// A serial line's pace for one direction: bytes become available at baud / 10 a
// second (start, 8 data and stop bit), with at most a few milliseconds' worth saved up,
// so that a pty, which has no rate of its own, behaves like a real wire.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "Activity.h"

namespace quillet {

class LineRate {
 public:
  // baud 0: no limit.
  explicit LineRate(long baud = 0) : baud_(baud) {}

  bool limited() const { return baud_ > 0; }

  // Bytes the line can carry now.
  std::size_t allowance(Ms now) {
    if (!limited()) return SIZE_MAX;
    refill(now);
    return static_cast<std::size_t>(credit_ / kScale);
  }
  void spend(std::size_t bytes) {
    if (limited()) credit_ -= static_cast<std::int64_t>(bytes) * kScale;
  }
  // When at least one more byte can go (now, when it already can).
  Ms nextByteAt(Ms now) {
    if (!limited()) return now;
    refill(now);
    if (credit_ >= kScale) return now;
    const std::int64_t perMs = baud_ * kScale / 10 / 1000;  // credit gained per ms
    return now + std::max<std::int64_t>(1, (kScale - credit_ + perMs - 1) / std::max<std::int64_t>(perMs, 1));
  }

 private:
  static constexpr std::int64_t kScale = 1000;  // credit in thousandths of a byte
  static constexpr Ms kBurstMs = 4;             // what a quiet line saves up

  void refill(Ms now) {
    if (last_ == 0 || now < last_) last_ = now;
    const std::int64_t gained = (now - last_) * baud_ * kScale / 10 / 1000;
    const std::int64_t cap = std::max<std::int64_t>(kScale, kBurstMs * baud_ * kScale / 10 / 1000);
    credit_ = std::min(cap, credit_ + gained);
    last_ = now;
  }

  long baud_;
  std::int64_t credit_ = 0;
  Ms last_ = 0;
};

}  // namespace quillet
