#include "platform/sdl/sdl_audio.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/app/application.hpp"

namespace sd::sdl {

MixerAudio::MixerAudio(World& world) : MixingDevice(world) {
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
  use_rate(rate_);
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
  device->mixer().mix_s16(reinterpret_cast<std::int16_t*>(stream), bytes / frame_bytes, device->channels_);
}

void MixerAudio::set_focused(bool focused) {
  focused_ = focused;
  update_hold();
}

void MixerAudio::listener_changed() { update_hold(); }

void MixerAudio::update_hold() {
  held_ = listener_paused() || !focused_;
  // Held: the voices run on silently, as the timing contract has them; the output ramps to 0.
  mixer().set_master(held_ ? 0.f : listener_volume());
  if (!held_ && open_) stop_voices_past_their_time();
}

bool install_mixer_audio(World& world) {
  auto device = std::make_unique<MixerAudio>(world);
  if (!device->ok()) return false;
  world.set_service<AudioDevice, MixerAudio>(std::move(device));
  return true;
}

}  // namespace sd::sdl
