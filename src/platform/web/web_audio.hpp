// The audio device of the browser build: the game's own mixer (platform/audio/mixer.hpp), as on
// the desktop, mixes every voice (MixingDevice); the page asks for blocks of its output
// (sd_audio_mix) and plays them back to back through WebAudio. While the page is hidden or
// without focus the listener is held, as the desktop's output is.
#pragma once

#include <vector>

#include "platform/audio/mixing_device.hpp"

namespace sd::web {

class WebAudio final : public MixingDevice {
public:
  explicit WebAudio(World& world) : MixingDevice(world) {}
  const char* name() const override { return "webaudio"; }
  void set_focused(bool focused);

  // The next `frames` frames of the mix, interleaved stereo floats, valid until the next call.
  const float* mix(int frames);

protected:
  void listener_changed() override;

private:
  std::vector<float> block_;
  bool focused_ = true;
  bool held_ = false;
};

}  // namespace sd::web
