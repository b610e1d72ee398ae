// Millisecond stamps of the monotonic clock, used by every time-out.
#pragma once
#include <cstdint>

namespace quillet {

using Stamp = std::int64_t;  // milliseconds since an arbitrary origin

Stamp NowMs();
// Time since a stamp; every time-out of the program is a strict "> limit" test on this.
inline std::int64_t ElapsedMs(Stamp since) { return NowMs() - since; }
void SleepMs(int ms);

// Tests may replace the clock (nullptr restores the monotonic one).
using ClockFn = Stamp (*)();
void SetClockForTesting(ClockFn fn);

}  // namespace quillet
