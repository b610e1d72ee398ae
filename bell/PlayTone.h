// Plays one tone on the ALSA PCM device "default".
#pragma once

namespace quillet {

// Frequency in Hz (at least 20), duration in ms (at least 50), volume 0..100 (signs
// dropped), pulsed = chopped into 2.5 ms bursts.  Blocks until the tone has played.
// Returns true when the device was opened and configured (the tone was attempted),
// false when it is missing, busy or refuses the format (with ALSA's error code in
// *alsaError when given).  ALSA's own error printing is switched off: a missing device
// is reported by the caller, once, in the program's own words.
bool PlayTone(int frequency, int duration, int volume, bool pulsed, int* alsaError = nullptr);

}  // namespace quillet
