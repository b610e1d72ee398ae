#include "ConsoleOut.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cerrno>
#include <csignal>
#include <cstdint>

namespace quillet {

namespace {

// How the current standard output is written without ever blocking.
enum class Way : int {
  Drop,       // no standard output at all
  Direct,     // a regular file or block device: writes do not wait for a reader
  Socket,     // send() with MSG_DONTWAIT | MSG_NOSIGNAL
  Private,    // a pipe, FIFO or terminal reopened as a non-blocking description of our own
  PollFirst,  // could not be reopened: poll() before each write of at most PIPE_BUF bytes
};

// The standard output that was looked at last (device and inode), how to write to it,
// and the private descriptor when there is one.  Standard output does not change while
// the program runs; tests that redirect it get a fresh look.
std::atomic<std::uint64_t> SeenDev{0}, SeenIno{0};
std::atomic<int> SeenWay{-1};
std::atomic<int> PrivateFd{-1};

void IgnoreSigpipe() {
  struct sigaction sa {};
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGPIPE, &sa, nullptr);
}

Way Choose(const struct stat& st) {
  if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)) return Way::Direct;
  if (S_ISSOCK(st.st_mode)) return Way::Socket;
  // O_NONBLOCK set on descriptor 1 itself would reach the shell and the other programs
  // of a pipeline, which share its description: a description of our own takes it.
  const int fd = ::open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Way::PollFirst;
  // The superseded descriptor stays open: another thread may still be writing to it.
  PrivateFd.store(fd);
  return Way::Private;
}

Way CurrentWay() {
  struct stat st {};
  if (::fstat(STDOUT_FILENO, &st) != 0) return Way::Drop;
  const auto dev = static_cast<std::uint64_t>(st.st_dev), ino = static_cast<std::uint64_t>(st.st_ino);
  const int seen = SeenWay.load();
  if (seen >= 0 && SeenDev.load() == dev && SeenIno.load() == ino) return static_cast<Way>(seen);
  IgnoreSigpipe();
  const Way way = Choose(st);
  SeenDev.store(dev);
  SeenIno.store(ino);
  SeenWay.store(static_cast<int>(way));
  return way;
}

// One write attempt of what fits; the rest of a line that does not fit is dropped.
ssize_t WriteSome(Way way, const char* data, std::size_t size) {
  switch (way) {
    case Way::Drop: return -1;
    case Way::Direct: return ::write(STDOUT_FILENO, data, size);
    case Way::Socket: return ::send(STDOUT_FILENO, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    case Way::Private: return ::write(PrivateFd.load(), data, size);
    case Way::PollFirst: {
      pollfd p{STDOUT_FILENO, POLLOUT, 0};
      if (::poll(&p, 1, 0) != 1 || !(p.revents & POLLOUT)) return -1;
      return ::write(STDOUT_FILENO, data, size < PIPE_BUF ? size : PIPE_BUF);
    }
  }
  return -1;
}

}  // namespace

void PrepareConsoleOutput() { CurrentWay(); }

void WriteToStdout(const char* data, std::size_t size) {
  const Way way = CurrentWay();
  while (size > 0) {
    const ssize_t n = WriteSome(way, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // full (EAGAIN), closed (EPIPE) or failed: dropped
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace quillet
