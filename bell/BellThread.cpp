#include "BellThread.h"

#include <alsa/asoundlib.h>
#include <pthread.h>
#include <time.h>

#include <cstdio>

#include "BellState.h"
#include "PlayTone.h"

namespace quillet {
namespace {

constexpr int kBellFrequency = 420;  // Hz
constexpr int kBellDuration = 102;   // ms
constexpr std::uint8_t kMaxBurst = 4;

// Lowers BellCount to 4; a compare-and-swap so that a BEL counted meanwhile is not lost.
void ClampBellCount() {
  std::uint8_t c = BellCount.load();
  while (c > kMaxBurst && !BellCount.compare_exchange_weak(c, kMaxBurst)) {
  }
}

// Takes one bell off, never below 0 (the hot keys may store a new count meanwhile).
void TakeOneBell() {
  std::uint8_t c = BellCount.load();
  while (c > 0 && !BellCount.compare_exchange_weak(c, static_cast<std::uint8_t>(c - 1))) {
  }
}

void SleepMs(long ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0) {
  }
}

// A bell that could not sound is shown instead; the first time, the user is told why
// on standard error (one line, in place of ALSA's own messages).
void BellNotSounded(int alsaError) {
  static bool told = false;
  if (!told) {
    told = true;
    std::fprintf(stderr, "quillet: no sound device for the bell (ALSA \"default\": %s); BEL flashes the window frame\n",
                 snd_strerror(alsaError));
  }
  VisualBellPending.store(true);
}

TCheckThread* Running = nullptr;
pthread_t RunningHandle;
std::atomic<bool> BodyEnded{false};

void* ThreadBody(void* self) {
  static_cast<TCheckThread*>(self)->Execute();
  BodyEnded.store(true);
  return nullptr;
}

}  // namespace

void TCheckThread::Execute() {
  while (!stop_.load()) {
    ClampBellCount();
    if (BellCount.load() > 0) {
      const std::uint8_t volume = BellVolume.load();
      int alsaError = 0;
      if (volume != 0 && !PlayTone(kBellFrequency, kBellDuration, volume, true, &alsaError))
        BellNotSounded(alsaError);
      TakeOneBell();
      continue;  // next bell at once
    }
    SleepMs(100);
  }
}

void StartBellThread() {
  if (Running) return;
  auto* thread = new TCheckThread;
  BodyEnded.store(false);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 4 * 1024 * 1024);
  if (pthread_create(&RunningHandle, &attr, ThreadBody, thread) == 0) {
    Running = thread;
  } else {
    delete thread;  // no bell then; the program runs on without one
  }
  pthread_attr_destroy(&attr);
}

bool StopBellThread(int limitMs) {
  if (!Running) return true;
  Running->RequestStop();
  // A sound device that never takes the tone must not hold the shutdown: after the
  // limit the thread is left to the end of the process, with its object.
  for (int waited = 0; !BodyEnded.load(); waited += 5) {
    if (waited > limitMs) return false;
    SleepMs(5);
  }
  pthread_join(RunningHandle, nullptr);
  delete Running;
  Running = nullptr;
  return true;
}

}  // namespace quillet
