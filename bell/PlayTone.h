// Plays one tone on the ALSA PCM device "default".
#pragma once

namespace quillet {

// Frequency in Hz (at least 20), duration in ms (at least 50), volume 0..100 (signs
// dropped), pulsed = chopped into 2.5 ms bursts.  Blocks until the tone has played.
// Returns true when the device was opened and configured (the tone was attempted),
// false when it is missing, busy or refuses the format.
bool PlayTone(int frequency, int duration, int volume, bool pulsed);

}  // namespace quillet
