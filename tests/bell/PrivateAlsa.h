// Runs ALSA code in a forked child whose HOME holds its own .asoundrc, so that "default"
// is whatever the test defines.  ALSA reads its configuration once per process, so every
// configuration gets a fresh child; the test process itself never calls ALSA.
#pragma once
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace quillet::testing {

struct PrivateAlsa {
  std::string home;  // holds .asoundrc
  std::string raw;   // samples written to "default", when it records

  // "default" is a file plugin over the null device that appends every sample it is
  // given to `raw` (through cat, so that each opening of the device adds to the file).
  static PrivateAlsa Recording() {
    PrivateAlsa a = Make();
    a.Write("pcm.!default {\n"
            "  type file\n"
            "  slave.pcm \"null\"\n"
            "  file \"|cat >> " + a.raw + "\"\n"
            "  format \"raw\"\n"
            "}\n");
    return a;
  }

  // "default" writes its samples into a FIFO at `raw` that nobody reads yet: the device
  // hangs in its first call, as a sound server that stopped answering would.
  static PrivateAlsa Hanging() {
    PrivateAlsa a = Make();
    mkfifo(a.raw.c_str(), 0600);
    a.Write("pcm.!default {\n"
            "  type file\n"
            "  slave.pcm \"null\"\n"
            "  file \"" + a.raw + "\"\n"
            "  format \"raw\"\n"
            "}\n");
    return a;
  }

  // "default" names a device that does not exist, so every open fails.
  static PrivateAlsa Unopenable() {
    PrivateAlsa a = Make();
    a.Write("pcm.!default {\n"
            "  type plug\n"
            "  slave.pcm \"quillet_no_such_device\"\n"
            "}\n");
    return a;
  }

  // Runs body in a child with this HOME; returns its exit code (or 128 + signal).
  int Run(const std::function<int()>& body) const {
    pid_t pid = fork();
    if (pid == 0) {
      setenv("HOME", home.c_str(), 1);
      unsetenv("ALSA_CONFIG_PATH");
      unsetenv("ALSA_CONFIG_DIR");
      alarm(60);  // a hung device call ends the child, not the test run
      _exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  }

  std::vector<std::uint8_t> Recorded() const {
    std::ifstream in(raw, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  bool RecordedAnything() const { return access(raw.c_str(), F_OK) == 0 && !Recorded().empty(); }

  ~PrivateAlsa() {
    if (!home.empty()) {
      unlink(raw.c_str());
      unlink((home + "/.asoundrc").c_str());
      rmdir(home.c_str());
    }
  }
  PrivateAlsa(PrivateAlsa&& o) noexcept : home(std::move(o.home)), raw(std::move(o.raw)) {
    o.home.clear();
  }

 private:
  PrivateAlsa() = default;
  static PrivateAlsa Make() {
    PrivateAlsa a;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quillet-alsa-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data())) a.home = buf.data();
    a.raw = a.home + "/bell.raw";
    return a;
  }
  void Write(const std::string& asoundrc) const {
    std::ofstream(home + "/.asoundrc") << asoundrc;
  }
};

}  // namespace quillet::testing
