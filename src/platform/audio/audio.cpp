#include "platform/audio/audio.hpp"

#include <algorithm>

namespace sd {

ClipRef make_clip(std::string name, float length_seconds) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->length = std::max(0.f, length_seconds);
  return clip;
}

AudioDevice& audio(World& world) {
  if (AudioDevice* d = world.find_service<AudioDevice>()) return *d;
  return world.set_service<AudioDevice>(std::make_unique<SilentAudio>(world));
}

void AudioSource::play() {
  if (is_active_and_enabled()) audio(world()).play(*this);  // a disabled source stays silent
}
void AudioSource::stop() {
  if (voice_) audio(world()).stop(*this);
}
void AudioSource::set_volume(float v) {
  volume = std::clamp(v, 0.f, 1.f);
  if (voice_) audio(world()).volume_changed(*this);
}
bool AudioSource::is_playing() const { return voice_ && audio(world()).is_playing(*this); }

void AudioDevice::set_listener_volume(float v) {
  volume_ = std::clamp(v, 0.f, 1.f);
  listener_changed();
}

void AudioDevice::set_listener_paused(bool paused) {
  paused_ = paused;
  listener_changed();
}

bool VoiceTable::busy(const Voice& v) const {
  // An id that no longer resolves frees the voice, so a destroyed source cannot hold its slot.
  if (!v.source || !registry::find(v.source)) return false;
  return v.loop || world_->time().unscaled_time < v.ends;
}

std::uint32_t VoiceTable::start(const AudioSource& source) {
  std::size_t slot = voices_.size();
  // The first idle slot is reused: with slot 0 busy and slot 1 expired, a 0.5 s clip started at
  // 10.0 ends at 10.5 and gets handle 2.
  for (std::size_t i = 0; i < voices_.size(); ++i)
    if (!busy(voices_[i])) {
      slot = i;
      break;
    }
  if (slot == voices_.size()) voices_.emplace_back();
  Voice& v = voices_[slot];
  v.source = source.id();
  v.ends = world_->time().unscaled_time + (source.clip ? source.clip->length : 0.f);
  v.loop = source.loop;
  return static_cast<std::uint32_t>(slot + 1);
}

bool VoiceTable::stop(const AudioSource& source, std::uint32_t voice) {
  // An expired voice's slot may have passed to another source, which a stale handle must not cut
  // off.
  if (!voice || voice > voices_.size() || !(voices_[voice - 1].source == source.id())) return false;
  voices_[voice - 1] = Voice{};
  return true;
}

bool VoiceTable::playing(const AudioSource& source, std::uint32_t voice) const {
  if (!voice || voice > voices_.size()) return false;
  const Voice& v = voices_[voice - 1];
  return v.source == source.id() && busy(v);
}

void SilentAudio::play(AudioSource& source) {
  stop(source);
  if (!source.clip || source.clip->length <= 0.f) return;
  voice_of(source) = voices_.start(source);
}

void SilentAudio::stop(AudioSource& source) {
  voices_.stop(source, voice_of(source));
  voice_of(source) = 0;
}

bool SilentAudio::is_playing(const AudioSource& source) const { return voices_.playing(source, voice_of(source)); }

}  // namespace sd
