#include "NetConnect.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Clock.h"
#include "Rings.h"
#include "SerialState.h"

namespace quillet {

namespace {

constexpr int SliceMs = 15;  // events are processed at least this often while waiting

bool GiveUp(Stamp t0, int limitMs) {
  return ElapsedMs(t0) > limitMs || NetworkConnectCancel.load() || AppStopRequested.load();
}

// The lookup runs in the resolver's own thread; its request block stays alive until the
// resolver is done with it, so one that cannot be cancelled in time is left to it.
struct Lookup {
  addrinfo hints{};
  gaicb request{};
  gaicb* list[1] = {&request};
  std::string host, service;
};

addrinfo* Resolve(const NetworkAddress& address, Stamp t0, int limitMs) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* result = nullptr;
  if (getaddrinfo(address.Host.c_str(), address.Service.c_str(), &hints, &result) == 0) return result;

  auto* lookup = new Lookup;
  lookup->host = address.Host;
  lookup->service = address.Service;
  lookup->hints.ai_family = AF_UNSPEC;
  lookup->hints.ai_socktype = SOCK_STREAM;
  lookup->hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
  lookup->request.ar_name = lookup->host.c_str();
  lookup->request.ar_service = lookup->service.c_str();
  lookup->request.ar_request = &lookup->hints;
  if (getaddrinfo_a(GAI_NOWAIT, lookup->list, 1, nullptr) != 0) {
    delete lookup;
    return nullptr;
  }
  int state = EAI_INPROGRESS;
  while ((state = gai_error(&lookup->request)) == EAI_INPROGRESS && !GiveUp(t0, limitMs)) {
    PumpEvents();
    timespec slice{0, SliceMs * 1000000L};
    const gaicb* waiting[1] = {&lookup->request};
    (void)gai_suspend(waiting, 1, &slice);
  }
  if (state == EAI_INPROGRESS) {
    if (gai_cancel(&lookup->request) == EAI_CANCELED) delete lookup;
    // otherwise the resolver still holds the block: it is left to it
    return nullptr;
  }
  result = state == 0 ? lookup->request.ar_result : nullptr;
  delete lookup;
  return result;
}

void SetLinkOptions(int fd) {
  const int on = 1;
  (void)setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  // First probe after 5 s of silence, then every 2 s, 5 unanswered end it: about 15 s.
  const int idle = 5, interval = 2, count = 5;
  (void)setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  (void)setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  (void)setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
  // Data the peer never acknowledges ends the connection in the same time.
  const unsigned userTimeout = 15000;
  (void)setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout);
  // Keys are sent as they are typed.
  (void)setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

int ConnectOne(const addrinfo* ai, Stamp t0, int limitMs) {
  const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
  if (fd < 0) return -1;
  if (::connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
    if (errno != EINPROGRESS) {
      const int why = errno;
      ::close(fd);
      errno = why;
      return -1;
    }
    for (;;) {
      pollfd p{fd, POLLOUT, 0};
      const int r = ::poll(&p, 1, SliceMs);
      if (r > 0) break;
      if (r < 0 && errno != EINTR) {
        ::close(fd);
        return -1;
      }
      if (GiveUp(t0, limitMs)) {
        ::close(fd);
        errno = ETIMEDOUT;
        return -1;
      }
      PumpEvents();
    }
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
      ::close(fd);
      errno = err != 0 ? err : EIO;
      return -1;
    }
  }
  SetLinkOptions(fd);
  return fd;
}

}  // namespace

int ConnectWithin(const NetworkAddress& address, int limitMs) {
  const Stamp t0 = NowMs();
  addrinfo* list = Resolve(address, t0, limitMs);
  if (list == nullptr) {
    errno = GiveUp(t0, limitMs) ? ETIMEDOUT : EHOSTUNREACH;
    return -1;
  }
  int fd = -1;
  for (const addrinfo* ai = list; ai != nullptr && fd < 0 && !GiveUp(t0, limitMs); ai = ai->ai_next)
    fd = ConnectOne(ai, t0, limitMs);
  const int why = errno;
  freeaddrinfo(list);
  errno = why;
  return fd;
}

}  // namespace quillet
