#include "platform/headless/capture_audio.hpp"

#include <cmath>

namespace sd {

void CaptureAudio::play(AudioSource& source) {
  stop(source);
  if (!source.clip || source.clip->length <= 0.f) return;
  const std::uint32_t voice = voices_.start(source);
  voice_of(source) = voice;
  if (handles_.size() < voice) handles_.resize(voice, 0);
  Mixer::Handle& h = handles_[voice - 1];
  if (h) mixer_.stop(h);
  h = mixer_.start(source.clip, source.bus, source.volume, source.pitch, source.loop);
}

void CaptureAudio::stop(AudioSource& source) {
  std::uint32_t& voice = voice_of(source);
  if (voices_.stop(source, voice) && voice <= handles_.size()) {
    mixer_.stop(handles_[voice - 1]);
    handles_[voice - 1] = 0;
  }
  voice = 0;
}

void CaptureAudio::volume_changed(AudioSource& source) {
  const std::uint32_t voice = voice_of(source);
  if (voice && voice <= handles_.size() && is_playing(source)) mixer_.set_volume(handles_[voice - 1], source.volume);
}

bool CaptureAudio::is_playing(const AudioSource& source) const { return voices_.playing(source, voice_of(source)); }

void CaptureAudio::end_frame(World& world) {
  // The frames the run's unscaled clock has covered, as the sound card would have taken them.
  const auto due = static_cast<std::int64_t>(std::llround(world.time().unscaled_time * mixer_.rate()));
  if (due <= mixed_) return;
  const auto frames = static_cast<std::size_t>(due - mixed_);
  const std::size_t at = samples_.size();
  samples_.resize(at + frames * 2);
  mixer_.mix_s16(samples_.data() + at, static_cast<int>(frames), 2);
  mixed_ = due;
}

bool CaptureAudio::write(const std::string& wav_path) const {
  return write_wav(wav_path.c_str(), samples_, mixer_.rate());
}

void CaptureAudio::listener_changed() { mixer_.set_master(listener_paused() ? 0.f : listener_volume()); }

}  // namespace sd
