/*
 * Checks the tone samples in memory, without a sound device. Some tests drive ToneSynth buffer by
 * buffer, while others take the whole tone from RenderTone and measure its level, periods, gaps
 * and fades. Samples are unsigned bytes with silence at 128, and 48 of them make a millisecond,
 * which is where the sizes and positions in the tests come from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ToneRender.h"
#include "ToneSynth.h"

namespace quillet {
namespace {

using testing::RenderTone;
using testing::UpwardCrossings;

int Deviation(std::uint8_t s) { return std::abs(int(s) - 128); }

// Negative values lose their sign before the limits apply, so -420 Hz is accepted as 420.
// Frequency and duration are raised to at least 20 and 50, and volume ends at 100.
TEST(ToneSynth, LimitsApplyBeforeSynthesis) {
  struct Case {
    int f, d, v;
    int wantF, wantD, wantV;
  } cases[] = {
      {10, 20, 150, 20, 50, 100},    // the bell's own edge case
      {-420, -102, -50, 420, 102, 50},
      {0, 0, 0, 20, 50, 0},
      {420, 102, 100, 420, 102, 100},
      {20, 50, 101, 20, 50, 100},
  };
  for (const auto& c : cases) {
    ToneSynth synth(c.f, c.d, c.v, false);
    EXPECT_EQ(synth.Frequency(), c.wantF) << c.f;
    EXPECT_EQ(synth.Duration(), c.wantD) << c.d;
    EXPECT_EQ(synth.Volume(), c.wantV) << c.v;
  }
}

TEST(ToneSynth, ClampedToneIsTwentyHertzFiftyMillisecondsFullVolume) {
  std::vector<std::uint8_t> tone = RenderTone(10, 20, 150, false);
  ASSERT_EQ(tone.size(), 2400u);  // 50 ms at 48 kHz
  EXPECT_EQ(UpwardCrossings(tone), 1);  // one period of 20 Hz
  // Peak and trough of a volume-100 sine, reached outside the fades.
  EXPECT_EQ(*std::max_element(tone.begin(), tone.end()), 228);
  // Volume 100 swings 100 steps to each side of 128, giving 228 and 28.
  EXPECT_EQ(*std::min_element(tone.begin(), tone.end()), 28);
}

TEST(ToneSynth, FirstAndLastSamplesAreSilence) {
  for (bool pulsed : {false, true}) {
    for (int f : {20, 420, 1000, 7000}) {
      std::vector<std::uint8_t> tone = RenderTone(f, 102, 100, pulsed);
      ASSERT_EQ(tone.size(), 4896u);
      EXPECT_EQ(tone.front(), 128) << f;
      EXPECT_EQ(tone.back(), 128) << f;
    }
  }
}

TEST(ToneSynth, BellToneIsOneBufferOf4896Samples) {
  ToneSynth synth(420, 102, 50, true);
  ToneSynth::Buffer buf;
  EXPECT_EQ(synth.Fill(buf), 4896u);
  EXPECT_TRUE(synth.Done());
  // The part of the buffer after the tone is filled with silence too, not left as it was.
  EXPECT_TRUE(std::all_of(buf.begin() + 4896, buf.end(), [](std::uint8_t s) { return s == 128; }));
}

TEST(ToneSynth, FrequencyFollowsTheRequest) {
  // A continuous tone of f Hz over one second has f periods, within one.
  for (int f : {20, 100, 420, 1000, 4410}) {
    std::vector<std::uint8_t> tone = RenderTone(f, 1000, 80, false);
    EXPECT_NEAR(UpwardCrossings(tone), f, 1) << f;
  }
  // 420 Hz over 102 ms makes 42.84 periods, hence 43 within one.
  EXPECT_NEAR(UpwardCrossings(RenderTone(420, 102, 50, false)), 43, 1);
}

TEST(ToneSynth, PulsedToneIsTheContinuousToneChoppedEvery120Samples) {
  std::vector<std::uint8_t> smooth = RenderTone(420, 102, 70, false);
  std::vector<std::uint8_t> pulsed = RenderTone(420, 102, 70, true);
  ASSERT_EQ(smooth.size(), pulsed.size());
  for (std::size_t n = 0; n < smooth.size(); ++n) {
    // Samples 0 to 119 sound, 120 to 239 are silent, and so on. The sine runs on through the gaps,
    // so each burst matches the continuous tone at the same position.
    const bool off = (n / 120) % 2 == 1;
    ASSERT_EQ(pulsed[n], off ? 128 : smooth[n]) << n;
  }
  // Between its fades the continuous tone has no silent gap (only single zero crossings).
  int run = 0, longest = 0;
  // Leaves out 480 samples at each end, the 10 ms fades, where low levels may round to silence for
  // longer.
  for (std::size_t n = 480; n + 480 < smooth.size(); ++n) {
    run = smooth[n] == 128 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_LT(longest, 5);
  // Every "on" window of the pulsed tone carries sound.
  for (std::size_t start = 0; start + 120 <= pulsed.size(); start += 240) {
    EXPECT_TRUE(std::any_of(pulsed.begin() + start, pulsed.begin() + start + 120,
                            [](std::uint8_t s) { return s != 128; }))
        << start;
  }
}

TEST(ToneSynth, FadesInAndOutOverTenMilliseconds) {
  const int volume = 100;
  std::vector<std::uint8_t> tone = RenderTone(420, 102, volume, false);
  const int total = static_cast<int>(tone.size());
  for (int n = 0; n < total; ++n) {
    // Counts the current sample, so it is 1 at the last one, where the limit 100 * 1 / 480 is cut
    // to 0: exact silence. Halfway through the fade-in, at sample 240, the limit is 50.
    const int remaining = total - n;
    int limit = volume;
    if (n < 480) limit = volume * n / 480;
    else if (remaining < 480) limit = volume * remaining / 480;
    ASSERT_LE(Deviation(tone[n]), limit) << n;
  }
  auto peak = [&](int from, int to) {
    int p = 0;
    for (int n = from; n < to; ++n) p = std::max(p, Deviation(tone[n]));
    return p;
  };
  // Rising through the fade-in, full in the middle, falling through the fade-out.
  EXPECT_LE(peak(0, 48), 10);
  // A period of 420 Hz is about 114 samples, so 60 samples always include a crest or trough; at
  // sample 200 the fade already allows 41.
  EXPECT_GE(peak(200, 260), 40);
  EXPECT_GE(peak(480, total - 480), 99);
  EXPECT_GE(peak(total - 260, total - 200), 40);
  EXPECT_LE(peak(total - 48, total), 10);
}

TEST(ToneSynth, LongToneIsWrittenInFullBuffersAndAPaddedTail) {
  // 210 ms = 10080 samples: one full buffer, then 480 samples padded to 2400 frames.
  ToneSynth synth(440, 210, 60, false);
  ToneSynth::Buffer buf;
  EXPECT_EQ(synth.Fill(buf), 9600u);
  EXPECT_FALSE(synth.Done());
  // Fill returns the real samples, without the padding; FramesToWrite adds that.
  EXPECT_EQ(synth.Fill(buf), 480u);
  EXPECT_TRUE(synth.Done());
  EXPECT_EQ(ToneSynth::FramesToWrite(480), 2400u);
  EXPECT_EQ(ToneSynth::FramesToWrite(9600), 9600u);
  // The same buffer held the first 9600 samples, so this also shows that the second Fill clears
  // what they left behind.
  EXPECT_TRUE(std::all_of(buf.begin() + 480, buf.end(), [](std::uint8_t s) { return s == 128; }));
}

TEST(ToneSynth, VolumeZeroIsSilence) {
  std::vector<std::uint8_t> tone = RenderTone(420, 102, 0, true);
  EXPECT_TRUE(std::all_of(tone.begin(), tone.end(), [](std::uint8_t s) { return s == 128; }));
}

}  // namespace
}  // namespace quillet
