// The bell's tone, computed without ALSA: a sine from a 360-entry table, stepped by
// direct digital synthesis at 48000 samples per second, unsigned 8-bit (128 = silence),
// with 10 ms fades and an optional 2.5 ms on / 2.5 ms off chopping.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace quillet {

class ToneSynth {
 public:
  static constexpr int kRate = 48000;
  static constexpr int kSamplesPerMs = 48;
  static constexpr std::size_t kBufferSamples = 9600;  // 200 ms
  static constexpr std::size_t kMinWriteFrames = 2400; // 50 ms: short tails are padded
  static constexpr int kFadeSamples = 480;             // 10 ms
  static constexpr int kPulseSamples = 120;            // 2.5 ms
  using Buffer = std::array<std::uint8_t, kBufferSamples>;

  // Frequency in Hz (at least 20), duration in ms (at least 50), volume 0..100;
  // signs are dropped before the limits apply.
  ToneSynth(int frequency, int duration, int volume, bool pulsed);

  int Frequency() const { return frequency_; }
  int Duration() const { return duration_; }
  int Volume() const { return volume_; }

  // True when every tone sample has been produced.
  bool Done() const { return remaining_ <= 0; }

  // Fills the whole buffer and returns how many tone samples it holds; the positions
  // after them are silence.
  std::size_t Fill(Buffer& buf);

  // Frames to hand to the device for a buffer with `count` tone samples.
  static constexpr std::size_t FramesToWrite(std::size_t count) {
    return count > kMinWriteFrames ? count : kMinWriteFrames;
  }

 private:
  int frequency_;
  int duration_;
  int volume_;
  bool pulsed_;
  std::array<std::int8_t, 360> sine_{};
  int phase_ = 0;            // degrees, index into sine_
  std::int64_t acc_ = 0;     // phase remainder in 1/48000 degree steps
  std::int64_t n_ = 0;       // samples generated so far
  std::int64_t remaining_;   // tone samples left
};

}  // namespace quillet
