// The audio device of the browser build: the game's own mixer (platform/audio/mixer.hpp), as on
// the desktop, mixes every voice; the page asks for blocks of its output (sd_audio_mix) and
// plays them back to back through WebAudio. The timing contract of the audio facility (a source
// plays for its clip's length on the unscaled clock; listener volume and pause change only what
// is heard) is kept by a VoiceTable, as in the silent device. While the page is hidden or
// without focus the listener is held, as the desktop's output is.
#pragma once

#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/audio/mixer.hpp"

namespace sd::web {

class WebAudio final : public AudioDevice {
public:
  explicit WebAudio(World& world) : voices_(world) {}
  const char* name() const override { return "webaudio"; }
  void play(AudioSource& source) override;
  void stop(AudioSource& source) override;
  bool is_playing(const AudioSource& source) const override;
  void volume_changed(AudioSource& source) override;
  void set_focused(bool focused);

  Mixer& mixer() { return mixer_; }
  // The next `frames` frames of the mix, interleaved stereo floats, valid until the next call.
  const float* mix(int frames);

protected:
  void listener_changed() override;

private:
  VoiceTable voices_;                   // the timing, as the silent device keeps it
  std::vector<Mixer::Handle> handles_;  // by voice number - 1
  Mixer mixer_;
  std::vector<float> block_;
  bool focused_ = true;
  bool held_ = false;
};

}  // namespace sd::web
