// A real pseudo-terminal pair: the slave stands in for the serial device, the test plays
// the device on the master.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "Clock.h"
#include "Rings.h"

namespace quillet::test {

class PtyPair {
 public:
  PtyPair() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    if (const char* name = ptsname(master_)) slave_ = name;
  }
  ~PtyPair() { CloseMaster(); }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool Ok() const { return master_ >= 0 && !slave_.empty(); }
  int Master() const { return master_; }
  const std::string& SlavePath() const { return slave_; }
  void CloseMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

  bool Send(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  bool Send(const std::string& s) { return Send(std::vector<std::uint8_t>(s.begin(), s.end())); }

  // Reads until count bytes arrived or nothing came for quietMs.
  std::vector<std::uint8_t> Receive(std::size_t count, int quietMs = 2000) {
    std::vector<std::uint8_t> out;
    std::uint8_t buf[4096];
    while (out.size() < count) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, quietMs) <= 0) break;
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      out.insert(out.end(), buf, buf + n);
    }
    return out;
  }

 private:
  int master_ = -1;
  std::string slave_;
};

// Polls cond every few ms for up to limitMs; for waiting on the other thread, not timing.
template <typename Cond>
bool WaitUntil(Cond cond, int limitMs = 3000) {
  const Stamp t0 = NowMs();
  while (!cond()) {
    if (ElapsedMs(t0) > limitMs) return cond();
    SleepMs(2);
  }
  return true;
}

// Takes n bytes out of RxRing as the main tick would, waiting up to limitMs for them.
inline std::vector<std::uint8_t> DrainRx(std::size_t n, int limitMs = 5000) {
  std::vector<std::uint8_t> out;
  out.reserve(n);
  const Stamp t0 = NowMs();
  std::uint8_t b = 0;
  while (out.size() < n && ElapsedMs(t0) <= limitMs) {
    if (RxGet(b, 0)) out.push_back(b);
    else SleepMs(1);
  }
  return out;
}

}  // namespace quillet::test
