/*
 * Gives the program its millisecond stamps and its sleeps; stamps come from the installed test
 * function if there is one, otherwise from CLOCK_MONOTONIC, which does not jump when the wall
 * clock is set.
 */
#include "Clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace quillet {

namespace {
std::atomic<ClockFn> TestClock{nullptr};

Stamp MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<Stamp>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
}  // namespace

Stamp NowMs() {
  ClockFn fn = TestClock.load(std::memory_order_acquire);
  return fn ? fn() : MonotonicMs();
}

void SleepMs(int ms) {
  if (ms <= 0) return;
  // 1500 ms becomes 1 s and 500000000 ns; nanosleep rejects a nanosecond part of a whole second.
  timespec req{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  timespec rem{};
  // A signal must not shorten a pacing sleep.
  while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

void SetClockForTesting(ClockFn fn) { TestClock.store(fn, std::memory_order_release); }

}  // namespace quillet
