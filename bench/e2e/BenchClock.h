// One clock for the whole harness: seconds on the monotonic clock.
#pragma once
#include <chrono>
#include <thread>

namespace quillet::bench {

using Seconds = double;

inline Seconds Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline void SleepFor(Seconds s) {
  if (s > 0) std::this_thread::sleep_for(std::chrono::duration<double>(s));
}

}  // namespace quillet::bench
