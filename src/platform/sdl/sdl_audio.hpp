// The audio device of the window backend: SDL_mixer plays each source on a mixer channel of
// its own, while the timing contract of the audio facility (a source plays for its clip's
// length on the unscaled clock; listener volume and pause change only what is heard) is kept
// by the device's own voice table, as in the silent device.
//
// Focus: while the window is without focus or minimised, the mixer is paused and resumes when
// the focus comes back; sounds whose time ran out meanwhile are not resumed.
//
// A free voice (and its channel) is reused, so channels grow only to the most sources that played
// at once. Clips with PCM are converted once to the device's format (make_clip in
// platform/audio/pcm_clip.hpp); clips with only a length play silently, on time.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/audio/audio.hpp"

namespace sd::sdl {

class MixerAudio final : public AudioDevice {
public:
  // Opens the audio device and the mixer; check ok() before installing it.
  explicit MixerAudio(World& world);
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  bool ok() const { return open_; }
  const char* name() const override { return "sdl_mixer"; }
  void play(AudioSource& source) override;
  void stop(AudioSource& source) override;
  bool is_playing(const AudioSource& source) const override;

  // Mixer channels allocated (one per voice; grows to the most sources that played at once).
  int channel_count() const { return static_cast<int>(voices_.size()); }
  // Whether the mixer is holding its output now (listener paused or window out of focus).
  bool held() const { return held_; }
  // The mixer's own view of a source's channel: sounding (or held) now.
  bool channel_active(const AudioSource& source) const;
  void set_focused(bool focused);

protected:
  void listener_changed() override;

private:
  struct Voice {
    ObjectId source;  // null when free
    double ends = 0.0;
    bool loop = false;
    float volume = 1.f;
  };
  struct Chunk {
    std::weak_ptr<const AudioClip> clip;
    Mix_Chunk* chunk = nullptr;
    std::vector<Uint8> pcm;  // the converted samples the chunk plays from
  };
  bool busy(const Voice& v) const;
  Mix_Chunk* chunk_for(const ClipRef& clip);
  void apply_volume(int channel);
  void update_hold();
  void sweep_chunks();

  World* world_;
  bool open_ = false;
  bool subsystem_ = false;
  bool focused_ = true;
  bool held_ = false;
  int rate_ = 0, channels_ = 0;
  Uint16 format_ = 0;
  std::vector<Voice> voices_;
  std::unordered_map<const AudioClip*, Chunk> chunks_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Opens the mixer and makes it the world's audio device; false (and the silent device stays)
// when there is no audio device to open.
bool install_mixer_audio(World& world);

}  // namespace sd::sdl
