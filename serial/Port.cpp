#include "Port.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Clock.h"
#include "ConnectionEnd.h"
#include "NetConnect.h"
#include "PortName.h"
#include "Notices.h"
#include "PortHandover.h"
#include "PortRequests.h"
#include "Rings.h"
#include "SerialState.h"
#include "Wakeup.h"

namespace quillet {

const std::array<int, 30> SupportedBauds = {
    50,     75,     110,    134,    150,     200,     300,     600,     1200,    1800,
    2400,   4800,   9600,   19200,  38400,   57600,   115200,  230400,  460800,  500000,
    576000, 921600, 1000000, 1152000, 1500000, 2000000, 2500000, 3000000, 3500000, 4000000};

namespace {

// Runs parallel to SupportedBauds: SpeedFor uses the index found there to read this table, so both
// must change together and keep the same order.
constexpr std::array<speed_t, 30> SpeedConstants = {
    B50,     B75,     B110,    B134,     B150,     B200,     B300,     B600,     B1200,    B1800,
    B2400,   B4800,   B9600,   B19200,   B38400,   B57600,   B115200,  B230400,  B460800,  B500000,
    B576000, B921600, B1000000, B1152000, B1500000, B2000000, B2500000, B3000000, B3500000, B4000000};

constexpr int CloseWaitLimitMs = 300;
constexpr tcflag_t FrameFlags = CSIZE | PARENB | PARODD | CSTOPB;

// The speed constant of a rate; an unsupported rate is corrected to 38400.
speed_t SpeedFor(int& baud) {
  for (std::size_t i = 0; i < SupportedBauds.size(); ++i)
    if (SupportedBauds[i] == baud) return SpeedConstants[i];
  // The caller's variable is changed too, so the rate recorded later is the one really programmed.
  baud = FallbackBaud;
  return B38400;
}

tcflag_t FrameCflags(int dataBits, int parity, int stopBits) {
  tcflag_t f = 0;
  switch (dataBits) {
    case 5: f |= CS5; break;
    case 6: f |= CS6; break;
    case 7: f |= CS7; break;
    default: f |= CS8; break;
  }
  if (parity == 1) f |= PARENB | PARODD;
  if (parity == 2) f |= PARENB;
  if (stopBits == 2) f |= CSTOPB;
  return f;
}

// A pseudo-terminal has no line: its driver always reports CS8 without parity, so only
// the other frame bits can be checked on one.
bool IsPseudoTerminal(int fd) {
  struct stat st {};
  // A failed fstat counts as a real line, so the full frame check applies.
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const unsigned m = major(st.st_rdev);
  return (m >= 136 && m <= 143) || m == 3;  // Unix98 and legacy pty slaves
}

// The reconnect watch opens without notices: a node that udev has not handed to its
// group yet, or that another program probes for a moment, is simply tried again.
bool QuietOpen = false;
int OpenError = 0;

// Closes the port and leaves the failure for the notice timer, with the call's errno
// and the node's group (so that a refusal can say which group the user needs).
void FailOpen(int code, const std::string& port) {
  const int err = errno;
  ClosePort();
  OpenError = err != 0 ? err : EIO;
  struct stat st {};
  const int group = stat(port.c_str(), &st) == 0 ? static_cast<int>(st.st_gid) : -1;
  if (!QuietOpen) RaiseNotice(code, port, {err, group, 0, 0});
}

void RaiseBusyNotice() {
  RaiseNotice(11, {}, {SerialBusyStep.load(), SerialInRead.load() ? 1 : 0, SerialInWrite.load() ? 1 : 0, 0});
}

}  // namespace

termios RawAttributes(int& baud, int dataBits, int parity, int stopBits) {
  termios tio;
  // The zeroed structure is what makes the line raw: echo, line editing, signal characters and
  // CR/NL translation are all flags that stay off.
  std::memset(&tio, 0, sizeof tio);
  const speed_t speed = SpeedFor(baud);
  tio.c_cflag = speed | CREAD | CLOCAL | FrameCflags(dataBits, parity, stopBits);
  cfsetispeed(&tio, speed);
  cfsetospeed(&tio, speed);
  return tio;
}

FrameParts ParseFrame(std::string_view frame) {
  constexpr std::string_view Default = "8-N-1";
  // "7" alone takes its other characters from the default and parses as 7, 0, 1.
  auto at = [&](std::size_t i) { return i < frame.size() ? frame[i] : Default[i]; };
  // For "7-E-1" the letter E is found at index 2, which is even parity.
  const std::size_t pos = std::string_view("NOE").find(at(2));
  return {at(0) - 48, pos == std::string_view::npos ? -1 : static_cast<int>(pos), at(4) - 48};
}

std::string FrameString(int dataBits, int parity, int stopBits) {
  std::string s = std::to_string(dataBits) + "-";
  if (parity <= 0) s += 'N';
  else if (parity == 1) s += 'O';
  else if (parity == 2) s += 'E';
  s += "-" + std::to_string(stopBits);
  return s.substr(0, 5);
}

namespace {

// The last steps of every successful open: the stamps, the open-port record, the saved
// settings, and Connected published last.
void PublishConnection(const std::string& port, int fd, PortKind kind, int baud, int dataBits, int parity,
                       int stopBits) {
  const Stamp now = NowMs();
  LastRxTime.store(now);
  LastTxTime.store(now);
  LastEscSeqTime.store(now);
  ConnectTime.store(now);

  PortFd.store(fd);
  OpenPortKind.store(kind);
  SetPortPath(port);
  PortBaud.store(baud);
  SerialSettings.Port = port;
  SerialSettings.Baud = baud;
  SerialSettings.Frame = FrameString(dataBits, parity, stopBits);

  // Whatever was queued while offline belongs to no connection.
  DiscardUnsentTx();
  PublishModemLines({});
  const std::uint32_t generation = PortGeneration.fetch_add(1) + 1;
  // A network port is configured by the serial thread, through the mailbox.
  if (kind == PortKind::Rfc2217)
    (void)PostPortRequest({PortRequestKind::Configure, 0, baud, static_cast<std::int8_t>(dataBits),
                           static_cast<std::int8_t>(parity), static_cast<std::int8_t>(stopBits), generation});
  Connected.store(2, std::memory_order_release);
  DisplayPaused.store(false);
}

// Connecting processes the window's events; an open asked for meanwhile is ignored.
bool Connecting = false;

void OpenNetworkPort(const std::string& port, const NetworkAddress& address, int baud, int dataBits, int parity,
                     int stopBits) {
  Connecting = true;
  NetworkConnectCancel.store(false);
  SerialBusyStep.store(2);
  const int fd = ConnectWithin(address, NetworkConnectLimitMs);
  SerialBusyStep.store(0);
  Connecting = false;
  const bool cancelled = NetworkConnectCancel.exchange(false);
  if (fd < 0) {
    const int err = errno;
    ClosePort();
    OpenError = err != 0 ? err : ECONNREFUSED;
    if (!cancelled && !QuietOpen) RaiseNotice(21, port);
    return;
  }
  if (cancelled) {
    ::close(fd);
    return;
  }
  // Any rate is passed on as it is; the far end's driver decides what it can do.
  PublishConnection(port, fd, address.Kind, baud, dataBits, parity, stopBits);
}

}  // namespace

int TryOpenPort(const std::string& port, int baud, int dataBits, int parity, int stopBits) {
  // (A network connect processes events: an open nested in it must not end the quiet.)
  const bool outer = QuietOpen;
  QuietOpen = true;
  OpenPort(port, baud, dataBits, parity, stopBits);
  QuietOpen = outer;
  if (Connected.load() == 2) return 0;
  return OpenError != 0 ? OpenError : EIO;  // also an open ignored during a connect
}

int LastOpenError() { return OpenError; }

void OpenPort(const std::string& port, int baud, int dataBits, int parity, int stopBits) {
  if (Connecting) return;
  OpenError = 0;
  const bool wasOpen = Connected.exchange(0) == 2;
  if (wasOpen || PortFd.load() >= 0) ClosePort();
  ServiceConnectionEnd();  // a connection the serial thread ended is finished first

  // An earlier descriptor is still inside a driver call of the serial thread; it keeps
  // the exclusive lock and will be closed when the call returns.
  if (OrphanFd.load() >= 0) {
    OpenError = EBUSY;
    if (!QuietOpen) RaiseBusyNotice();
    return;
  }

  NetworkAddress address;
  if (ParseNetworkPort(port, address)) return OpenNetworkPort(port, address, baud, dataBits, parity, stopBits);

  SerialBusyStep.store(2);
  const int fd = ::open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  PortFd.store(fd);
  SerialBusyStep.store(0);
  if (fd < 0) return FailOpen(21, port);

  SerialBusyStep.store(3);
  (void)ioctl(fd, TIOCEXCL);
  SerialBusyStep.store(0);

  const termios tio = RawAttributes(baud, dataBits, parity, stopBits);
  const speed_t speed = cfgetospeed(&tio);

  SerialBusyStep.store(4);
  const int flushed = tcflush(fd, TCIOFLUSH);
  SerialBusyStep.store(0);
  if (flushed != 0) return FailOpen(22, port);

  SerialBusyStep.store(5);
  int applied = tcsetattr(fd, TCSANOW, &tio);
  // tcsetattr succeeds when any part was applied: check the parts that matter.
  termios back;
  std::memset(&back, 0, sizeof back);
  if (applied == 0 && tcgetattr(fd, &back) != 0) applied = -1;
  SerialBusyStep.store(0);
  const tcflag_t checked = IsPseudoTerminal(fd) ? (PARODD | CSTOPB) : FrameFlags;
  if (applied != 0 || cfgetispeed(&back) != speed || cfgetospeed(&back) != speed ||
      (back.c_cflag & checked) != (tio.c_cflag & checked)) {
    if (applied == 0) errno = EINVAL;
    return FailOpen(23, port);
  }

  PublishConnection(port, fd, PortKind::Device, baud, dataBits, parity, stopBits);
}

void ClosePort() {
  if (Connecting) NetworkConnectCancel.store(true);
  Connected.store(0);
  if (SerialThreadRunning.load()) {
    SerialSyncCount.store(3);
    WakeSerialThread();
    const Stamp t0 = NowMs();
    while (SerialSyncCount.load() != 0 && ElapsedMs(t0) <= CloseWaitLimitMs) {
    }
  }
  SerialBusyStep.store(1);
  const int fd = PortFd.exchange(-1);
  if (fd >= 0) {
    // Never close under a call the serial thread is still inside (stuck in the driver).
    if (ThreadCallFd.load() == fd) OrphanFd.store(fd);
    else ::close(fd);
  }
  SerialBusyStep.store(0);
  SetPortPath({});
  PortBaud.store(0);
  PublishModemLines({});
  EndConnection();
}

bool NetworkPortOpen() {
  return Connected.load(std::memory_order_acquire) == 2 && OpenPortKind.load() != PortKind::Device;
}

// SerialSettings survive the close, so the hot key can reopen the same port without the dialog.
void DisconnectAction() {
  if (Connected.load(std::memory_order_acquire) == 2) ClosePort();
}

bool QueryModemLines(int& bits, int& known) {
  if (Connected.load(std::memory_order_acquire) != 2) return false;
  const ModemLineState lines = PublishedModemLines();
  bits = lines.Bits;
  known = lines.Known;
  return known != 0;
}

bool QueryModemLines(int& bits) {
  int known = 0;
  return QueryModemLines(bits, known) && known == ModemLinesShown;
}

namespace {
void PostForThisConnection(PortRequest request) {
  if (Connected.load(std::memory_order_acquire) != 2) return;
  request.Generation = PortGeneration.load();
  (void)PostPortRequest(request);
}
}  // namespace

void SetModemBits(int mask, bool on) {
  PostForThisConnection({on ? PortRequestKind::RaiseLines : PortRequestKind::DropLines, mask});
}

void SendBreak() { PostForThisConnection({PortRequestKind::Break}); }

}  // namespace quillet
