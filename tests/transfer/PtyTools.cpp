/*
 * Moves bytes between descriptors, the rings and child processes, so that a transfer can run over
 * a real tty inside one test. RingPump and PtyProxy each work on a thread that runs from
 * constructor to destructor, while ScriptedDevice works on the caller's thread. These three only
 * borrow their descriptors, which must stay open until they are done; PtyPair and Pipe own theirs.
 * A test therefore creates the pair or pipe first and the relay after it, so that destruction
 * joins the thread before the descriptors close.
 */
#include "PtyTools.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "Rings.h"

extern char** environ;

namespace quillet::testing {

namespace {

// A signal restarts the wait with the full timeout. A hangup without data counts as not readable.
bool WaitReadable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  int r;
  do {
    r = ::poll(&p, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  return r > 0 && (p.revents & POLLIN);
}

// Carries on after short writes and, when a non-blocking descriptor is full, waits up to 10 ms at
// a time for room. Any other error ends it with the rest unsent, and the caller is not told.
void WriteAll(int fd, const std::uint8_t* data, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 10);
        continue;
      }
      return;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
}

}  // namespace

PtyPair::PtyPair() {
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    throw std::runtime_error("openpty failed");
  }
  // Without raw mode the tty would echo input, translate line ends and act on control bytes, which
  // would alter binary blocks.
  termios t{};
  ::tcgetattr(slave, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(slave, TCSANOW, &t);
}

PtyPair::~PtyPair() {
  if (slave >= 0) ::close(slave);
  if (master >= 0) ::close(master);
}

// The thread starts inside the initializer list, so thread_ must stay the last member: Run already
// uses fd_ and stop_.
RingPump::RingPump(int fd) : fd_(fd), thread_([this] { Run(); }) {}

RingPump::~RingPump() {
  stop_ = true;
  thread_.join();
}

void RingPump::Run() {
  std::uint8_t buffer[250];
  while (!stop_) {
    if (WaitReadable(fd_, 1)) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n > 0) RxPut(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)));
    }
    // Take everything queued, like the serial thread's transmit phase.
    std::uint32_t r = TxQueue.read.load(std::memory_order_relaxed);
    // The acquire load keeps the buffer reads below from moving ahead of it.
    const std::uint32_t w = TxQueue.write.load(std::memory_order_acquire);
    std::size_t n = 0;
    // Equal indexes mean an empty queue. One pass takes at most 250 bytes, and the index wraps
    // from TxQueueSize - 1 to 0.
    while (r != w && n < sizeof buffer) {
      buffer[n++] = TxQueue.buffer[r];
      r = (r + 1) % TxQueueSize;
    }
    if (n > 0) {
      WriteAll(fd_, buffer, n);
      // Published only after WriteAll returns, so the slots do not count as free while their bytes
      // are still on the way.
      TxQueue.read.store(r, std::memory_order_release);
    }
  }
}

bool ScriptedDevice::ReadByte(std::uint8_t& b, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Recomputed on each pass, so early wakeups do not extend the deadline. Rounding to whole
    // milliseconds gives 0 near the end, which polls without waiting.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() < 0) return false;
    if (!WaitReadable(fd_, static_cast<int>(left.count()))) continue;
    const ssize_t n = ::read(fd_, &b, 1);
    if (n == 1) return true;
  }
}

// The timeout starts anew for each byte: Read(3, 100) can take nearly 300 ms.
std::string ScriptedDevice::Read(std::size_t n, int timeoutMs) {
  std::string s;
  std::uint8_t b = 0;
  while (s.size() < n && ReadByte(b, timeoutMs)) s.push_back(static_cast<char>(b));
  return s;
}

bool ScriptedDevice::WaitFor(std::uint8_t expected, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::uint8_t b = 0;
  // Here the deadline covers the whole search, however many other bytes arrive; the short reads of
  // 10 ms let it be checked often.
  while (std::chrono::steady_clock::now() < end) {
    if (ReadByte(b, 10) && b == expected) return true;
  }
  return false;
}

std::string ScriptedDevice::ReadUntilQuiet(int quietMs) {
  std::string s;
  std::uint8_t b = 0;
  while (ReadByte(b, quietMs)) s.push_back(static_cast<char>(b));
  return s;
}

void ScriptedDevice::Write(std::string_view bytes) {
  WriteAll(fd_, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// thread_ is declared last, so the filters and descriptors are in place before Run starts.
PtyProxy::PtyProxy(int terminalSide, int deviceSide, Filter toDevice, Filter toTerminal, int deviceOut)
    : terminalSide_(terminalSide),
      deviceSide_(deviceSide),
      deviceOut_(deviceOut < 0 ? deviceSide : deviceOut),
      toDevice_(std::move(toDevice)),
      toTerminal_(std::move(toTerminal)),
      thread_([this] { Run(); }) {}

PtyProxy::~PtyProxy() {
  stop_ = true;
  thread_.join();
}

void PtyProxy::Run() {
  std::size_t counts[2] = {0, 0};
  while (!stop_) {
    pollfd p[2] = {{terminalSide_, POLLIN, 0}, {deviceOut_, POLLIN, 0}};
    // The 5 ms limit lets the loop notice stop_ on a silent line.
    if (::poll(p, 2, 5) <= 0) continue;
    for (int side = 0; side < 2; ++side) {
      if (!(p[side].revents & POLLIN)) continue;
      std::uint8_t in[512];
      const ssize_t n = ::read(p[side].fd, in, sizeof in);
      if (n <= 0) continue;
      std::uint8_t out[512];
      std::size_t m = 0;
      // Filters run on the relay thread, so state they share with the test needs synchronization.
      // An empty filter passes everything.
      const Filter& filter = side == 0 ? toDevice_ : toTerminal_;
      for (ssize_t i = 0; i < n; ++i) {
        std::uint8_t b = in[i];
        const bool keep = !filter || filter(counts[side], b);
        // Dropped bytes count too: after a filter drops index 2, the next byte is index 3.
        ++counts[side];
        if (keep) out[m++] = b;
      }
      WriteAll(side == 0 ? deviceSide_ : terminalSide_, out, m);
    }
  }
}

Pipe::Pipe() {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  read = fds[0];
  write = fds[1];
}

Pipe::~Pipe() {
  CloseWriteEnd();
  if (read >= 0) ::close(read);
}

void Pipe::CloseWriteEnd() {
  if (write >= 0) ::close(write);
  // Keeps the destructor from closing the same number again, which may by then belong to another
  // descriptor.
  write = -1;
}

pid_t SpawnOnTty(int ttyFd, const std::vector<std::string>& argv, int outFd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ttyFd, 0);
  posix_spawn_file_actions_adddup2(&actions, outFd >= 0 ? outFd : ttyFd, 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The pointers refer to the strings in argv, which outlive the spawn call; the list must end in
  // a null pointer.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error instead of setting errno.
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

int WaitChild(pid_t pid, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    // An exit code comes back as it is; death by a signal gives 128 plus its number, so SIGTERM
    // (15) gives 143.
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (std::chrono::steady_clock::now() > end) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      // The child has been reaped by the blocking wait above, so no zombie remains.
      return -1;
    }
    ::usleep(5000);
  }
}

TempDir::TempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "quillet-transfer-XXXXXX").string();
  if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  // mkdtemp replaces the X's in place, so the name is copied only afterwards.
  dir_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports a failed removal without throwing out of the destructor.
  std::filesystem::remove_all(dir_, ec);
}

// A file that cannot be opened reads as an empty string.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace quillet::testing
