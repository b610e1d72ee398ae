// The real ALSA path, on a private "default" device that records or cannot be opened.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "BellState.h"
#include "BellThread.h"
#include "PlayTone.h"
#include "PrivateAlsa.h"
#include "ToneRender.h"

namespace quillet {
namespace {

using testing::PrivateAlsa;
using testing::RenderTone;
using testing::UpwardCrossings;

// Exit codes of the children.
constexpr int kOk = 0;
// Each failure has its own small number, so the value shown by a failing ASSERT_EQ tells which
// step went wrong. All stay clear of Run's own results: -1 when the fork or wait fails, and 128 +
// signal when the child is killed.
constexpr int kPlayToneFailed = 10;
constexpr int kPlayToneSucceeded = 11;
constexpr int kBellsNotConsumed = 12;
constexpr int kCountNotSixteen = 13;
constexpr int kVisualBellWrong = 14;
constexpr int kStopNotBounded = 15;
constexpr int kStopAfterReleaseFailed = 16;

// Polls until BellCount is 0; false after the limit.
bool WaitForBellsConsumed(int limitMs) {
  // A count of 0 shows that the bells were taken, not that their tones have finished.
  auto start = std::chrono::steady_clock::now();
  while (BellCount.load() != 0) {
    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(limitMs)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The copies follow each other without a gap because a recording holds only the samples written,
// not the time that passes between tones.
std::vector<std::uint8_t> Repeat(const std::vector<std::uint8_t>& tone, int times) {
  std::vector<std::uint8_t> all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), tone.begin(), tone.end());
  return all;
}

TEST(PlayTone, WritesTheClampedToneToTheDevice) {
  PrivateAlsa alsa = PrivateAlsa::Recording();
  // The body runs in a forked child, where a failed EXPECT would never reach this process; it can
  // report only through its exit code.
  ASSERT_EQ(alsa.Run([] { return PlayTone(10, 20, 150, false) ? kOk : kPlayToneFailed; }), kOk);
  std::vector<std::uint8_t> raw = alsa.Recorded();
  // Frequency 10 is raised to 20, duration 20 to 50 ms and volume 150 lowered to 100. 50 ms at 48
  // one-byte samples per ms make 2400, and 20 Hz completes exactly one period in that time, hence
  // one crossing.
  ASSERT_EQ(raw.size(), 2400u);
  EXPECT_EQ(raw, RenderTone(20, 50, 100, false));
  EXPECT_EQ(UpwardCrossings(raw), 1);
  EXPECT_EQ(raw.front(), 128);
}

TEST(PlayTone, PadsAShortLastBufferToFiftyMilliseconds) {
  PrivateAlsa alsa = PrivateAlsa::Recording();
  ASSERT_EQ(alsa.Run([] { return PlayTone(440, 210, 60, false) ? kOk : kPlayToneFailed; }), kOk);
  std::vector<std::uint8_t> raw = alsa.Recorded();
  // 210 ms are 210 * 48 = 10080 samples: 9600, then a rest of 480 that is filled up to 2400.
  // RenderTone gets its samples from ToneSynth too, so the size and the silent tail are checked
  // with plain numbers as well.
  ASSERT_EQ(raw.size(), 9600u + 2400u);
  EXPECT_EQ(raw, RenderTone(440, 210, 60, false));
  for (std::size_t i = 10080; i < raw.size(); ++i) ASSERT_EQ(raw[i], 128) << i;
}

TEST(PlayTone, UnopenableDeviceReturnsFalse) {
  PrivateAlsa alsa = PrivateAlsa::Unopenable();
  // The codes are the other way round here: a tone that succeeds is the failure.
  EXPECT_EQ(alsa.Run([] { return PlayTone(420, 102, 50, true) ? kPlayToneSucceeded : kOk; }), kOk);
}

TEST(BellThread, ThreeBellsPlayThreeBellTones) {
  PrivateAlsa alsa = PrivateAlsa::Recording();
  ASSERT_EQ(alsa.Run([] {
              BellVolume.store(50);
              // A fork copies only the calling thread, so the bell thread has to be started inside
              // the child. The volume and count set here stay in the child too.
              StartBellThread();
              BellCount.store(3);
              bool consumed = WaitForBellsConsumed(20000);
              // Run leaves the child with _exit, which does not wait for other threads. Without
              // this stop a tone still being written could be missing from the recording.
              StopBellThread();
              return consumed ? kOk : kBellsNotConsumed;
            }),
            kOk);
  std::vector<std::uint8_t> raw = alsa.Recorded();
  const std::vector<std::uint8_t> bell = RenderTone(420, 102, 50, true);
  // 102 ms * 48 = 4896 samples per tone; that is above the 2400 minimum, so nothing is padded.
  ASSERT_EQ(raw.size(), 3 * 4896u);
  EXPECT_EQ(raw, Repeat(bell, 3));
  // Each tone: silent start, chopped into 120-sample bursts, sound in the first burst.
  for (std::size_t t = 0; t < 3; ++t) {
    const std::uint8_t* tone = raw.data() + t * 4896;
    EXPECT_EQ(tone[0], 128);
    for (std::size_t n = 120; n < 240; ++n) ASSERT_EQ(tone[n], 128) << t << " " << n;
    int loud = 0;
    for (std::size_t n = 0; n < 120; ++n) loud += tone[n] != 128;
    // One period of 420 Hz is about 114 samples, so a burst holds roughly one wave. Samples near
    // its zero crossings may equal 128, so only more than half are required to differ.
    EXPECT_GT(loud, 60) << t;
  }
}

TEST(BellThread, TwentyBelsGiveFourTones) {
  PrivateAlsa alsa = PrivateAlsa::Recording();
  ASSERT_EQ(alsa.Run([] {
              BellVolume.store(50);
              // The bells are added before the thread starts, so nothing lowers the count
              // meanwhile and the limit of 16 can be read exactly.
              for (int i = 0; i < 20; ++i) BellCountAddOne();
              if (BellCount.load() != 16) return kCountNotSixteen;
              StartBellThread();
              bool consumed = WaitForBellsConsumed(20000);
              StopBellThread();
              return consumed ? kOk : kBellsNotConsumed;
            }),
            kOk);
  EXPECT_EQ(alsa.Recorded(), Repeat(RenderTone(420, 102, 50, true), 4));
}

TEST(BellThread, VolumeZeroConsumesBellsSilently) {
  PrivateAlsa alsa = PrivateAlsa::Recording();
  ASSERT_EQ(alsa.Run([] {
              BellVolume.store(0);
              StartBellThread();
              for (int i = 0; i < 20; ++i) BellCountAddOne();
              // The next wake-up (100 ms) takes them; the limit only guards a hang.
              bool consumed = WaitForBellsConsumed(3000);
              StopBellThread();
              return consumed ? kOk : kBellsNotConsumed;
            }),
            kOk);
  // Also false when the file does not exist, so a device that was never opened passes.
  EXPECT_FALSE(alsa.RecordedAnything());
}

TEST(BellThread, UnopenableDeviceConsumesBellsAndTheProgramGoesOn) {
  PrivateAlsa alsa = PrivateAlsa::Unopenable();
  ASSERT_EQ(alsa.Run([] {
              BellVolume.store(50);
              StartBellThread();
              BellCount.store(3);
              bool consumed = WaitForBellsConsumed(10000);
              // Still running: later bells are taken as well.
              BellCount.store(1);
              // The second wait is skipped if the first one failed, so that failure is not hidden
              // by a later success.
              consumed = consumed && WaitForBellsConsumed(10000);
              StopBellThread();
              return consumed ? kOk : kBellsNotConsumed;
            }),
            kOk);
}

// Without a sound device ALSA's own messages stay out of the user's terminal: one line
// of the program's own on standard error, once, and every unsounded bell asks for the
// visual bell.  A volume of 0 is silence by choice: no line, no flash.
TEST(BellThread, NoSoundDeviceTellsOnceInItsOwnWordsAndAsksForTheVisualBell) {
  for (const int volume : {50, 0}) {
    SCOPED_TRACE(volume);
    PrivateAlsa alsa = PrivateAlsa::Unopenable();
    const std::string out = alsa.home + "/stdout", err = alsa.home + "/stderr";
    ASSERT_EQ(alsa.Run([&] {
                const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                // Redirecting the descriptors themselves also catches what a C library such as
                // ALSA prints.
                dup2(o, 1);
                dup2(e, 2);
                BellVolume.store(static_cast<std::uint8_t>(volume));
                StartBellThread();
                bool ok = true;
                for (int round = 0; round < 3 && ok; ++round) {
                  // Cleared before the bells are stored; the other way round, a flag already
                  // raised for this round could be wiped.
                  VisualBellPending.store(false);
                  BellCount.store(2);
                  ok = WaitForBellsConsumed(10000);
                  if (ok && VisualBellPending.load() != (volume != 0)) ok = false;
                }
                StopBellThread();
                // _exit does not flush stdio buffers, so without this buffered text would be lost
                // and an unwanted message could go unnoticed.
                std::fflush(nullptr);
                return ok ? kOk : kVisualBellWrong;
              }),
              kOk);
    auto read = [](const std::string& path) {
      std::ifstream in(path);
      std::stringstream s;
      s << in.rdbuf();
      return s.str();
    };
    EXPECT_EQ(read(out), "");
    const std::string said = read(err);
    if (volume == 0) {
      EXPECT_EQ(said, "");
    } else {
      // rfind with position 0 can match only at the start, so this checks a prefix. The newline
      // count then shows one line for all six bells.
      EXPECT_EQ(said.rfind("quillet: no sound device for the bell (ALSA \"default\": ", 0), 0u) << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
      EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
    }
    // The destructor of PrivateAlsa removes its directory with rmdir, which fails while extra
    // files are in it.
    unlink(out.c_str());
    unlink(err.c_str());
  }
}

// A sound device that hangs must not hold the shutdown: the stop gives up after about a
// second, and a thread whose device comes back still ends when asked again.
TEST(BellThread, StopIsBoundedWhileTheDeviceHangs) {
  PrivateAlsa alsa = PrivateAlsa::Hanging();
  const std::string fifo = alsa.raw;
  ASSERT_EQ(alsa.Run([fifo] {
              BellVolume.store(50);
              StartBellThread();
              BellCount.store(1);
              // The bell thread wakes every 100 ms, so 300 ms let it take the bell and block on
              // the FIFO that has no reader.
              std::this_thread::sleep_for(std::chrono::milliseconds(300));  // now inside the device
              const auto t0 = std::chrono::steady_clock::now();
              const bool gaveUp = !StopBellThread(1000);
              const auto took = std::chrono::steady_clock::now() - t0;
              // The stop was given 1 s; the limit of 5 s leaves room for a busy machine.
              if (!gaveUp || took > std::chrono::seconds(5)) return kStopNotBounded;
              std::thread reader([fifo] {  // the device answers again
                // Opening the read end releases a writer blocked in open. The loop then drains the
                // samples until the writer closes and read returns 0.
                const int fd = open(fifo.c_str(), O_RDONLY);
                char buf[4096];
                while (fd >= 0 && read(fd, buf, sizeof buf) > 0) {
                }
                if (fd >= 0) close(fd);
              });
              const bool ended = StopBellThread(20000);
              // Needed before returning: destroying a std::thread that is still joinable
              // terminates the process.
              reader.join();
              return ended ? kOk : kStopAfterReleaseFailed;
            }),
            kOk);
}

}  // namespace

}  // namespace quillet
