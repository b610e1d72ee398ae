/*
 * Carries a stop signal into the event loop through a pipe: the handler sets two flags and writes
 * one byte, which wakes a notifier that closes the window.
 */
#include "StopSignals.h"

#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "SerialState.h"

namespace quillet {

namespace {

int SignalPipe[2] = {-1, -1};

void OnStopSignal(int) {
  AppStopRequested.store(true);
  StopBySignal.store(true);
  const char c = 1;
  [[maybe_unused]] ssize_t n = write(SignalPipe[1], &c, 1);
}

}  // namespace

static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void CloseOnStopSignals(QWidget* window) {
  // Non-blocking at both ends: a full pipe cannot stall the handler, and the drain loop ends when
  // the pipe is empty.
  if (pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
    char buf[16];
    while (read(SignalPipe[0], buf, sizeof buf) > 0) {
    }
    window->close();
  });
  // Installed last, so the handler finds the pipe open.
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

}  // namespace quillet
