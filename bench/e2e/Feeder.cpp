/*
 * Queues listing text and probes and pushes them through a non-blocking descriptor, noting when
 * each probe went out. Refill and Send append to pending_, and WriteSome takes bytes from
 * pendingPos_ on, so they leave in the order they were queued. generated_ is the stream offset of
 * the end of the queue and written_ that of the last byte accepted; a probe is stamped once
 * written_ reaches its endOffset.
 */
#include "Feeder.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace quillet::bench {

Feeder::Feeder(int masterFd, ListingStream& stream, std::uint64_t probeEvery)
    : fd_(masterFd), stream_(stream), probeEvery_(probeEvery), nextProbeAt_(probeEvery) {
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

void Feeder::QueueProbe() {
  const int index = static_cast<int>(probes_.size()) + 1;  // probe 0 is in the opening
  const std::string probe = ListingStream::Probe(index);
  pending_ += probe;
  generated_ += probe.size();
  probes_.push_back({index, generated_});
}

void Feeder::SendProbe() { QueueProbe(); }

void Feeder::Refill(std::size_t want) {
  if (pendingPos_ > (1u << 20)) {  // drop what went out already
    pending_.erase(0, pendingPos_);
    pendingPos_ = 0;
  }
  while (pending_.size() - pendingPos_ < want) {
    const std::size_t before = pending_.size();
    stream_.AppendLine(pending_);
    generated_ += pending_.size() - before;
    // Tested between whole lines, so a probe cannot split a colour sequence. The next threshold
    // counts from this probe's end: with probeEvery 20000, a probe ending at 20090 gives 40090.
    if (generated_ >= nextProbeAt_) {
      QueueProbe();
      nextProbeAt_ = generated_ + probeEvery_;
    }
  }
}

std::size_t Feeder::WriteSome(std::size_t max, int waitMs, std::uint64_t* refusals) {
  max = std::min(max, pending_.size() - pendingPos_);
  if (max == 0) return 0;
  ssize_t n = write(fd_, pending_.data() + pendingPos_, max);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
    // At most one refusal is counted per call. If the second write fails too, 0 is returned and
    // the bytes stay pending.
    if (refusals) ++*refusals;
    pollfd p{fd_, POLLOUT, 0};
    poll(&p, 1, waitMs);
    n = write(fd_, pending_.data() + pendingPos_, max);
  }
  if (n <= 0) return 0;
  pendingPos_ += static_cast<std::size_t>(n);
  written_ += static_cast<std::uint64_t>(n);
  const Seconds t = Now();
  // Probes lie in stream order, so the scan can stop at the first one not fully written.
  while (firstUnwritten_ < probes_.size() && probes_[firstUnwritten_].endOffset <= written_)
    probes_[firstUnwritten_++].writtenAt = t;
  return static_cast<std::size_t>(n);
}

void Feeder::Send(const std::string& bytes) {
  pending_ += bytes;
  generated_ += bytes.size();
  // A receiver that stopped reading must not hang the benchmark.
  const Seconds giveUp = Now() + 10;
  while (pending_.size() > pendingPos_ && Now() < giveUp) WriteSome(pending_.size() - pendingPos_, 50, nullptr);
}

FeedResult Feeder::Paced(double rate, double seconds) {
  FeedResult r;
  const auto total = static_cast<std::uint64_t>(std::llround(rate * seconds));
  const std::uint64_t start = written_;
  const Seconds t0 = Now(), giveUp = t0 + 2 * seconds + 5;  // a receiver that stopped reading
  while (written_ - start < total) {
    const Seconds t = Now();
    if (t > giveUp) break;
    const auto due = std::min<std::uint64_t>(total, static_cast<std::uint64_t>((t - t0) * rate));
    const std::uint64_t done = written_ - start;
    if (due > done) {
      // The shortfall as time: 2000 bytes at 400000 B/s are 5 ms.
      r.maxLagMs = std::max(r.maxLagMs, (due - done) * 1000.0 / rate);
      // Whole lines are generated, often more than is due; the cap on the write keeps the schedule
      // and the rest waits in pending_.
      Refill(due - done);
      WriteSome(due - done, 1, &r.refusals);
    } else {
      SleepFor(0.001);
    }
  }
  r.seconds = Now() - t0;
  r.bytes = written_ - start;
  return r;
}

FeedResult Feeder::FlatOut(double seconds) {
  FeedResult r;
  const std::uint64_t start = written_;
  const Seconds t0 = Now();
  while (Now() - t0 < seconds) {
    Refill(4096);
    WriteSome(4096, 10, &r.refusals);
  }
  r.seconds = Now() - t0;
  r.bytes = written_ - start;
  return r;
}

}  // namespace quillet::bench
