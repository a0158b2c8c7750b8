#include "platform/audio/mixing_device.hpp"

namespace sd {

Mixer::Handle* MixingDevice::handle_of(const AudioSource& source) {
  const std::uint32_t voice = voice_of(source);
  if (!voice || voice > handles_.size() || !voices_.playing(source, voice)) return nullptr;
  return &handles_[voice - 1];
}

void MixingDevice::play(AudioSource& source) {
  stop(source);
  if (!source.clip || source.clip->length <= 0.f) return;
  const std::uint32_t voice = voices_.start(source);
  voice_of(source) = voice;
  if (handles_.size() < voice) handles_.resize(voice, 0);
  Mixer::Handle& h = handles_[voice - 1];
  if (h) mixer_->stop(h);  // the tail of whatever this voice played before
  h = mixer_->start(source.clip, source.bus, source.volume, source.pitch, source.loop);
}

void MixingDevice::stop(AudioSource& source) {
  std::uint32_t& voice = voice_of(source);
  if (voices_.stop(source, voice) && voice <= handles_.size()) {
    mixer_->stop(handles_[voice - 1]);
    handles_[voice - 1] = 0;
  }
  voice = 0;
}

bool MixingDevice::is_playing(const AudioSource& source) const { return voices_.playing(source, voice_of(source)); }

void MixingDevice::volume_changed(AudioSource& source) {
  if (const Mixer::Handle* h = handle_of(source)) mixer_->set_volume(*h, source.volume);
}

bool MixingDevice::sounding(const AudioSource& source) const {
  const std::uint32_t voice = voice_of(source);
  if (!voice || voice > handles_.size() || !voices_.playing(source, voice)) return false;
  return handles_[voice - 1] && mixer_->sounding(handles_[voice - 1]);
}

void MixingDevice::stop_voices_past_their_time() {
  for (std::size_t i = 0; i < handles_.size(); ++i)
    if (handles_[i] && !voices_.busy_at(static_cast<std::uint32_t>(i + 1))) {
      mixer_->stop(handles_[i]);
      handles_[i] = 0;
    }
}

}  // namespace sd
