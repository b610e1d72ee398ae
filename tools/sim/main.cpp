// quillet-sim: a BASIC board on a pseudo-terminal, for trying Quillet without hardware.
#include <signal.h>
#include <unistd.h>
#include <sys/signalfd.h>

#include <cstdio>
#include <exception>
#include <optional>

#include "Options.h"
#include "Pty.h"
#include "SimLoop.h"

int main(int argc, char** argv) {
  using namespace quillet;
  const SimOptions o = parseOptions(argc, argv);
  if (!o.error.empty()) {
    std::fprintf(stderr, "quillet-sim: %s\n%.*s", o.error.c_str(), int(usageText().size()), usageText().data());
    return 2;
  }
  if (o.help) {
    std::fwrite(usageText().data(), 1, usageText().size(), stdout);
    return 0;
  }

  // Stop signals arrive through a descriptor so that the loop can end cleanly and
  // remove the link.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGHUP);
  sigaddset(&stop, SIGUSR1);  // unplug the board, and plug it in again
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  const int stopFd = signalfd(-1, &stop, SFD_CLOEXEC);
  signal(SIGPIPE, SIG_IGN);
  if (stopFd < 0) {
    std::perror("quillet-sim: signalfd");
    return 1;
  }

  try {
    for (;;) {
      {
        Pty pty;
        std::optional<DeviceLink> link;
        if (!o.link.empty()) link.emplace(o.link, pty.slavePath());
        std::printf("quillet-sim: device at %s\n", pty.slavePath().c_str());
        if (link) std::printf("quillet-sim: link %s -> %s\n", o.link.c_str(), pty.slavePath().c_str());
        std::fflush(stdout);
        if (!runBoard(pty, o.board, stopFd, o.programFile)) break;
      }
      // Unplugged: the device and its link are gone until the next SIGUSR1.
      std::printf("quillet-sim: unplugged\n");
      std::fflush(stdout);
      signalfd_siginfo info{};
      if (::read(stopFd, &info, sizeof info) != sizeof info || info.ssi_signo != SIGUSR1) break;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillet-sim: %s\n", e.what());
    return 1;
  }
  return 0;
}
