// Watches the probe cells of Quillet's window through the X server: it finds the block
// once, then reads one pixel of it about every millisecond and notes each change of
// colour with its time.  Matching those against the times the probes were written
// gives how far the picture was behind the stream.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "BenchClock.h"
#include "Feeder.h"

namespace quillet::bench {

struct Sighting {
  Seconds at;
  std::uint32_t rgb;  // 0xRRGGBB
};

struct LagFigures {
  std::size_t probes = 0, seen = 0;
  double medianMs = 0, p95Ms = 0, maxMs = 0;
};

class ProbeWatch {
 public:
  ProbeWatch() = default;
  ~ProbeWatch();
  ProbeWatch(const ProbeWatch&) = delete;
  ProbeWatch& operator=(const ProbeWatch&) = delete;

  bool Open(unsigned long window);  // on $DISPLAY
  // Finds the block painted in rgb (waits for it up to timeout); false when not found.
  bool Locate(std::uint32_t rgb, Seconds timeout);
  void Start();
  void Stop();
  // Waits until the watched pixel shows rgb at or after `since`; the time seen, or -1.
  Seconds WaitFor(std::uint32_t rgb, Seconds since, Seconds timeout);
  std::vector<Sighting> Sightings();
  int X() const { return x_; }
  int Y() const { return y_; }

  // Latency of each probe written in [from, to): time from its write to its first sighting.
  static LagFigures Match(const std::vector<ProbeMark>& probes, const std::vector<Sighting>& seen,
                          const std::uint32_t (&rgbOfColour)[8], Seconds from, Seconds to);

 private:
  std::uint32_t ReadPixel();
  void Loop();

  void* display_ = nullptr;  // Display*, kept out of this header
  unsigned long window_ = 0;
  int x_ = -1, y_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Sighting> sightings_;
};

}  // namespace quillet::bench
