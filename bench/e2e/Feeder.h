// Writes the listing to the pty master: paced at a fixed rate, or as fast as the
// receiver takes it.  A receiver that falls behind fills the pty buffer, the writes
// stop going through, and the feeder measures what it actually got through.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "ListingStream.h"

namespace quillet::bench {

struct FeedResult {
  std::uint64_t bytes = 0;
  double seconds = 0;
  double maxLagMs = 0;         // paced: the furthest the writes fell behind the schedule
  std::uint64_t refusals = 0;  // writes the full pty buffer refused
  double Rate() const { return seconds > 0 ? bytes / seconds : 0; }
};

struct ProbeMark {
  int index;
  std::uint64_t endOffset;  // stream offset just after the probe's bytes
  Seconds writtenAt = -1;   // when the write holding its last byte returned
};

class Feeder {
 public:
  // The master is switched to non-blocking; probes go in about every probeEvery bytes.
  Feeder(int masterFd, ListingStream& stream, std::uint64_t probeEvery);

  // Writes these bytes whole (opening, marker block), waiting for room as needed.
  void Send(const std::string& bytes);
  // Queues a probe now (it goes out with the next Send or feed).
  void SendProbe();
  FeedResult Paced(double bytesPerSecond, double seconds);
  FeedResult FlatOut(double seconds);

  const std::vector<ProbeMark>& Probes() const { return probes_; }
  std::uint64_t Written() const { return written_; }

 private:
  void QueueProbe();
  void Refill(std::size_t want);
  // One write of at most max pending bytes; waits up to waitMs for room first when the
  // buffer is full.  Returns the bytes written.
  std::size_t WriteSome(std::size_t max, int waitMs, std::uint64_t* refusals);

  int fd_;
  ListingStream& stream_;
  std::uint64_t probeEvery_;
  std::uint64_t nextProbeAt_;
  std::string pending_;        // generated, not yet written, from pendingPos_
  std::size_t pendingPos_ = 0;
  std::uint64_t generated_ = 0;  // stream offset of the end of pending_
  std::uint64_t written_ = 0;
  std::vector<ProbeMark> probes_;
  std::size_t firstUnwritten_ = 0;  // first probe not yet stamped
};

}  // namespace quillet::bench
