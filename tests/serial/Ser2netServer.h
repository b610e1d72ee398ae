// A real ser2net serving a local pseudo-terminal on the loopback interface: the test plays
// the board on the pty's master, Quillet connects to ser2net over RFC 2217 or raw TCP.
// Also a recording relay that sits between the two, for what goes over the wire.
#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../app/Processes.h"
#include "PtyPair.h"

namespace quillet::test {

inline bool HaveSer2net() { return access("/usr/sbin/ser2net", X_OK) == 0; }

// A TCP port on 127.0.0.1 that nothing listens on right now.
inline int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = -1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

// True while something listens on the loopback port (read from /proc, so that asking
// does not open a session on the server).
inline bool Listening(int port) {
  std::ifstream tcp("/proc/net/tcp");
  std::string line;
  std::getline(tcp, line);
  char want[16];
  std::snprintf(want, sizeof want, ":%04X", port);
  while (std::getline(tcp, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    if (state == "0A" && local.size() > 5 && local.substr(local.size() - 5) == want) return true;
  }
  return false;
}

class Ser2netServer {
 public:
  Ser2netServer() {
    char dir[] = "/tmp/quillet-ser2net-XXXXXX";
    if (mkdtemp(dir) == nullptr || !board.Ok() || !rawBoard.Ok()) return;
    dir_ = dir;
    // Held open so that the masters never see their device vanish between connections.
    slave_ = ::open(board.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    rawSlave_ = ::open(rawBoard.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    rfc2217Port = FreeLoopbackPort();
    tcpPort = FreeLoopbackPort();
    std::ofstream(dir_ + "/ser2net.yaml")
        << "connection: &telnet\n"
        << "  accepter: telnet(rfc2217),tcp,127.0.0.1," << rfc2217Port << "\n"
        << "  connector: serialdev," << board.SlavePath() << ",9600n81,local\n"
        << "connection: &raw\n"
        << "  accepter: tcp,127.0.0.1," << tcpPort << "\n"
        << "  connector: serialdev," << rawBoard.SlavePath() << ",9600n81,local\n";
    Start();
  }
  ~Ser2netServer() {
    Kill();
    for (int fd : {slave_, rawSlave_})
      if (fd >= 0) ::close(fd);
    if (!dir_.empty()) {
      unlink((dir_ + "/ser2net.yaml").c_str());
      unlink((dir_ + "/ser2net.log").c_str());
      rmdir(dir_.c_str());
    }
  }
  Ser2netServer(const Ser2netServer&) = delete;
  Ser2netServer& operator=(const Ser2netServer&) = delete;

  // True once ser2net accepts connections on both ports.
  bool Ready() const { return process_.Pid() > 0; }

  void Kill() { process_.Stop(SIGKILL); }

  std::string Rfc2217Url(int port = 0) const { return "rfc2217://127.0.0.1:" + std::to_string(port ? port : rfc2217Port); }
  std::string TcpUrl() const { return "tcp://127.0.0.1:" + std::to_string(tcpPort); }

  PtyPair board;     // behind the RFC 2217 port
  PtyPair rawBoard;  // behind the raw TCP port
  int rfc2217Port = -1, tcpPort = -1;

 private:
  void Start() {
    // -n: stay in the foreground, -u: no UUCP lock files for the pty.
    if (!process_.Start({"/usr/sbin/ser2net", "-n", "-u", "-c", dir_ + "/ser2net.yaml"}, {}, dir_ + "/ser2net.log")) return;
    if (!WaitUntil([&] { return Listening(rfc2217Port) && Listening(tcpPort); }, 5000)) Kill();
  }

  std::string dir_;
  int slave_ = -1, rawSlave_ = -1;
  testing::Process process_;
};

// Listens on a loopback port for one client, connects it to the target port and passes
// the bytes both ways, recording them; the test can also speak as the server.
class RecordingRelay {
 public:
  explicit RecordingRelay(int targetPort) : target_(targetPort) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 1) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port = ntohs(a.sin_port);
    worker_ = std::thread([this] { Run(); });
  }
  ~RecordingRelay() {
    stop_.store(true);
    if (worker_.joinable()) worker_.join();
    for (int fd : {listener_, client_, server_})
      if (fd >= 0) ::close(fd);
  }
  RecordingRelay(const RecordingRelay&) = delete;
  RecordingRelay& operator=(const RecordingRelay&) = delete;

  std::vector<std::uint8_t> FromClient() {
    std::lock_guard<std::mutex> l(m_);
    return fromClient_;
  }
  std::vector<std::uint8_t> FromServer() {
    std::lock_guard<std::mutex> l(m_);
    return fromServer_;
  }
  // Bytes to the client as if the server had sent them.
  void SendToClient(const std::vector<std::uint8_t>& bytes) {
    std::lock_guard<std::mutex> l(m_);
    inject_.insert(inject_.end(), bytes.begin(), bytes.end());
  }

  int port = -1;

 private:
  void Run() {
    pollfd lp{listener_, POLLIN, 0};
    while (!stop_.load() && poll(&lp, 1, 20) <= 0) {
    }
    if (stop_.load()) return;
    client_ = accept(listener_, nullptr, nullptr);
    server_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(target_));
    if (client_ < 0 || ::connect(server_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
    std::uint8_t buf[4096];
    while (!stop_.load()) {
      {
        std::lock_guard<std::mutex> l(m_);
        if (!inject_.empty() && ::send(client_, inject_.data(), inject_.size(), MSG_NOSIGNAL) > 0) inject_.clear();
      }
      pollfd p[2] = {{client_, POLLIN, 0}, {server_, POLLIN, 0}};
      if (poll(p, 2, 10) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t n = ::recv(p[i].fd, buf, sizeof buf, 0);
        if (n <= 0) {  // one side went: so does the other
          ::shutdown(client_, SHUT_RDWR);
          ::shutdown(server_, SHUT_RDWR);
          return;
        }
        std::lock_guard<std::mutex> l(m_);
        auto& log = i == 0 ? fromClient_ : fromServer_;
        log.insert(log.end(), buf, buf + n);
        (void)::send(i == 0 ? server_ : client_, buf, static_cast<std::size_t>(n), MSG_NOSIGNAL);
      }
    }
  }

  int target_;
  int listener_ = -1, client_ = -1, server_ = -1;
  std::atomic<bool> stop_{false};
  std::thread worker_;
  std::mutex m_;
  std::vector<std::uint8_t> fromClient_, fromServer_, inject_;
};

// True when needle occurs in hay.
inline bool Contains(const std::vector<std::uint8_t>& hay, const std::vector<std::uint8_t>& needle) {
  if (needle.size() > hay.size()) return false;
  for (std::size_t i = 0; i + needle.size() <= hay.size(); ++i)
    if (std::equal(needle.begin(), needle.end(), hay.begin() + static_cast<std::ptrdiff_t>(i))) return true;
  return false;
}

}  // namespace quillet::test
