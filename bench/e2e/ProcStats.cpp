/*
 * Reads CPU times and status values from the text files under /proc. CpuSeconds and ThreadsCpu
 * both go through StatCpu, the first for the whole process and the second for each thread.
 * ThreadsDelta compares two such thread readings. A process that is gone yields 0, an empty list
 * or -1, not an error.
 */
#include "ProcStats.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace quillet::bench {

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// utime + stime from a stat line; the name in parentheses may hold blanks.
double StatCpu(const std::string& stat) {
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  // Skips the parenthesis and the blank after it, so for "12 (my prog) S 1" the rest starts at
  // "S", which is field 3; hence the loop starts at 3.
  std::istringstream rest(stat.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {  // fields 14 and 15 of stat(5)
    if (i == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
    if (i == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
  }
  // Ticks to seconds: at 100 ticks a second, 250 + 50 make 3 s.
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

double CpuSeconds(pid_t pid) { return StatCpu(ReadFile("/proc/" + std::to_string(pid) + "/stat")); }

std::vector<ThreadCpu> ThreadsCpu(pid_t pid) {
  std::vector<ThreadCpu> out;
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    const std::string t = dir + "/" + e->d_name;
    // A thread may end while the directory is being read; its files then read as empty, giving no
    // name and 0 seconds.
    std::string name = ReadFile(t + "/comm");
    while (!name.empty() && name.back() == '\n') name.pop_back();
    const auto tid = static_cast<pid_t>(std::atoi(e->d_name));
    // The suffix also keeps ThreadsDelta from adding this thread to others of the same name.
    if (tid == pid) name += " (main)";  // the user-interface thread
    out.push_back({tid, name, StatCpu(ReadFile(t + "/stat"))});
  }
  closedir(d);
  return out;
}

long StatusKb(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  // The colon makes the whole field name match, not just its beginning.
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.compare(0, key.size(), key) == 0) return std::atol(line.c_str() + key.size());
  return -1;
}

std::vector<ThreadCpu> ThreadsDelta(const std::vector<ThreadCpu>& before, const std::vector<ThreadCpu>& after) {
  std::vector<ThreadCpu> out;
  for (const ThreadCpu& a : after) {
    // A thread started after the first reading counts in full. One that ended before the second is
    // left out.
    double base = 0;
    for (const ThreadCpu& b : before)
      if (b.tid == a.tid) base = b.seconds;
    auto same = std::find_if(out.begin(), out.end(), [&](const ThreadCpu& t) { return t.name == a.name; });
    if (same != out.end()) same->seconds += a.seconds - base;
    else out.push_back({a.tid, a.name, a.seconds - base});
  }
  std::sort(out.begin(), out.end(), [](const ThreadCpu& x, const ThreadCpu& y) { return x.seconds > y.seconds; });
  return out;
}

}  // namespace quillet::bench
