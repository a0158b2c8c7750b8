// An audio device for tests that keeps the silent device's timing (a source plays for its clip's
// length on the unscaled clock) and remembers every start: the clip's name and the volume, pitch
// and bus the source had, and when. Installed before the first sound, it is the world's device.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/core/world.hpp"

namespace sd::test {

class PlayLog final : public AudioDevice {
public:
  struct Start {
    std::string clip;
    float volume;
    float pitch;
    Bus bus;
    double at;  // unscaled seconds
  };

  explicit PlayLog(World& world) : world_(&world), voices_(world, 64) {}
  static PlayLog& install(World& world) { return world.set_service<AudioDevice>(std::make_unique<PlayLog>(world)); }

  const char* name() const override { return "log"; }
  void play(AudioSource& source) override {
    stop(source);
    if (!source.clip || source.clip->length <= 0.f) return;
    starts.push_back({source.clip->name, source.volume, source.pitch, source.bus, world_->time().unscaled_time});
    voice_of(source) = voices_.start(source);
  }
  void stop(AudioSource& source) override {
    voices_.stop(source, voice_of(source));
    voice_of(source) = 0;
  }
  bool is_playing(const AudioSource& source) const override { return voices_.playing(source, voice_of(source)); }

  // The starts of the clip of that name, in order.
  std::vector<Start> of(std::string_view clip) const {
    std::vector<Start> out;
    for (const Start& s : starts)
      if (s.clip == clip) out.push_back(s);
    return out;
  }
  int count(std::string_view clip) const { return static_cast<int>(of(clip).size()); }

  std::vector<Start> starts;

private:
  World* world_;
  VoiceTable voices_;
};

}  // namespace sd::test
