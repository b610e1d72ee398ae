#include "Reconnect.h"

#include <sys/stat.h>

#include <cstdint>

#include "Clock.h"
#include "ConnectionEnd.h"
#include "Notices.h"
#include "Port.h"
#include "PortHandover.h"
#include "PortName.h"
#include "SerialState.h"

namespace quillet {

namespace {

// A network connect may take seconds; it is not retried as eagerly as a device node.
constexpr int NetworkRetryMs = 2000;

bool Auto = true;
PortDirs Dirs;
// The last connection ended by the serial thread's read or write error.
bool Lost = false;

// What the open connection is, noted while the device is still there to ask.
struct OpenRecord {
  std::uint32_t generation = 0;
  UsbIdentity identity;
};
OpenRecord Open;

struct WaitState {
  bool active = false;
  std::string port;
  int baud = 0;
  std::string frame;
  UsbIdentity identity;
  Stamp lastTry = 0;
};
WaitState Wait;

// The device watch's test: the node (through any links) exists and is no directory.
bool NodePresent(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The box of a loss is replaced by the wait.
void SwallowLossNotice() {
  int code = 0;
  std::string text;
  std::array<int, 4> args{};
  if (PeekNotice(code, text, args) && (code == 24 || code == 25)) TakeNotice(code, text, args);
}

void BeginWaitForLostPort() {
  const bool known = Open.generation == PortGeneration.load();
  BeginReconnectWait(SerialSettings.Port, SerialSettings.Baud, SerialSettings.Frame);
  if (known) Wait.identity = Open.identity;
}

// The node to open now, or empty: the same path, else the same adapter under a new name.
std::string Candidate() {
  if (IsNetworkPort(Wait.port)) return ElapsedMs(Wait.lastTry) > NetworkRetryMs ? Wait.port : std::string();
  if (NodePresent(Wait.port)) return Wait.port;
  return FindSameDevice(Wait.identity, Dirs);
}

bool TryReopen() {
  const std::string node = Candidate();
  if (node.empty()) return false;
  Wait.lastTry = NowMs();
  // (The end of the lost connection dropped what was queued for it.)
  const FrameParts f = ParseFrame(Wait.frame);
  if (TryOpenPort(node, Wait.baud, f.DataBits, f.Parity, f.StopBits) != 0 || Connected.load() != 2) return false;
  Wait.active = false;
  return true;
}

LinkEvent Step(bool mayReopen) {
  ServiceConnectionEnd();  // an end the serial thread brought about is noted first
  const bool lost = Lost;
  Lost = false;
  if (Connected.load(std::memory_order_acquire) == 2) {
    Wait.active = false;  // opened by the user meanwhile
    const std::uint32_t generation = PortGeneration.load();
    const std::string path = GetPortPath();
    if (Open.generation != generation) {
      Open.generation = generation;
      Open.identity = IdentityOf(path, Dirs);
    }
    // The device watch: with the option on, a vanished node starts the wait instead of
    // showing its box.
    if (!Auto || IsNetworkPort(path) || NodePresent(path)) return LinkEvent::None;
    ClosePort();
    BeginWaitForLostPort();
    return LinkEvent::WaitBegan;
  }
  if (lost && Auto && !Wait.active) {
    SwallowLossNotice();
    BeginWaitForLostPort();
    return mayReopen && TryReopen() ? LinkEvent::Reconnected : LinkEvent::WaitBegan;
  }
  if (!Wait.active || !mayReopen || AppStopRequested.load()) return LinkEvent::None;
  return TryReopen() ? LinkEvent::Reconnected : LinkEvent::None;
}

}  // namespace

bool AutoReconnect() { return Auto; }

void SetAutoReconnect(bool on) {
  Auto = on;
  if (!on) StopReconnectWait();
}

void SetReconnectDirs(const PortDirs& dirs) { Dirs = dirs; }

bool IsNetworkPort(const std::string& port) { return PortKindOf(port) != PortKind::Device; }

void BeginReconnectWait(const std::string& port, int baud, const std::string& frame) {
  Wait = WaitState{};
  Wait.active = !port.empty();
  Wait.port = port;
  Wait.baud = baud;
  Wait.frame = frame;
  Wait.lastTry = NowMs() - NetworkRetryMs - 1;
}

void StopReconnectWait() { Wait = WaitState{}; }
bool ReconnectWaiting() { return Wait.active; }
std::string ReconnectPort() { return Wait.active ? Wait.port : std::string(); }
std::string ReconnectStatusText() { return Wait.active ? "waiting for " + Wait.port : std::string(); }
std::string ReconnectedLine(const std::string& port) { return "\r\n[reconnected to " + port + "]\r\n"; }

void NoteConnectionEnd() {
  // ClosePort (the user, the device watch, a new open) empties the path before the end
  // runs; only the serial thread ends a connection and leaves its path.
  if (Connected.load(std::memory_order_acquire) != 2 && !GetPortPath().empty()) Lost = true;
}

LinkEvent ReconnectStep(bool mayReopen) {
  // A network connect processes events, so the timers may call in again meanwhile.
  static bool inStep = false;
  if (inStep) return LinkEvent::None;
  inStep = true;
  const LinkEvent e = Step(mayReopen);
  inStep = false;
  return e;
}

}  // namespace quillet
