#include "platform/sdl/sdl_audio.hpp"

#include <algorithm>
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
  if (Mix_OpenAudio(Mixer::kRate, AUDIO_S16SYS, 2, 1024) != 0) {
    std::fprintf(stderr, "stardrift: warning: no audio: %s\n", Mix_GetError());
    return;
  }
  int freq = 0, chans = 0;
  Uint16 fmt = 0;
  if (Mix_QuerySpec(&freq, &fmt, &chans) == 0 || fmt != AUDIO_S16SYS || chans <= 0) {
    std::fprintf(stderr, "stardrift: warning: no audio: the sound card took no 16-bit format\n");
    Mix_CloseAudio();
    return;
  }
  rate_ = freq;
  channels_ = chans;
  mixer_ = std::make_unique<Mixer>(rate_);
  Mix_AllocateChannels(0);
  Mix_HookMusic(&MixerAudio::fill, this);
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
    Mix_HookMusic(nullptr, nullptr);  // SDL_mixer takes its lock: no fill runs after this
    Mix_CloseAudio();
  }
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::fill(void* self, Uint8* stream, int bytes) {
  auto* device = static_cast<MixerAudio*>(self);
  const int frame_bytes = static_cast<int>(sizeof(std::int16_t)) * device->channels_;
  if (!stream || bytes <= 0 || frame_bytes <= 0) return;
  // SDL's stream is byte-aligned only in name: it is the device's own 16-bit buffer.
  device->mixer_->mix_s16(reinterpret_cast<std::int16_t*>(stream), bytes / frame_bytes, device->channels_);
}

bool MixerAudio::busy(const Voice& v) const {
  if (!v.source || !registry::find(v.source)) return false;
  return v.loop || world_->time().unscaled_time < v.ends;
}

void MixerAudio::play(AudioSource& source) {
  stop(source);
  if (!source.clip || source.clip->length <= 0.f) return;
  // A free voice if there is one: the table grows only while more sources play at once.
  std::size_t slot = voices_.size();
  for (std::size_t i = 0; i < voices_.size(); ++i)
    if (!busy(voices_[i])) {
      slot = i;
      break;
    }
  if (slot == voices_.size()) voices_.emplace_back();
  Voice& v = voices_[slot];
  if (v.handle) mixer_->stop(v.handle);  // the tail of whatever this voice played before
  v.source = source.id();
  v.ends = world_->time().unscaled_time + source.clip->length;
  v.loop = source.loop;
  v.handle = open_ ? mixer_->start(source.clip, source.bus, source.volume, source.pitch, source.loop) : 0;
  voice_of(source) = static_cast<std::uint32_t>(slot + 1);
}

void MixerAudio::stop(AudioSource& source) {
  std::uint32_t& voice = voice_of(source);
  if (voice && voice <= voices_.size() && voices_[voice - 1].source == source.id()) {
    Voice& v = voices_[voice - 1];
    if (v.handle) mixer_->stop(v.handle);
    v = Voice{};
  }
  voice = 0;
}

bool MixerAudio::is_playing(const AudioSource& source) const {
  const std::uint32_t voice = voice_of(source);
  if (!voice || voice > voices_.size()) return false;
  const Voice& v = voices_[voice - 1];
  return v.source == source.id() && busy(v);
}

void MixerAudio::volume_changed(AudioSource& source) {
  const std::uint32_t voice = voice_of(source);
  if (voice && voice <= voices_.size() && voices_[voice - 1].source == source.id() && voices_[voice - 1].handle)
    mixer_->set_volume(voices_[voice - 1].handle, source.volume);
}

bool MixerAudio::channel_active(const AudioSource& source) const {
  const std::uint32_t voice = voice_of(source);
  if (!open_ || !voice || voice > voices_.size() || voices_[voice - 1].source != source.id()) return false;
  return voices_[voice - 1].handle && mixer_->sounding(voices_[voice - 1].handle);
}

void MixerAudio::set_focused(bool focused) {
  focused_ = focused;
  update_hold();
}

void MixerAudio::listener_changed() { update_hold(); }

void MixerAudio::update_hold() {
  held_ = listener_paused() || !focused_;
  // Held: the voices run on silently, as the timing contract has them; the output ramps to 0.
  mixer_->set_master(held_ ? 0.f : listener_volume());
  if (held_ || !open_) return;
  for (Voice& v : voices_)
    if (v.handle && !busy(v)) {
      mixer_->stop(v.handle);  // its time ran out while held
      v.handle = 0;
    }
}

bool install_mixer_audio(World& world) {
  auto device = std::make_unique<MixerAudio>(world);
  if (!device->ok()) return false;
  world.set_service<AudioDevice, MixerAudio>(std::move(device));
  return true;
}

}  // namespace sd::sdl
