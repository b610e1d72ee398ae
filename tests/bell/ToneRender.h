// What PlayTone hands to the device for one tone: every buffer's frames, as written.
#pragma once
#include <cstdint>
#include <vector>

#include "ToneSynth.h"

namespace quillet::testing {

inline std::vector<std::uint8_t> RenderTone(int frequency, int duration, int volume,
                                            bool pulsed) {
  ToneSynth synth(frequency, duration, volume, pulsed);
  ToneSynth::Buffer buf;
  std::vector<std::uint8_t> out;
  while (!synth.Done()) {
    std::size_t frames = ToneSynth::FramesToWrite(synth.Fill(buf));
    out.insert(out.end(), buf.begin(), buf.begin() + frames);
  }
  return out;
}

// Upward crossings of the silence level: one per period of a continuous tone.
inline int UpwardCrossings(const std::vector<std::uint8_t>& s) {
  int crossings = 0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i - 1] <= 128 && s[i] > 128) ++crossings;
  }
  return crossings;
}

}  // namespace quillet::testing
