// TCheckThread: the worker that turns pending bells (BellCount) into tones.
#pragma once
#include <atomic>

namespace quillet {

class TCheckThread {
 public:
  // Runs until RequestStop: plays one tone per pending bell (at most 4 of a burst),
  // and sleeps 100 ms whenever none is pending.
  void Execute();
  void RequestStop() { stop_.store(true); }

 private:
  std::atomic<bool> stop_{false};
};

// Starts the bell thread (4 MiB stack) unless it is already running.
void StartBellThread();
// Asks the thread to stop and joins it; a tone being played finishes first.  Waits at
// most limitMs; false when the thread did not end by then (stuck in the sound device).
bool StopBellThread(int limitMs = 1000);

}  // namespace quillet
