/*
 * Runs child processes around a pseudo-terminal and talks to it. SimProcess starts the simulator
 * with its output on a pipe and takes the device path from the first line; a Port or runOnDevice
 * then opens that path. Both kinds of child are reaped through waitChild, whose time limit keeps a
 * hung child from hanging the tests.
 */
#include "SimProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace quillet::test {
namespace {

// The pointers borrow from the strings in v, so v must outlive the result. exec needs the closing
// null.
std::vector<char*> cArgs(const std::vector<std::string>& v) {
  std::vector<char*> out;
  for (const auto& s : v) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// Waits for a child; kills it when it takes longer than limitMs.
int waitChild(pid_t pid, int limitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      // No real wait status is negative, so -1 marks a child that had to be killed.
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status;
}

}  // namespace

SimProcess::SimProcess(const std::vector<std::string>& args) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe");
  std::vector<std::string> argv{QUILLET_SIM_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    const auto a = cArgs(argv);
    ::execv(a[0], a.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // "quillet-sim: device at /dev/pts/N"
  std::string line;
  // One byte at a time, so the loop ends right at the newline. It also ends if the child dies
  // early, because the parent has closed its own write end.
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  const std::string prefix = "quillet-sim: device at ";
  if (line.rfind(prefix, 0) != 0) throw std::runtime_error("unexpected first line: " + line);
  device_ = line.substr(prefix.size());
}

SimProcess::~SimProcess() {
  if (pid_ > 0) stop();
}

// Needs a running child. pid_ becomes -1 afterwards so that the destructor does not stop it again;
// kill() on -1 would signal every process it may reach.
int SimProcess::stop() {
  ::kill(pid_, SIGTERM);
  const int status = waitChild(pid_, 5000);
  pid_ = -1;
  return status;
}

Port::Port(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd_ < 0) throw std::runtime_error("open " + path);
}

Port::~Port() { ::close(fd_); }

void Port::write(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (errno == EAGAIN) {
      // The device is full: wait up to 100 ms for room, then try the rest again.
      pollfd p{fd_, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else {
      throw std::runtime_error("write");
    }
  }
}

std::string Port::readUntil(const std::string& needle, int quietMs) {
  std::string got;
  char buf[4096];
  while (got.find(needle) == std::string::npos) {
    pollfd p{fd_, POLLIN, 0};
    // quietMs starts afresh with each arrival, so it limits silence, not the total time. On a
    // timeout the text comes back without needle, and callers must check.
    if (::poll(&p, 1, quietMs) <= 0) break;
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

int runOnDevice(const std::vector<std::string>& argv, const std::string& device, const std::string& dir) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Must come before the log is opened, since peer.log and the program's file names are relative
    // to dir.
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    const int log = ::open("peer.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) ::_exit(126);
    ::dup2(fd, 0);
    ::dup2(fd, 1);
    if (log >= 0) ::dup2(log, 2);
    const auto a = cArgs(argv);
    ::execvp(a[0], a.data());
    ::_exit(127);
  }
  const int status = waitChild(pid, 30000);
  // An exit code of 3 comes back as 3; death by a signal gives -1, as the time limit does.
  return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool haveProgram(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace quillet::test
