// The audio device of the browser build: the page's WebAudio plays each voice from the clip's
// PCM (handed over once per clip), while the timing contract of the audio facility (a source
// plays for its clip's length on the unscaled clock; listener volume and pause change only what
// is heard) is kept by a VoiceTable, as in the silent device. While the page is
// hidden or without focus the listener is held, as the desktop's mixer is.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio.hpp"

namespace sd::web {

class WebAudio final : public AudioDevice {
public:
  explicit WebAudio(World& world) : voices_(world) {}
  const char* name() const override { return "webaudio"; }
  void play(AudioSource& source) override;
  void stop(AudioSource& source) override;
  bool is_playing(const AudioSource& source) const override;
  void set_focused(bool focused);

protected:
  void listener_changed() override;

private:
  struct Clip {
    std::weak_ptr<const AudioClip> clip;
    std::uint32_t id = 0;
  };
  std::uint32_t clip_for(const ClipRef& clip);

  VoiceTable voices_;  // the timing, as the silent device keeps it
  std::unordered_map<const AudioClip*, Clip> clips_;
  std::uint32_t next_clip_ = 1;
  bool focused_ = true;
  bool held_ = false;
};

}  // namespace sd::web
