// Runs a function with standard output sent to a temporary file and returns what
// was written.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

namespace quillet::testing {

inline std::string CaptureStdout(const std::function<void()>& body) {
  std::fflush(stdout);
  char name[] = "/tmp/quillet-stdout-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return "<mkstemp failed>";
  const int saved = dup(STDOUT_FILENO);
  dup2(fd, STDOUT_FILENO);
  close(fd);
  body();
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  unlink(name);
  return text.str();
}

}  // namespace quillet::testing
