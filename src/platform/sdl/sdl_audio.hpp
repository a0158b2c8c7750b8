// The audio device of the window backend: SDL's own audio opens the sound card (one stream of
// 16-bit samples at the mixer's rate, two channels unless the card takes another count) and its
// thread asks the game's own mixer (platform/audio/mixer.hpp) for every block; every source is a
// voice of that mixer and the timing contract is kept as every mixing device keeps it
// (platform/audio/mixing_device.hpp).
//
// Focus: while the window is without focus or minimised, the output is held (silent) and comes
// back with the focus; sounds whose time ran out meanwhile have ended.
//
// Clips with only a length play silently, on time.
#pragma once

#include <memory>
#include <vector>

#include <SDL.h>

#include "platform/audio/mixing_device.hpp"

namespace sd::sdl {

class MixerAudio final : public MixingDevice {
public:
  // Opens the audio device and the mixer; check ok() before installing it.
  explicit MixerAudio(World& world);
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  bool ok() const { return open_; }
  const char* name() const override { return "sdl_audio"; }

  // Voices in the table (grows to the most sources that played at once).
  int channel_count() const { return static_cast<int>(voice_count()); }
  // Whether the output is held now (listener paused or window out of focus).
  bool held() const { return held_; }
  // The mixer's own view of a source's voice: sounding (or held) now.
  bool channel_active(const AudioSource& source) const { return open_ && sounding(source); }
  // The output format the sound card took.
  int rate() const { return rate_; }
  int channels() const { return channels_; }
  void set_focused(bool focused);

protected:
  void listener_changed() override;

private:
  void update_hold();
  static void fill(void* self, Uint8* stream, int bytes);

  bool open_ = false;
  bool subsystem_ = false;
  SDL_AudioDeviceID card_ = 0;
  bool focused_ = true;
  bool held_ = false;
  int rate_ = 0, channels_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Opens the mixer and makes it the world's audio device; false (and the silent device stays)
// when there is no audio device to open.
bool install_mixer_audio(World& world);

}  // namespace sd::sdl
