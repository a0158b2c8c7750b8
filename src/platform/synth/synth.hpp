// Small sound synthesis into mono PCM: voices (an oscillator or noise with a pitch sweep, an
// amplitude envelope and an optional swept low-pass filter) mixed into a track, plus a few
// whole-track effects. Everything is deterministic: the same voices make the same samples.
//
// A voice is a sine, a square with duty, a saw, a triangle or held noise, with an exponential or
// linear pitch sweep, an attack-decay-sustain-release envelope, an optional swept two-pole
// low-pass and vibrato. The track then takes whole-track low- and high-pass filters and echo and
// becomes PCM normalised to a chosen peak. Track::LengthsOnly makes the tracks of its thread keep
// only their length: a run without sound (headless) learns each clip's length and renders nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/formats/image.hpp"

namespace sd::synth {

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// A value moving from `from` to `to` over a voice's length; exponential sweeps suit pitch
// (equal ratios in equal times), linear ones suit levels.
struct Sweep {
  float from = 440.f;
  float to = 440.f;
  bool exponential = true;

  static Sweep constant(float v) { return {v, v, false}; }
  float at(float t01) const;  // t01 in 0..1
};

// Attack to full level, decay to `sustain`, hold, then release to silence at the voice's end.
// Each stage is a time in seconds; stages longer than the voice are shortened in proportion.
struct Envelope {
  float attack = 0.004f;
  float decay = 0.05f;
  float sustain = 1.f;
  float release = 0.03f;
  float curve = 1.f;  // > 1 makes decay and release fall faster at first (more percussive)

  float at(float t, float length) const;
};

struct Voice {
  Wave wave = Wave::Sine;
  float start = 0.f;    // seconds into the track
  float length = 0.1f;  // seconds
  Sweep pitch;          // Hz; for noise, the rate at which a new random value is drawn (0: every sample)
  float gain = 0.5f;
  Envelope envelope;
  float duty = 0.5f;             // square wave: fraction of the cycle spent high
  float vibrato_hz = 0.f;        // pitch wobble rate
  float vibrato_depth = 0.f;     // in semitones
  Sweep cutoff{0.f, 0.f, true};  // low-pass cutoff in Hz over the voice; 0 leaves it open
  std::uint32_t seed = 1;        // noise sequence
};

class Track {
public:
  // While one of these lives on a thread, the tracks made on that thread keep only their
  // length: voices, filters and echoes do nothing and `to_pcm` gives silence of the track's
  // length. For runs that need a sound's duration but never play it.
  class LengthsOnly {
  public:
    LengthsOnly();
    ~LengthsOnly();
    LengthsOnly(const LengthsOnly&) = delete;
    LengthsOnly& operator=(const LengthsOnly&) = delete;

  private:
    bool before_;
  };

  explicit Track(float seconds, int rate = 44100);

  // True while a LengthsOnly lives on this thread (tracks made now keep only their length).
  static bool lengths_only();

  int rate() const { return rate_; }
  float seconds() const { return static_cast<float>(samples_.size()) / static_cast<float>(rate_); }
  const std::vector<float>& samples() const { return samples_; }

  // Mixes the voice in; the part past the track's end is dropped.
  void add(const Voice& v);
  // Two-pole filters over the whole track.
  void lowpass(float cutoff_hz);
  void highpass(float cutoff_hz);
  // Repeats of the track `delay` seconds apart, each `feedback` times the one before.
  void echo(float delay, float feedback);

  // Scaled so that the loudest sample is `peak` of full scale (0..1); silence stays silence.
  Pcm to_pcm(float peak = 0.9f) const;

private:
  int rate_;
  bool silent_;  // made under LengthsOnly
  std::vector<float> samples_;
};

// Semitones to a frequency ratio (12 semitones: ×2).
float semitones(float n);
// A note's frequency: 0 is A4 (440 Hz), 3 is C5, −9 is C4.
float note_hz(float semitones_from_a4);

}  // namespace sd::synth
