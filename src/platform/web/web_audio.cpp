#include "platform/web/web_audio.hpp"

#include <algorithm>

namespace sd::web {

void WebAudio::play(AudioSource& source) {
  stop(source);
  if (!source.clip || source.clip->length <= 0.f) return;
  const std::uint32_t voice = voices_.start(source);
  voice_of(source) = voice;
  if (handles_.size() < voice) handles_.resize(voice, 0);
  Mixer::Handle& h = handles_[voice - 1];
  if (h) mixer_.stop(h);  // the tail of whatever this voice played before
  h = mixer_.start(source.clip, source.bus, source.volume, source.pitch, source.loop);
}

void WebAudio::stop(AudioSource& source) {
  std::uint32_t& voice = voice_of(source);
  if (voices_.stop(source, voice) && voice <= handles_.size()) {
    mixer_.stop(handles_[voice - 1]);
    handles_[voice - 1] = 0;
  }
  voice = 0;
}

void WebAudio::volume_changed(AudioSource& source) {
  const std::uint32_t voice = voice_of(source);
  if (voice && voice <= handles_.size() && is_playing(source)) mixer_.set_volume(handles_[voice - 1], source.volume);
}

bool WebAudio::is_playing(const AudioSource& source) const { return voices_.playing(source, voice_of(source)); }

const float* WebAudio::mix(int frames) {
  frames = std::clamp(frames, 1, 1 << 15);
  block_.resize(static_cast<std::size_t>(frames) * 2);
  mixer_.mix(block_.data(), frames);
  return block_.data();
}

void WebAudio::set_focused(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  listener_changed();
}

void WebAudio::listener_changed() {
  held_ = listener_paused() || !focused_;
  mixer_.set_master(held_ ? 0.f : listener_volume());
}

}  // namespace sd::web
