// The common part of every device whose sound is the game's mixer (the sound card's, the page's,
// a listened headless run's): each playing source is a voice of the mixer, on the source's bus,
// at its volume and pitch, while the timing contract of the audio facility is kept by a
// VoiceTable, as in the silent device. A voice number the table hands out again first lets the
// mixer fade what it played before.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/audio/mixer.hpp"

namespace sd {

class MixingDevice : public AudioDevice {
public:
  explicit MixingDevice(World& world) : voices_(world, 64) {}

  void play(AudioSource& source) override;
  void stop(AudioSource& source) override;
  bool is_playing(const AudioSource& source) const override;
  void volume_changed(AudioSource& source) override;

  Mixer& mixer() { return *mixer_; }
  const Mixer& mixer() const { return *mixer_; }
  // The mixer's own view of a source's voice: sounding now (a held output still sounds).
  bool sounding(const AudioSource& source) const;
  // Voices in the table (it grows to the most sources that played at once).
  std::size_t voice_count() const { return voices_.size(); }

protected:
  // A mixer at the output's rate; only before the first voice plays.
  void use_rate(int rate) { mixer_ = std::make_unique<Mixer>(rate); }
  // Lets the mixer stop the voices whose time ran out (while the output was held).
  void stop_voices_past_their_time();

private:
  Mixer::Handle* handle_of(const AudioSource& source);
  VoiceTable voices_;
  std::vector<Mixer::Handle> handles_;  // by voice number - 1
  std::unique_ptr<Mixer> mixer_ = std::make_unique<Mixer>();
};

}  // namespace sd
