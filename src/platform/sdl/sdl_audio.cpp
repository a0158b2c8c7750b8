#include "platform/sdl/sdl_audio.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/app/application.hpp"

namespace sd::sdl {

MixerAudio::MixerAudio(World& world) : world_(&world) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "stardrift: warning: no audio: %s\n", SDL_GetError());
    return;
  }
  subsystem_ = true;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    std::fprintf(stderr, "stardrift: warning: no audio: %s\n", Mix_GetError());
    return;
  }
  int freq = 0, chans = 0;
  Uint16 fmt = 0;
  if (Mix_QuerySpec(&freq, &fmt, &chans) == 0) {
    Mix_CloseAudio();
    return;
  }
  rate_ = freq;
  format_ = fmt;
  channels_ = chans;
  Mix_AllocateChannels(0);
  open_ = true;
  // The window reports focus through the application facility.
  std::weak_ptr<bool> alive = alive_;
  Application& app = Application::of(world);
  focused_ = app.focused();
  app.add_focus_listener([this, alive](bool f) {
    if (alive.lock()) set_focused(f);
  });
  update_hold();
}

MixerAudio::~MixerAudio() {
  *alive_ = false;
  if (open_) {
    Mix_HaltChannel(-1);
    Mix_AllocateChannels(0);
    for (auto& [key, c] : chunks_)
      if (c.chunk) Mix_FreeChunk(c.chunk);
    chunks_.clear();
    Mix_CloseAudio();
  }
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudio::busy(const Voice& v) const {
  if (!v.source || !registry::find(v.source)) return false;
  return v.loop || world_->time().unscaled_time < v.ends;
}

void MixerAudio::sweep_chunks() {
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    if (it->second.clip.expired()) {
      // No voice can be playing a clip that nobody holds: sources hold their clips.
      if (it->second.chunk) Mix_FreeChunk(it->second.chunk);
      it = chunks_.erase(it);
    } else {
      ++it;
    }
  }
}

Mix_Chunk* MixerAudio::chunk_for(const ClipRef& clip) {
  if (!open_ || !clip || clip->samples.empty() || clip->sample_rate <= 0 || clip->channels <= 0) return nullptr;
  if (auto it = chunks_.find(clip.get()); it != chunks_.end()) {
    if (!it->second.clip.expired()) return it->second.chunk;
    if (it->second.chunk) Mix_FreeChunk(it->second.chunk);  // a new clip at a reused address
    chunks_.erase(it);
  }
  if (chunks_.size() > 64) sweep_chunks();
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->channels), clip->sample_rate, format_,
                        static_cast<Uint8>(channels_), rate_) < 0)
    return nullptr;
  const std::size_t bytes = clip->samples.size() * sizeof(std::int16_t);
  Chunk c;
  c.clip = clip;
  c.pcm.resize(bytes * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
  std::memcpy(c.pcm.data(), clip->samples.data(), bytes);
  cvt.len = static_cast<int>(bytes);
  cvt.buf = c.pcm.data();
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return nullptr;
  const int len = cvt.needed ? cvt.len_cvt : static_cast<int>(bytes);
  c.pcm.resize(static_cast<std::size_t>(len));
  c.chunk = Mix_QuickLoad_RAW(c.pcm.data(), static_cast<Uint32>(c.pcm.size()));
  if (!c.chunk) return nullptr;
  Mix_Chunk* out = c.chunk;
  chunks_.emplace(clip.get(), std::move(c));
  return out;
}

void MixerAudio::apply_volume(int channel) {
  if (!open_ || channel < 0 || channel >= static_cast<int>(voices_.size())) return;
  const float v = std::clamp(voices_[static_cast<std::size_t>(channel)].volume, 0.f, 1.f) * listener_volume();
  Mix_Volume(channel, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));  // v is in 0..1
}

void MixerAudio::play(AudioSource& source) {
  stop(source);
  if (!source.clip || source.clip->length <= 0.f) return;
  // A free voice if there is one: the table, and the mixer's channels with it, grow only while
  // more sources play at once.
  std::size_t slot = voices_.size();
  for (std::size_t i = 0; i < voices_.size(); ++i)
    if (!busy(voices_[i])) {
      slot = i;
      break;
    }
  if (slot == voices_.size()) {
    voices_.emplace_back();
    if (open_) Mix_AllocateChannels(static_cast<int>(voices_.size()));
  }
  Voice& v = voices_[slot];
  v.source = source.id();
  v.ends = world_->time().unscaled_time + source.clip->length;
  v.loop = source.loop;
  v.volume = source.volume;
  voice_of(source) = static_cast<std::uint32_t>(slot + 1);
  const int channel = static_cast<int>(slot);
  if (!open_) return;
  Mix_HaltChannel(channel);  // the tail of whatever this channel played before
  Mix_Chunk* chunk = chunk_for(source.clip);
  if (!chunk) return;  // a clip without samples plays silently, on time
  apply_volume(channel);
  if (Mix_PlayChannel(channel, chunk, source.loop ? -1 : 0) >= 0 && held_) Mix_Pause(channel);
}

void MixerAudio::stop(AudioSource& source) {
  std::uint32_t& voice = voice_of(source);
  if (voice && voice <= voices_.size() && voices_[voice - 1].source == source.id()) {
    voices_[voice - 1] = Voice{};
    if (open_) Mix_HaltChannel(static_cast<int>(voice - 1));
  }
  voice = 0;
}

bool MixerAudio::is_playing(const AudioSource& source) const {
  const std::uint32_t voice = voice_of(source);
  if (!voice || voice > voices_.size()) return false;
  const Voice& v = voices_[voice - 1];
  return v.source == source.id() && busy(v);
}

bool MixerAudio::channel_active(const AudioSource& source) const {
  const std::uint32_t voice = voice_of(source);
  if (!open_ || !voice || voice > voices_.size() || voices_[voice - 1].source != source.id()) return false;
  return Mix_Playing(static_cast<int>(voice - 1)) != 0;
}

void MixerAudio::set_focused(bool focused) {
  focused_ = focused;
  update_hold();
}

void MixerAudio::listener_changed() {
  for (int i = 0; i < static_cast<int>(voices_.size()); ++i) apply_volume(i);
  update_hold();
}

void MixerAudio::update_hold() {
  const bool hold = listener_paused() || !focused_;
  if (hold == held_ || !open_) {
    held_ = hold;
    return;
  }
  held_ = hold;
  if (hold) {
    Mix_Pause(-1);
    return;
  }
  for (int i = 0; i < static_cast<int>(voices_.size()); ++i) {
    if (busy(voices_[static_cast<std::size_t>(i)]))
      Mix_Resume(i);
    else
      Mix_HaltChannel(i);  // its time ran out while held
  }
}

bool install_mixer_audio(World& world) {
  auto device = std::make_unique<MixerAudio>(world);
  if (!device->ok()) return false;
  world.set_service<AudioDevice, MixerAudio>(std::move(device));
  return true;
}

}  // namespace sd::sdl
