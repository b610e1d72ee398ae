// Keeps every core busy while it lives, so that a hang bound is checked on a loaded
// machine (tests using it run alone: RUN_SERIAL).
#pragma once
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace quillet::testing {

class CpuHogs {
 public:
  CpuHogs() {
    const unsigned n = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < n; ++i)
      hogs_.emplace_back([this] {
        volatile unsigned long x = 0;
        while (!stop_.load(std::memory_order_relaxed)) x = x + 1;
      });
  }
  CpuHogs(const CpuHogs&) = delete;
  CpuHogs& operator=(const CpuHogs&) = delete;
  ~CpuHogs() {
    stop_.store(true);
    for (auto& t : hogs_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> hogs_;
};

}  // namespace quillet::testing
