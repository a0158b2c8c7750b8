#include "platform/web/web_audio.hpp"

#include "platform/web/web_host.hpp"

namespace sd::web {

std::uint32_t WebAudio::clip_for(const ClipRef& clip) {
  if (!clip || clip->samples.empty() || clip->sample_rate <= 0 || clip->channels <= 0) return 0;
  Clip& c = clips_[clip.get()];
  if (c.id && !c.clip.expired()) return c.id;
  // A new clip, or another at the address of one that is gone: the page's copy is replaced.
  if (!c.id) c.id = next_clip_++;
  c.clip = clip;
  host::clip_upload(c.id, clip->samples.data(), static_cast<std::uint32_t>(clip->samples.size()), clip->sample_rate,
                    clip->channels);
  return c.id;
}

void WebAudio::play(AudioSource& source) {
  stop(source);
  if (!source.clip || source.clip->length <= 0.f) return;
  const std::uint32_t voice = voices_.start(source);
  voice_of(source) = voice;
  if (const std::uint32_t clip = clip_for(source.clip))
    host::voice_play(voice, clip, source.volume, source.loop ? 1 : 0);
}

void WebAudio::stop(AudioSource& source) {
  std::uint32_t& voice = voice_of(source);
  if (voices_.stop(source, voice)) host::voice_stop(voice);
  voice = 0;
}

bool WebAudio::is_playing(const AudioSource& source) const { return voices_.playing(source, voice_of(source)); }

void WebAudio::set_focused(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  listener_changed();
}

void WebAudio::listener_changed() {
  held_ = listener_paused() || !focused_;
  host::listener(listener_volume(), held_ ? 1 : 0);
}

}  // namespace sd::web
