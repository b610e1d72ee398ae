#include "PlayTone.h"

#include <alsa/asoundlib.h>

#include "ToneSynth.h"

namespace quillet {

namespace {

// ALSA prints its errors ("ALSA lib pcm.c:...") to the user's terminal by default.
void SilentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

bool Failed(int code, int* alsaError) {
  if (alsaError) *alsaError = code;
  return false;
}

}  // namespace

bool PlayTone(int frequency, int duration, int volume, bool pulsed, int* alsaError) {
  static const bool silenced = (snd_lib_error_set_handler(&SilentAlsaErrors), true);
  (void)silenced;
  snd_pcm_t* pcm = nullptr;
  // Opened non-blocking so that a device held by another program fails at once
  // instead of stalling the bell thread; the writes below then block as usual.
  if (const int r = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK); r < 0)
    return Failed(r, alsaError);
  int setUp = snd_pcm_nonblock(pcm, 0);
  if (setUp >= 0)
    setUp = snd_pcm_set_params(pcm, SND_PCM_FORMAT_U8, SND_PCM_ACCESS_RW_INTERLEAVED, 1, ToneSynth::kRate,
                               1 /* soft resample */, 500000 /* us */);
  if (setUp < 0) {
    snd_pcm_close(pcm);
    return Failed(setUp, alsaError);
  }

  ToneSynth synth(frequency, duration, volume, pulsed);
  ToneSynth::Buffer buffer;
  while (!synth.Done()) {
    const std::size_t count = synth.Fill(buffer);
    snd_pcm_sframes_t r =
        snd_pcm_writei(pcm, buffer.data(), ToneSynth::FramesToWrite(count));
    if (r < 0) r = snd_pcm_recover(pcm, static_cast<int>(r), 0);
    if (r < 0) break;  // not repairable: skip the rest of the tone
  }
  snd_pcm_drain(pcm);
  snd_pcm_close(pcm);
  return true;
}

}  // namespace quillet
