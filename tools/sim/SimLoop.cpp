#include "SimLoop.h"

#include <cstdio>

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

#include "LineRate.h"

namespace quillet {
namespace {

// Output waits here while nobody reads the device; beyond this it is dropped.
constexpr std::size_t kMaxPending = 1 << 20;

Ms nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Writes what the line carries now.
void flush(int fd, std::string& pending, LineRate& rate, Ms now) {
  while (!pending.empty()) {
    const std::size_t room = std::min(pending.size(), rate.allowance(now));
    if (room == 0) return;
    const ssize_t n = ::write(fd, pending.data(), room);
    if (n <= 0) return;  // EAGAIN: the terminal is not reading; try when writable
    rate.spend(static_cast<std::size_t>(n));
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
  LineRate inRate(options.baud), outRate(options.baud);
  // Bytes taken from the pty that the board has not read yet (it was busy with a
  // line): they count as still on the line.
  std::string held;
  std::array<char, 4096> buf{};
  for (;;) {
    Ms now = nowMs();
    flush(pty.master(), pending, outRate, now);
    if (!held.empty() && board.readsInput(now)) {
      const std::size_t n = std::min(held.size(), inRate.allowance(now));
      const std::size_t taken = board.receive(std::string_view(held).substr(0, n), now);
      inRate.spend(taken);
      held.erase(0, taken);
    }
    // Read the pty only when the line has room and nothing is held back.
    const bool wantInput = held.empty() && board.readsInput(now) && inRate.allowance(now) > 0;
    Ms wake = board.nextWakeup();
    if (!pending.empty() && outRate.limited()) wake = std::min(wake, outRate.nextByteAt(now));
    if (!board.readsInput(now)) wake = std::min(wake, board.readsInputAt());
    else if (!held.empty() || inRate.allowance(now) == 0) wake = std::min(wake, inRate.nextByteAt(now));
    const int timeout = wake == kNever ? -1 : static_cast<int>(std::clamp<Ms>(wake - now, 0, 60000));
    const bool wantOutput = !pending.empty() && outRate.allowance(now) > 0;
    std::array<pollfd, 3> fds{{{pty.master(), static_cast<short>((wantInput ? POLLIN : 0) | (wantOutput ? POLLOUT : 0)), 0},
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
    now = nowMs();
    // A close is taken before the reads: what comes after it is for the next user of
    // the device, not for a transfer whose peer has left.
    if (fds[1].revents & POLLIN) {
      pty.onClosed();
      board.lineClosed(now);
    }
    if (fds[0].revents & POLLIN) {
      ssize_t n;
      std::size_t room;
      while ((room = std::min(buf.size(), inRate.allowance(now))) > 0 && held.empty() &&
             (n = ::read(pty.master(), buf.data(), room)) > 0) {
        const std::string_view got(buf.data(), static_cast<std::size_t>(n));
        const std::size_t taken = board.receive(got, now);
        inRate.spend(taken);
        held.assign(got.substr(taken));
      }
    } else if (fds[0].revents & (POLLHUP | POLLERR)) {
      // Not expected while our own slave descriptor is open; do not spin on it.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    board.tick(nowMs());
  }
}

}  // namespace quillet
