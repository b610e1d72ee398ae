#include "SerialThread.h"

#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "Clock.h"
#include "Diag.h"
#include "Notices.h"
#include "PortCallSeam.h"
#include "PortHandover.h"
#include "PortRequests.h"
#include "Rings.h"
#include "RxTrace.h"
#include "SerialState.h"
#include "TelnetFilter.h"
#include "Wakeup.h"

namespace quillet {

namespace {

constexpr std::size_t ChunkMax = 250;
constexpr int TurnMs = 20;
constexpr int PhaseMs = 10;
constexpr int StreamGapMs = 4;
constexpr std::size_t StackBytes = 4u << 20;

std::atomic<bool> StopRequested{false};
pthread_t ThreadHandle{};
std::atomic<PortCallSeamFn> CallSeam{nullptr};

constexpr int IoControlStep = 3;
constexpr int BreakMs = 250;  // a network port's break: on, and off again this much later
// Bytes on their way to a network port: the filter's commands and one escaped chunk.
constexpr std::size_t WireMax = TelnetFilter::OutputMax + 2 * ChunkMax;

void CountDownSync() {
  std::uint8_t c = SerialSyncCount.load();
  while (c != 0 && !SerialSyncCount.compare_exchange_weak(c, static_cast<std::uint8_t>(c - 1))) {
  }
}

void CountDownPasteLineCRs() {
  int c = PasteLineCRs.load();
  while (c > 0 && !PasteLineCRs.compare_exchange_weak(c, c - 1)) {
  }
}

bool Transient(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == EINTR; }

// The connection this thread works on: the descriptor and path it saw when it began.
struct Link {
  int fd = -1;
  std::uint32_t generation = 0;
  std::string path;
  PortKind kind = PortKind::Device;
  bool fresh = false;  // taken up this turn

  // Network ports only: the telnet layer, bytes taken for the wire but not yet sent, and
  // when a break that is on must be switched off.
  TelnetFilter telnet;
  std::uint8_t wire[WireMax];
  std::size_t wireLen = 0, wireSent = 0;
  Stamp breakOffAt = 0;
  Stamp linesReadAt = -1;  // the modem lines' last TIOCMGET; -1: not yet on this connection
  // What the wait before this turn's receive phase saw of the port (poll's revents),
  // so that the phase need not ask again; -1: the wait did not look.
  int portEvents = -1;

  bool Online() const {
    return fd >= 0 && Connected.load() == 2 && PortGeneration.load() == generation;
  }

  // Picks up a connection opened since the last turn.
  void Follow() {
    if (Connected.load(std::memory_order_acquire) != 2) return;
    std::uint32_t g = PortGeneration.load();
    if (g == generation) return;
    for (;;) {
      fd = PortFd.load();
      kind = OpenPortKind.load();
      path = GetPortPath();
      const std::uint32_t again = PortGeneration.load();
      if (again == g) break;
      g = again;
    }
    generation = g;
    wireLen = wireSent = 0;
    breakOffAt = 0;
    linesReadAt = -1;
    portEvents = -1;
    if (kind == PortKind::Rfc2217) telnet.Start();
  }

  // Runs one call on the descriptor unless the connection went away; announces the call
  // in ThreadCallFd first so that ClosePort never closes the descriptor under it.
  template <typename Fn>
  long Call(int step, bool& skipped, Fn fn) {
    ThreadCallFd.store(fd);
    skipped = !Online();
    long r = 0;
    int err = 0;
    if (!skipped) {
      SerialBusyStep.store(step);
      if (PortCallSeamFn seam = CallSeam.load()) seam(step);
      r = fn();
      err = errno;
      SerialBusyStep.store(0);
    }
    ThreadCallFd.store(-1);
    if (fd >= 0 && OrphanFd.load() == fd) {
      // ClosePort gave up waiting for this call and left the close to us.  Let go of the
      // descriptor before closing it, so its number, once reused, is never ours again.
      const int mine = fd;
      fd = -1;
      skipped = true;
      CloseOrphan(mine);
      return 0;
    }
    errno = err;
    return r;
  }

  // A descriptor ClosePort had to leave to us because we were inside a call on it.
  static void CloseOrphan(int only) {
    int o = OrphanFd.load();
    if (o < 0 || (only >= 0 && o != only)) return;
    if (OrphanFd.compare_exchange_strong(o, -1)) {
      SerialBusyStep.store(1);
      ::close(o);
      SerialBusyStep.store(0);
    }
  }

  // A real failure: take the descriptor over; only if it is still this connection's do
  // we end the connection, raise the notice and close.  Either way we let go of it.
  void Fail(int code) {
    int expected = fd;
    if (fd >= 0 && PortFd.compare_exchange_strong(expected, -1)) {
      Connected.store(0);
      // Nothing queued for this connection may go out on the next one.
      TxDiscardAll();
      RaiseNotice(code, path);
      SerialBusyStep.store(1);
      ::close(fd);
      SerialBusyStep.store(0);
    }
    fd = -1;
  }
};

// A hung-up tty reads as 0 bytes, so ask poll() for the hang-up itself.
bool HungUp(Link& link) {
  short revents = 0;
  if (link.portEvents >= 0) {
    revents = static_cast<short>(link.portEvents);  // the wait just looked
  } else {
    pollfd p{link.fd, POLLIN, 0};
    bool skipped = false;
    const long r = link.Call(6, skipped, [&] { return static_cast<long>(::poll(&p, 1, 0)); });
    if (skipped || r <= 0) return false;
    revents = p.revents;
  }
  link.portEvents = -1;
  if (revents & (POLLERR | POLLNVAL)) return true;
  // With data still waiting and room for it, read it first; the hang-up is seen next turn.
  return (revents & POLLHUP) && (!(revents & POLLIN) || RxRing.Free() == 0);
}

// How the receive phase ended.
enum class Received { Nothing, Some, Plenty };

// A pty or a driver holds a few KB: a phase that read this much found it (nearly) full,
// and the sender is waiting for room.
constexpr long PlentyBytes = 2048;

Received ReceivePhase(Link& link, std::uint8_t* buf, Stamp s, Stamp& t) {
  if (HungUp(link)) {
    link.Fail(24);
    return Received::Nothing;
  }
  long n = 0, total = 0;
  bool full = false;  // the last read filled its chunk: the driver may hold more
  do {
    SerialInRead.store(true);
    // Never take more from the driver than RxRing has room for: the rest waits there.
    const std::size_t room = std::min<std::size_t>(ChunkMax, RxRing.Free());
    n = 0;
    long data = 0;
    if (room > 0) {
      bool skipped = false;
      n = link.Call(6, skipped, [&] { return static_cast<long>(::read(link.fd, buf, room)); });
      if (n < 0 && Transient(errno)) n = 0;
      // A socket that reads as nothing has been closed by the far end.
      else if (n == 0 && !skipped && link.kind != PortKind::Device) n = -1;
      data = n;
      if (n > 0 && link.kind == PortKind::Rfc2217) {
        data = static_cast<long>(link.telnet.Receive(buf, static_cast<std::size_t>(n)));
        PublishModemLines(link.telnet.Lines());
      }
    }
    if (data > 0) {
      total += data;
      LastRxTime.store(NowMs());
      const std::span<const std::uint8_t> chunk(buf, static_cast<std::size_t>(data));
      if (DiagMode.load() == 1) RxTrace(chunk);
      for (std::uint8_t b : chunk)
        if (b == 10) CountDownPasteLineCRs();
      RxPut(chunk);
      NotifyWindowOfRx();
    } else if (n < 0) {
      link.Fail(24);
    }
    t = NowMs();
    SerialInRead.store(false);
    // A read that found less than it could take has emptied the driver for now: asking
    // again at once would only return nothing.
    full = n > 0 && static_cast<std::size_t>(n) == room;
  } while (full && link.Online() && t <= s + PhaseMs);
  if (total >= PlentyBytes || (full && link.Online())) return Received::Plenty;
  return total > 0 ? Received::Some : Received::Nothing;
}

// One ioctl on the descriptor, through the hand-over rule like every read and write.
void IoControl(Link& link, unsigned long request, void* arg) {
  bool skipped = false;
  (void)link.Call(IoControlStep, skipped, [&] { return static_cast<long>(::ioctl(link.fd, request, arg)); });
}

// A network port's requests become COM-PORT-OPTION commands for the telnet layer.
void CarryOutNetworkRequest(Link& link, const PortRequest& req) {
  if (link.kind != PortKind::Rfc2217) return;  // raw TCP carries bytes only
  TelnetFilter& t = link.telnet;
  switch (req.Kind) {
    case PortRequestKind::RaiseLines:
    case PortRequestKind::DropLines: {
      const bool on = req.Kind == PortRequestKind::RaiseLines;
      if (req.Mask & TIOCM_DTR) t.RequestControl(on ? TelnetFilter::DtrOn : TelnetFilter::DtrOff);
      if (req.Mask & TIOCM_RTS) t.RequestControl(on ? TelnetFilter::RtsOn : TelnetFilter::RtsOff);
      break;
    }
    case PortRequestKind::Break:
      t.RequestControl(TelnetFilter::BreakOn);
      link.breakOffAt = NowMs() + BreakMs;
      break;
    case PortRequestKind::Configure:
      t.RequestLineSettings(req.Baud, req.DataBits, req.Parity, req.StopBits);
      break;
  }
}

// The window's requests, carried out between chunks.  A break holds the line for about
// 250 ms inside the driver: the heartbeat is refreshed before each call so that only a
// call that really hangs shows as busy.
void CarryOutRequests(Link& link) {
  PortRequest req;
  if (link.kind != PortKind::Device) {
    while (link.Online() && TakePortRequest(link.generation, req)) CarryOutNetworkRequest(link, req);
    if (link.breakOffAt != 0 && NowMs() >= link.breakOffAt) {
      link.breakOffAt = 0;
      if (link.kind == PortKind::Rfc2217) link.telnet.RequestControl(TelnetFilter::BreakOff);
    }
    return;
  }
  while (link.Online() && TakePortRequest(link.generation, req)) {
    SerialCycleTime.store(NowMs());
    switch (req.Kind) {
      case PortRequestKind::RaiseLines: IoControl(link, TIOCMBIS, &req.Mask); break;
      case PortRequestKind::DropLines: IoControl(link, TIOCMBIC, &req.Mask); break;
      case PortRequestKind::Break: {
        bool skipped = false;
        (void)link.Call(IoControlStep, skipped, [&] { return static_cast<long>(::ioctl(link.fd, TCSBRK, 0)); });
        break;
      }
      case PortRequestKind::Configure: break;  // a device was configured by OpenPort
    }
  }
}

// The modem lines for the status line, at most once per turn's length: turns come
// early when bytes are ready, and on some USB adapters TIOCMGET is a round trip.
void PollModemLines(Link& link) {
  if (link.kind == PortKind::Rfc2217) PublishModemLines(link.telnet.Lines());
  if (link.kind != PortKind::Device) return;  // raw TCP: the lines stay unknown
  if (link.linesReadAt >= 0 && !(ElapsedMs(link.linesReadAt) >= TurnMs)) return;
  link.linesReadAt = NowMs();
  int bits = 0;
  bool skipped = false;
  const long r = link.Call(IoControlStep, skipped, [&] { return static_cast<long>(::ioctl(link.fd, TIOCMGET, &bits)); });
  if (skipped) return;
  PublishModemLines(r == 0 ? ModemLineState{bits, ModemLinesShown} : ModemLineState{});
}

// Between turns: wait until the port has bytes for RxRing, the window has queued bytes
// or a request (WakeSerialThread), a close or flush waits for us, or waitMs passed.
// Right after a turn that received, first wait a few milliseconds for transmit work
// only, so that a stream arrives in chunks rather than in one turn per byte.
void WaitForWork(Link& link, int waitMs, bool received) {
  if (SerialSyncCount.load() != 0 || !TxQueue.Empty() || link.wireSent != link.wireLen) return;
  if (link.kind == PortKind::Rfc2217 && !link.telnet.Output().empty()) return;
  if (received) {
    pollfd wake{SerialWakeFd(), POLLIN, 0};
    const int gap = std::min(waitMs, StreamGapMs);
    if (::poll(&wake, 1, gap) > 0) {
      TakeSerialWakeups();
      return;
    }
    waitMs -= gap;
  }
  // The port too when it is open and RxRing has room for what it brings; the wake-up alone
  // otherwise (also when the connection went away under the call).
  pollfd p[2] = {{SerialWakeFd(), POLLIN, 0}, {link.fd, POLLIN, 0}};
  bool skipped = true;
  long r = 0;
  if (link.Online() && RxRing.Free() > 0)
    r = link.Call(6, skipped, [&] { return static_cast<long>(::poll(p, 2, waitMs)); });
  if (skipped) r = ::poll(p, 1, waitMs);
  if (r > 0 && (p[0].revents & POLLIN)) TakeSerialWakeups();
  // The port's state as the receive phase would ask for it (nothing to report is 0).
  if (!skipped && r >= 0) link.portEvents = p[1].revents;
}

// One write; a socket is written without SIGPIPE (a reset connection is an error).
long SendBytes(Link& link, const std::uint8_t* bytes, std::size_t n) {
  bool skipped = false;
  long w = link.Call(7, skipped, [&] {
    return static_cast<long>(link.kind == PortKind::Device ? ::write(link.fd, bytes, n)
                                                           : ::send(link.fd, bytes, n, MSG_NOSIGNAL));
  });
  if (w < 0 && Transient(errno)) w = 0;  // driver or socket buffer full: retry in the window
  return w;
}

// The transmit phase of an RFC 2217 port: the telnet layer's commands go first, then the
// queued bytes with every 0xFF doubled.  What is taken from TxQueue for the wire is sent
// before anything else is taken.
void TransmitTelnet(Link& link, std::uint8_t* buf, Stamp& t) {
  const Stamp d = t + PhaseMs;
  while (link.Online() && t < d) {
    CarryOutRequests(link);
    HonourTxDiscard();
    if (link.wireSent == link.wireLen) {
      const std::span<const std::uint8_t> commands = link.telnet.Output();
      link.wireSent = 0;
      link.wireLen = std::min(commands.size(), TelnetFilter::OutputMax);
      std::memcpy(link.wire, commands.data(), link.wireLen);
      link.telnet.TakeOutput(link.wireLen);
      const std::size_t n = TxPeek(std::span<std::uint8_t>(buf, ChunkMax));
      if (n > 0) {
        link.wireLen += TelnetFilter::EscapeData(buf, n, link.wire + link.wireLen);
        TxAdvance(n);
      }
    }
    if (link.wireLen == 0) break;
    SerialInWrite.store(true);
    const long w = SendBytes(link, link.wire + link.wireSent, link.wireLen - link.wireSent);
    if (w > 0) {
      LastTxTime.store(NowMs());
      link.wireSent += static_cast<std::size_t>(w);
    } else if (w < 0) {
      link.Fail(25);
    }
    t = NowMs();
    SerialInWrite.store(false);
  }
}

void TransmitPhase(Link& link, std::uint8_t* buf, Stamp& t) {
  if (link.kind == PortKind::Rfc2217) return TransmitTelnet(link, buf, t);
  const Stamp d = t + PhaseMs;
  while (link.Online() && !TxQueue.Empty() && t < d) {
    SerialInWrite.store(true);
    CarryOutRequests(link);
    HonourTxDiscard();
    const std::size_t n = TxPeek(std::span<std::uint8_t>(buf, ChunkMax));
    if (n > 0) {
      const long w = SendBytes(link, buf, n);
      if (w > 0) {
        LastTxTime.store(NowMs());
        TxAdvance(static_cast<std::size_t>(w));
      } else if (w < 0) {
        link.Fail(25);
      }
    }
    t = NowMs();
    SerialInWrite.store(false);
  }
}

void* Execute(void*) {
  std::uint8_t rxBuf[ChunkMax];
  std::uint8_t txBuf[ChunkMax];
  Link link;
  link.path.reserve(256);
  while (!StopRequested.load()) {
    while (SerialPause.load() && !StopRequested.load()) {
      SleepMs(TurnMs);
      CountDownSync();
    }
    Link::CloseOrphan(-1);
    HonourTxDiscard();

    const Stamp s = NowMs();
    SerialCycleTime.store(s);
    Stamp t = s;
    link.Follow();
    Received got = Received::Nothing;
    if (link.Online()) {
      CarryOutRequests(link);
      PollModemLines(link);
      got = ReceivePhase(link, rxBuf, s, t);
    }
    TransmitPhase(link, txBuf, t);

    // A driver that was (nearly) full is read again as soon as it has bytes; a trickle
    // is gathered for a few milliseconds first.
    WaitForWork(link, TurnMs, got == Received::Some);
    CountDownSync();
  }
  Link::CloseOrphan(-1);
  return nullptr;
}

}  // namespace

void StartSerialThread() {
  if (SerialThreadRunning.load()) return;
  StopRequested.store(false);
  // The wake-up descriptors exist before any port does, so that they never take the
  // number of a descriptor just closed under a test or a stuck call.
  (void)SerialWakeFd();
  (void)WindowWakeFd();
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, StackBytes);
  SerialThreadRunning.store(true);
  if (pthread_create(&ThreadHandle, &attr, &Execute, nullptr) != 0) SerialThreadRunning.store(false);
  pthread_attr_destroy(&attr);
}

bool StopSerialThread(int limitMs) {
  if (!SerialThreadRunning.load()) return true;
  StopRequested.store(true);
  WakeSerialThread();
  timespec deadline{};
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += limitMs / 1000;
  deadline.tv_nsec += static_cast<long>(limitMs % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  // A call stuck in the driver keeps the thread from ever seeing the request: give up
  // waiting and leave it (a later call waits for it again).
  if (pthread_timedjoin_np(ThreadHandle, nullptr, &deadline) != 0) return false;
  SerialThreadRunning.store(false);
  return true;
}

void SetPortCallSeamForTesting(PortCallSeamFn fn) { CallSeam.store(fn); }

}  // namespace quillet
