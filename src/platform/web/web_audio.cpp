#include "platform/web/web_audio.hpp"

#include "platform/web/web_host.hpp"

namespace sd::web {

bool WebAudio::busy(const Voice& v) const {
  if (!v.source || !registry::find(v.source)) return false;
  return v.loop || world_->time().unscaled_time < v.ends;
}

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
  std::size_t slot = voices_.size();
  for (std::size_t i = 0; i < voices_.size(); ++i)
    if (!busy(voices_[i])) {
      slot = i;
      break;
    }
  if (slot == voices_.size()) voices_.emplace_back();
  Voice& v = voices_[slot];
  v.source = source.id();
  v.ends = world_->time().unscaled_time + source.clip->length;
  v.loop = source.loop;
  const auto voice = static_cast<std::uint32_t>(slot + 1);
  voice_of(source) = voice;
  if (const std::uint32_t clip = clip_for(source.clip)) host::voice_play(voice, clip, source.volume, source.loop ? 1 : 0);
}

void WebAudio::stop(AudioSource& source) {
  std::uint32_t& voice = voice_of(source);
  if (voice && voice <= voices_.size() && voices_[voice - 1].source == source.id()) {
    voices_[voice - 1] = Voice{};
    host::voice_stop(voice);
  }
  voice = 0;
}

bool WebAudio::is_playing(const AudioSource& source) const {
  const std::uint32_t voice = voice_of(source);
  if (!voice || voice > voices_.size()) return false;
  const Voice& v = voices_[voice - 1];
  return v.source == source.id() && busy(v);
}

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
