#include "platform/synth/synth.hpp"

#include <algorithm>
#include <cmath>

namespace sd::synth {

namespace {
constexpr float kTwoPi = 6.28318530718f;

// One-pole coefficient for a cutoff, as the fraction of the gap closed per sample.
float one_pole(float cutoff_hz, int rate) {
  // The ceiling keeps the cutoff below half the sample rate: 19845 Hz at a rate of 44100.
  const float c = std::clamp(cutoff_hz, 1.f, static_cast<float>(rate) * 0.45f);
  return 1.f - std::exp(-kTwoPi * c / static_cast<float>(rate));
}

struct Rng {
  std::uint32_t s;
  float next() {  // −1..1
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // The top 24 bits fit a float exactly; divided by 2^23 they span 0 to just under 2.
    return static_cast<float>(s >> 8) / 8388608.f - 1.f;
  }
};
}  // namespace

float semitones(float n) { return std::pow(2.f, n / 12.f); }
float note_hz(float n) { return 440.f * semitones(n); }

float Sweep::at(float t01) const {
  t01 = std::clamp(t01, 0.f, 1.f);
  // A ratio needs both ends above zero, otherwise the sweep is linear. Halfway from 100 to 400
  // gives 200 here and 250 on the linear path.
  if (exponential && from > 0.f && to > 0.f) return from * std::pow(to / from, t01);
  return from + (to - from) * t01;
}

float Envelope::at(float t, float length) const {
  if (t < 0.f || t >= length || length <= 0.f) return 0.f;
  float a = std::max(attack, 0.f), d = std::max(decay, 0.f), r = std::max(release, 0.f);
  const float total = a + d + r;
  if (total > length) {
    const float k = length / total;
    a *= k, d *= k, r *= k;
  }
  const float shape = std::max(curve, 0.01f);
  auto fall = [&](float x) { return std::pow(1.f - std::clamp(x, 0.f, 1.f), shape); };
  float level;
  if (t < a) {
    level = t / a;
  } else if (t < a + d) {
    level = sustain + (1.f - sustain) * fall((t - a) / d);
  } else {
    level = sustain;
  }
  const float release_start = length - r;
  // Release multiplies the level instead of replacing it, so it fades from wherever attack or
  // decay has got to.
  if (t >= release_start && r > 0.f) level *= fall((t - release_start) / r);
  return level;
}

namespace {
thread_local bool tl_lengths_only = false;
}  // namespace

Track::LengthsOnly::LengthsOnly() : before_(tl_lengths_only) { tl_lengths_only = true; }
Track::LengthsOnly::~LengthsOnly() { tl_lengths_only = before_; }
bool Track::lengths_only() { return tl_lengths_only; }

Track::Track(float seconds, int rate)
    : rate_(std::max(rate, 1)),
      silent_(tl_lengths_only),
      samples_(static_cast<std::size_t>(std::llround(std::max(0.f, seconds) * static_cast<float>(std::max(rate, 1)))),
               0.f) {}

void Track::add(const Voice& v) {
  if (silent_) return;
  const auto first = static_cast<long long>(std::llround(v.start * static_cast<float>(rate_)));
  const auto count = static_cast<long long>(std::llround(v.length * static_cast<float>(rate_)));
  const float dt = 1.f / static_cast<float>(rate_);
  float phase = 0.f;
  float held = 0.f;
  float lp1 = 0.f, lp2 = 0.f;
  Rng rng{v.seed * 2654435761u + 12345u};
  held = rng.next();
  const bool filtered = v.cutoff.from > 0.f;
  for (long long i = 0; i < count; ++i) {
    const long long at = first + i;
    const float t = static_cast<float>(i) * dt;
    const float u = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.f;
    float hz = v.pitch.at(u);
    if (v.vibrato_depth != 0.f) hz *= semitones(v.vibrato_depth * std::sin(kTwoPi * v.vibrato_hz * t));
    float s = 0.f;
    switch (v.wave) {
      case Wave::Sine: s = std::sin(kTwoPi * phase); break;
      case Wave::Square: s = phase < v.duty ? 1.f : -1.f; break;
      case Wave::Saw: s = 2.f * phase - 1.f; break;
      case Wave::Triangle: s = phase < 0.5f ? 4.f * phase - 1.f : 3.f - 4.f * phase; break;
      case Wave::Noise: s = held; break;
    }
    const float before = phase;
    phase += hz * dt;
    phase -= std::floor(phase);
    if (v.wave == Wave::Noise && (hz <= 0.f || phase < before)) held = rng.next();
    if (filtered) {
      const float k = one_pole(v.cutoff.at(u), rate_);
      lp1 += (s - lp1) * k;
      lp2 += (lp1 - lp2) * k;
      s = lp2;
    }
    if (at < 0 || at >= static_cast<long long>(samples_.size())) continue;
    samples_[static_cast<std::size_t>(at)] += s * v.gain * v.envelope.at(t, v.length);
  }
}

void Track::lowpass(float cutoff_hz) {
  if (silent_) return;
  const float k = one_pole(cutoff_hz, rate_);
  float a = 0.f, b = 0.f;
  for (float& s : samples_) {
    a += (s - a) * k;
    b += (a - b) * k;
    s = b;
  }
}

void Track::highpass(float cutoff_hz) {
  if (silent_) return;
  const float k = one_pole(cutoff_hz, rate_);
  float a = 0.f, b = 0.f;
  for (float& s : samples_) {
    a += (s - a) * k;
    const float hi = s - a;
    b += (hi - b) * k;
    s = hi - b;
  }
}

void Track::echo(float delay, float feedback) {
  if (silent_) return;
  const auto d = static_cast<std::size_t>(std::max(1.f, delay * static_cast<float>(rate_)));
  // Working forwards in place, samples_[i - d] already holds its own echoes, so the repeats come
  // at feedback, feedback squared and so on.
  for (std::size_t i = d; i < samples_.size(); ++i) samples_[i] += samples_[i - d] * feedback;
}

Pcm Track::to_pcm(float peak) const {
  Pcm out;
  out.rate = rate_;
  out.samples.resize(samples_.size());
  if (silent_) return out;
  float loudest = 0.f;
  for (float s : samples_) loudest = std::max(loudest, std::abs(s));
  const float scale = loudest > 0.f ? std::clamp(peak, 0.f, 1.f) * 32767.f / loudest : 0.f;
  for (std::size_t i = 0; i < samples_.size(); ++i) {
    const float v = std::clamp(samples_[i] * scale, -32767.f, 32767.f);
    out.samples[i] = static_cast<std::int16_t>(std::lround(v));
  }
  return out;
}

}  // namespace sd::synth
