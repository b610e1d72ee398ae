// Starting and stopping the real programs (Xvfb, quillet, quillet-sim) for the
// tests that use them as a person would.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace quillet::testing {

class Process {
 public:
  Process() = default;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  // A test that failed shows what the program printed (a sanitizer's report, Qt's
  // warnings), which would otherwise go with the test's temporary folder.
  ~Process() {
    Stop();
    if (::testing::Test::HasFailure()) PrintOutput();
  }

  // argv[0] is the program path; extra environment entries are "NAME=value".  Standard
  // output and error go to `output`, or standard output to `stdoutFd` when one is given.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
             const std::string& output = "/dev/null", int stdoutFd = -1) {
    // The extra entries replace inherited ones of the same name.
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('=') + 1);
      bool replaced = false;
      for (const auto& x : env) replaced = replaced || x.rfind(name, 0) == 0;
      if (!replaced) envStrings.push_back(entry);
    }
    for (const auto& e : env) envStrings.push_back(e);
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (stdoutFd >= 0) {
      posix_spawn_file_actions_addopen(&fa, 2, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      posix_spawn_file_actions_adddup2(&fa, stdoutFd, 1);
    } else {
      posix_spawn_file_actions_addopen(&fa, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      posix_spawn_file_actions_adddup2(&fa, 1, 2);
    }
    const int rc = posix_spawn(&pid_, argv[0].c_str(), &fa, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) pid_ = -1;
    program_ = argv[0];
    output_ = output;
    return pid_ > 0;
  }

  void PrintOutput() const {
    if (output_.empty() || output_ == "/dev/null") return;
    std::ifstream in(output_, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::cerr << "---- output of " << program_ << " ----\n" << text;
    if (!text.empty() && text.back() != '\n') std::cerr << '\n';
    std::cerr << "---- end of output of " << program_ << " ----\n";
  }

  // Sends `sig` and waits up to `ms` for the exit; returns the exit status or -1.
  int Stop(int sig = SIGTERM, int ms = 5000) {
    if (pid_ <= 0) return -1;
    kill(pid_, sig);
    int status = 0;
    for (int waited = 0; waited < ms; waited += 10) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return -1;
  }

  pid_t Pid() const { return pid_; }
  // The process has ended (and is reaped), without sending it anything.
  bool Exited() {
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return pid_ <= 0;
  }
  int ExitStatus() const { return exitStatus_; }

 private:
  pid_t pid_ = -1;
  int exitStatus_ = -1;
  std::string program_, output_;
};

// Output of a shell command (trailing line end removed).
inline std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

inline bool OnPath(const char* program) {
  return !RunCommand(std::string("command -v ") + program).empty();
}

}  // namespace quillet::testing
