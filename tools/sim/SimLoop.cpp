#include <cstdio>
#include "SimLoop.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace quillet {
namespace {

// Output waits here while nobody reads the device; beyond this it is dropped.
constexpr std::size_t kMaxPending = 1 << 20;

Ms nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void flush(int fd, std::string& pending) {
  while (!pending.empty()) {
    const ssize_t n = ::write(fd, pending.data(), pending.size());
    if (n <= 0) return;  // EAGAIN: the terminal is not reading; try when writable
    pending.erase(0, static_cast<std::size_t>(n));
  }
}

}  // namespace

namespace {

// The program as LIST shows it, then a line with the input bytes the board dropped.
void writeProgram(const Basic& board, const std::string& path) {
  if (path.empty()) return;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    const std::string text = board.program().listing();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fprintf(f, "dropped %llu\n", static_cast<unsigned long long>(board.dropped()));
    std::fclose(f);
  }
}

}  // namespace

bool runBoard(Pty& pty, const BoardOptions& options, int stopFd, const std::string& programFile) {
  std::string pending;
  Basic board(options, [&pending](std::string_view s) {
    if (pending.size() + s.size() <= kMaxPending) pending.append(s);
  });
  board.start(nowMs());
  std::array<char, 4096> buf{};
  for (;;) {
    flush(pty.master(), pending);
    const Ms wake = board.nextWakeup();
    const int timeout = wake == kNever ? -1 : static_cast<int>(std::clamp<Ms>(wake - nowMs(), 0, 60000));
    std::array<pollfd, 3> fds{{{pty.master(), static_cast<short>(POLLIN | (pending.empty() ? 0 : POLLOUT)), 0},
                               {pty.closeWatch(), POLLIN, 0},
                               {stopFd, POLLIN, 0}}};
    if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
      writeProgram(board, programFile);
      return false;
    }
    if (fds[2].revents) {
      signalfd_siginfo info{};
      if (::read(stopFd, &info, sizeof info) == sizeof info && info.ssi_signo == SIGUSR1) return true;
      writeProgram(board, programFile);
      return false;
    }
    // A close is taken before the reads: what comes after it is for the next user of
    // the device, not for a transfer whose peer has left.
    if (fds[1].revents & POLLIN) {
      pty.onClosed();
      board.lineClosed(nowMs());
    }
    if (fds[0].revents & POLLIN) {
      ssize_t n;
      while ((n = ::read(pty.master(), buf.data(), buf.size())) > 0)
        board.receive(std::string_view(buf.data(), static_cast<std::size_t>(n)), nowMs());
    } else if (fds[0].revents & (POLLHUP | POLLERR)) {
      // Not expected while our own slave descriptor is open; do not spin on it.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    board.tick(nowMs());
  }
}

}  // namespace quillet
