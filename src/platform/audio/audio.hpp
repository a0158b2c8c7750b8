// The audio facility: clips, audio sources (components) and the global listener, behind an
// abstract device. SilentAudio is the device of headless runs and tests; a real device plays
// the same contract through the sound card.
//
// Timing contract, which every device keeps so that game code behaves the same everywhere:
// - A source started with play() reports is_playing() from that moment until its clip's
//   length has passed on the unscaled clock (World::time().unscaled_time), or for ever when it
//   loops, unless it is stopped, started again, disabled or destroyed first. Game time scale
//   does not matter: a sound started on a paused game screen plays out.
// - A source without a clip, or with a clip of length 0, is not playing after play().
// - The listener's volume (0 to 1) and pause change what is heard, never is_playing(): while
//   the listener is paused or at volume 0, sources still start, run for their length and end,
//   silently. (Were paused sources to keep reporting "playing", code that looks for an idle
//   source would find none for as long as the game is muted.)
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/entity.hpp"
#include "platform/core/world.hpp"

namespace sd {

// Where a source's sound goes: each bus has its own volume, and the mixer lowers the music a
// little while effects sound.
enum class Bus : std::uint8_t { Music, Effects, Interface };
inline constexpr int kBusCount = 3;

struct Song;

struct AudioClip {
  std::string name;
  float length = 0.f;  // seconds
  // 16-bit interleaved PCM for devices that make sound; empty in headless runs.
  int sample_rate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;
  // A piece of music instead of samples: the mixer plays its notes in time (length: one pass).
  std::shared_ptr<const Song> song;
  // At most this many voices of the clip sound at once (the oldest gives way); 0: the mixer's
  // own limit.
  int voice_limit = 0;
};
using ClipRef = std::shared_ptr<const AudioClip>;

// A clip that only has a name and a length (headless content, tests).
ClipRef make_clip(std::string name, float length_seconds);

class AudioSource final : public ComponentOf<AudioSource> {
public:
  ClipRef clip;
  float volume = 1.f;  // 0 to 1
  bool loop = false;
  Bus bus = Bus::Effects;
  float pitch = 1.f;  // playback rate: 2 is an octave up (and half as long)

  AudioSource() = default;
  // A copy (a clone of its entity) has the same settings but is not playing.
  AudioSource(const AudioSource& o)
      : ComponentOf<AudioSource>(o), clip(o.clip), volume(o.volume), loop(o.loop), bus(o.bus), pitch(o.pitch) {}

  // Starts the clip from its beginning (again, if it was playing). Does nothing while the
  // source is disabled or its entity inactive.
  void play();
  void stop();
  bool is_playing() const;
  // Sets `volume` and, while the source plays, what is heard of it now (a slider that moves).
  void set_volume(float v);

  void on_deactivate() override { stop(); }

private:
  friend class AudioDevice;
  std::uint32_t voice_ = 0;  // the device's handle of this source's playback; 0: none
};

class AudioDevice : public Service {
public:
  virtual const char* name() const = 0;
  virtual void play(AudioSource& source) = 0;
  virtual void stop(AudioSource& source) = 0;
  virtual bool is_playing(const AudioSource& source) const = 0;
  // The source's volume changed while it plays; devices that make no sound ignore it.
  virtual void volume_changed(AudioSource& /*source*/) {}

  // The global listener.
  void set_listener_volume(float v);  // clamped to 0..1
  float listener_volume() const { return volume_; }
  void set_listener_paused(bool paused);
  bool listener_paused() const { return paused_; }

protected:
  virtual void listener_changed() {}
  static std::uint32_t& voice_of(AudioSource& s) { return s.voice_; }
  static std::uint32_t voice_of(const AudioSource& s) { return s.voice_; }

private:
  float volume_ = 1.f;
  bool paused_ = false;
};

// Keeps time exactly as the contract says and makes no sound.
// The timing of a device's voices, for devices that keep it themselves: a source plays for its
// clip's length on the unscaled clock (for ever when it loops), and its voice is free again once
// that time is over, the source stopped or the source is gone. Voices are numbered from 1.
class VoiceTable {
public:
  explicit VoiceTable(World& world, std::size_t room = 0) : world_(&world) { voices_.reserve(room); }
  // A free voice for the source, which must have a clip; the table grows only while more
  // sources play at once.
  std::uint32_t start(const AudioSource& source);
  // Frees `voice` if it still belongs to the source; true when it did.
  bool stop(const AudioSource& source, std::uint32_t voice);
  bool playing(const AudioSource& source, std::uint32_t voice) const;
  // Whether `voice` still plays for whatever source it was given to.
  bool busy_at(std::uint32_t voice) const { return voice && voice <= voices_.size() && busy(voices_[voice - 1]); }
  // Voices in the table, busy or not.
  std::size_t size() const { return voices_.size(); }

private:
  struct Voice {
    ObjectId source;  // null when free
    double ends = 0.0;
    bool loop = false;
  };
  bool busy(const Voice& v) const;
  World* world_;
  std::vector<Voice> voices_;
};

class SilentAudio final : public AudioDevice {
public:
  explicit SilentAudio(World& world) : voices_(world, 64) {}
  const char* name() const override { return "silent"; }
  void play(AudioSource& source) override;
  void stop(AudioSource& source) override;
  bool is_playing(const AudioSource& source) const override;
  // Voices in the table, busy or not (it grows to the most sources that played at once).
  std::size_t voice_capacity() const { return voices_.size(); }

private:
  VoiceTable voices_;
};

// The world's audio device; installs a SilentAudio when none is installed yet.
AudioDevice& audio(World& world);

}  // namespace sd
