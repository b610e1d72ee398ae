/*
 * Turns a frequency, duration and volume into unsigned 8-bit samples centred on 128. The
 * constructor limits the inputs and scales one sine period by the volume; Fill then steps through
 * that table. Phase, remainder and position stay in the object, so successive buffers join without
 * a jump; callers repeat Fill until Done.
 */
#include "ToneSynth.h"

#include <cmath>
#include <numbers>

namespace quillet {
namespace {

// Absolute value without overflow, then the lower and upper limits.
int Limit(int v, std::int64_t lo, std::int64_t hi) {
  // Widened before negating, since INT_MIN has no positive int: it becomes 2147483648, which hi
  // then caps.
  std::int64_t a = v < 0 ? -static_cast<std::int64_t>(v) : v;
  if (a < lo) a = lo;
  if (a > hi) a = hi;
  return static_cast<int>(a);
}

}  // namespace

ToneSynth::ToneSynth(int frequency, int duration, int volume, bool pulsed)
    : frequency_(Limit(frequency, 20, INT32_MAX)),
      duration_(Limit(duration, 50, INT32_MAX)),
      volume_(Limit(volume, 0, 100)),
      pulsed_(pulsed),
      remaining_(static_cast<std::int64_t>(duration_) * kSamplesPerMs) {
  for (int i = 0; i < 360; ++i) {
    sine_[i] = static_cast<std::int8_t>(std::lround(std::sin(i * std::numbers::pi / 180) * volume_));
  }
}

std::size_t ToneSynth::Fill(Buffer& buf) {
  std::size_t count = 0;
  const std::int64_t step = static_cast<std::int64_t>(frequency_) * 360;
  for (std::size_t k = 0; k < kBufferSamples; ++k) {
    int sample = 128;
    if (remaining_ > 0) {
      const int s = sine_[phase_];
      // The 50 ms minimum gives 2400 samples, so the two 480-sample fades never overlap.
      if (n_ < kFadeSamples) {
        sample = static_cast<int>(s * n_ / kFadeSamples) + 128;
      } else if (remaining_ < kFadeSamples) {
        sample = static_cast<int>(s * remaining_ / kFadeSamples) + 128;
      } else {
        sample = s + 128;
      }
      if (pulsed_ && (n_ / kPulseSamples) % 2 == 1) sample = 128;
      ++count;
    }
    buf[k] = static_cast<std::uint8_t>(sample);
    // Advance by frequency * 360 / 48000 degrees, carrying the remainder: the same as
    // subtracting 48000 and stepping one degree while the accumulator is above 0.
    acc_ += step;
    if (acc_ > 0) {
      // Rounding up leaves acc_ above -48000 and at most 0: at 420 Hz step is 151200, so phase_
      // moves 4 degrees, then 3.
      const std::int64_t degrees = (acc_ + kRate - 1) / kRate;
      acc_ -= degrees * kRate;
      phase_ = static_cast<int>((phase_ + degrees) % 360);
    }
    ++n_;
    --remaining_;
  }
  return count;
}

}  // namespace quillet
