// What /proc tells about a running process: CPU seconds (whole process and per
// thread) and memory high-water mark.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace quillet::bench {

struct ThreadCpu {
  pid_t tid;
  std::string name;
  double seconds;
};

double CpuSeconds(pid_t pid);                // utime + stime of all threads
std::vector<ThreadCpu> ThreadsCpu(pid_t pid);
long StatusKb(pid_t pid, const char* field);  // e.g. "VmHWM", "VmRSS"; -1 when unknown

// CPU used between two readings by each thread, threads of one name added up (the
// main thread is named "<comm> (main)"), largest first.
std::vector<ThreadCpu> ThreadsDelta(const std::vector<ThreadCpu>& before, const std::vector<ThreadCpu>& after);

}  // namespace quillet::bench
