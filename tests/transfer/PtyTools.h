// Test plumbing for the transfers: pty pairs, a stand-in serial thread that moves bytes
// between a pty and the rings, a scripted device on the other end, a proxy between two
// ptys that can damage or drop bytes, and child processes on a pty (lrzsz).
#pragma once
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quillet::testing {

// openpty with the slave in raw mode.  The terminal or the device program works on the
// slave; the master is the wire.
struct PtyPair {
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;
  int master = -1;
  int slave = -1;
};

// Copies fd -> RxRing and TxQueue -> fd, like the serial thread, but polling every
// millisecond so that long transfers stay quick.
class RingPump {
 public:
  explicit RingPump(int fd);
  ~RingPump();

 private:
  void Run();
  int fd_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The device end of a wire, driven by a test thread.
class ScriptedDevice {
 public:
  explicit ScriptedDevice(int fd) : fd_(fd) {}
  // One byte within timeoutMs.
  bool ReadByte(std::uint8_t& b, int timeoutMs);
  // Exactly n bytes (or fewer when timeoutMs passes without a byte).
  std::string Read(std::size_t n, int timeoutMs);
  // Skips bytes until b arrives; false when timeoutMs passes first.
  bool WaitFor(std::uint8_t b, int timeoutMs);
  // Everything that arrives until the line has been quiet for quietMs.
  std::string ReadUntilQuiet(int quietMs);
  void Write(std::string_view bytes);
  void WriteByte(std::uint8_t b) { Write(std::string_view(reinterpret_cast<const char*>(&b), 1)); }

 private:
  int fd_;
};

// Relays between two pty masters.  A filter sees each byte (with its index in that
// direction) and may change it; returning false drops it.  The device's output may
// come from another descriptor (deviceOut, a pipe) instead of deviceSide.
class PtyProxy {
 public:
  using Filter = std::function<bool(std::size_t index, std::uint8_t& b)>;
  PtyProxy(int terminalSide, int deviceSide, Filter toDevice, Filter toTerminal, int deviceOut = -1);
  ~PtyProxy();

 private:
  void Run();
  int terminalSide_, deviceSide_, deviceOut_;
  Filter toDevice_, toTerminal_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Runs a program with stdin and stdout on the tty fd (stderr to /dev/null), or with
// stdout on outFd when given.
pid_t SpawnOnTty(int ttyFd, const std::vector<std::string>& argv, int outFd = -1);

// A pipe, both ends closed by the destructor (or earlier with CloseWriteEnd).
// lrzsz's rx flushes its tty as it exits, which on a pty can discard its last ACK
// before the relay has read it; with its output on a pipe nothing is lost.
struct Pipe {
  Pipe();
  ~Pipe();
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void CloseWriteEnd();
  int read = -1;
  int write = -1;
};
// Exit status, or -1 after timeoutMs (the child is then killed).
int WaitChild(pid_t pid, int timeoutMs);

// A fresh empty directory for the test's files, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, std::string_view bytes);

}  // namespace quillet::testing
