// Makes one kind of port call of the serial thread hang, as a call stuck in a driver
// would, until the test releases it (through the serial thread's call seam).
#pragma once
#include <atomic>

#include "Clock.h"
#include "PortCallSeam.h"

namespace quillet::test {

class StuckCall {
 public:
  explicit StuckCall(int step) {
    step_.store(step);
    entered_.store(false);
    released_.store(false);
    SetPortCallSeamForTesting(&Seam);
  }
  ~StuckCall() {
    Release();
    SetPortCallSeamForTesting(nullptr);
  }
  StuckCall(const StuckCall&) = delete;
  StuckCall& operator=(const StuckCall&) = delete;

  // True once the serial thread is inside the stuck call.
  bool Entered() const { return entered_.load(); }
  void Release() { released_.store(true); }

 private:
  static void Seam(int step) {
    if (step != step_.load() || released_.load()) return;
    entered_.store(true);
    while (!released_.load()) SleepMs(1);
  }
  static inline std::atomic<int> step_{0};
  static inline std::atomic<bool> entered_{false};
  static inline std::atomic<bool> released_{false};
};

}  // namespace quillet::test
