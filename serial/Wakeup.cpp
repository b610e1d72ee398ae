#include "Wakeup.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace quillet {

namespace {

int MakeEventFd() { return eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

int SerialFd() {
  static const int fd = MakeEventFd();
  return fd;
}

int WindowFd() {
  static const int fd = MakeEventFd();
  return fd;
}

void Signal(int fd) {
  const std::uint64_t one = 1;
  if (fd >= 0) [[maybe_unused]] ssize_t n = write(fd, &one, sizeof one);
}

void Take(int fd) {
  std::uint64_t count;
  if (fd >= 0) [[maybe_unused]] ssize_t n = read(fd, &count, sizeof count);
}

// Set from the first notice until the window takes it: one write per drain at most.
std::atomic<bool> WindowNotified{false};

}  // namespace

void WakeSerialThread() { Signal(SerialFd()); }
int SerialWakeFd() { return SerialFd(); }
void TakeSerialWakeups() { Take(SerialFd()); }

void NotifyWindowOfRx() {
  if (!WindowNotified.exchange(true)) Signal(WindowFd());
}
int WindowWakeFd() { return WindowFd(); }
void TakeWindowWakeups() {
  WindowNotified.store(false);
  Take(WindowFd());
}

}  // namespace quillet
