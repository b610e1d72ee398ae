// The real quillet-sim binary and its device, for end-to-end tests over a pty.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace quillet::test {

// Starts quillet-sim with the given options and reads the device path it prints.
class SimProcess {
 public:
  explicit SimProcess(const std::vector<std::string>& args);
  ~SimProcess();  // SIGTERM and wait, if still running
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  const std::string& device() const { return device_; }
  // Sends SIGTERM and returns the exit status as waitpid reports it.
  int stop();

 private:
  pid_t pid_ = -1;
  std::string device_;
};

// One open descriptor on the device, as a terminal holds it.
class Port {
 public:
  explicit Port(const std::string& path);
  ~Port();
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

  int fd() const { return fd_; }
  void write(const std::string& bytes);
  // Reads until the received text contains `needle` or nothing new came for
  // `quietMs`; returns everything read.
  std::string readUntil(const std::string& needle, int quietMs = 5000);

 private:
  int fd_ = -1;
};

// Runs a program with the device as its standard input and output, in `dir`;
// returns its exit code (-1 when it had to be killed).
int runOnDevice(const std::vector<std::string>& argv, const std::string& device, const std::string& dir);

bool haveProgram(const std::string& name);

}  // namespace quillet::test
