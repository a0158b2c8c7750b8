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
  SDL_AudioSpec want{};
  want.freq = Mixer::kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &MixerAudio::fill;
  want.userdata = this;
  // The sample format is ours (SDL converts for a card that wants another); the rate and the
  // channel count may be the card's own, and the mixer follows them.
  SDL_AudioSpec have{};
  card_ =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (card_ == 0) {
    std::fprintf(stderr, "stardrift: warning: no audio: %s\n", SDL_GetError());
    return;
  }
  if (have.format != AUDIO_S16SYS || have.channels == 0 || have.freq <= 0) {
    std::fprintf(stderr, "stardrift: warning: no audio: the sound card took no 16-bit format\n");
    SDL_CloseAudioDevice(card_);
    card_ = 0;
    return;
  }
  rate_ = have.freq;
  channels_ = have.channels;
  use_rate(rate_);  // before the card's thread first asks for sound
  SDL_PauseAudioDevice(card_, 0);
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
  if (card_ != 0) SDL_CloseAudioDevice(card_);  // waits for the card's thread: no fill runs after this
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::fill(void* self, Uint8* stream, int bytes) {
  auto* device = static_cast<MixerAudio*>(self);
  const int frame_bytes = static_cast<int>(sizeof(std::int16_t)) * device->channels_;
  if (!stream || bytes <= 0) return;
  if (frame_bytes <= 0) {
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
    return;
  }
  // SDL's stream is byte-aligned only in name: it is the device's own 16-bit buffer. SDL does
  // not clear it, so a part that holds no whole frame is made silent here.
  const int frames = bytes / frame_bytes;
  device->mixer().mix_s16(reinterpret_cast<std::int16_t*>(stream), frames, device->channels_);
  if (const int rest = bytes - frames * frame_bytes; rest > 0)
    std::memset(stream + static_cast<std::ptrdiff_t>(frames) * frame_bytes, 0, static_cast<std::size_t>(rest));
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
