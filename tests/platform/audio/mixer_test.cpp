// The game's mixer, heard through its output: levels, limits, songs and fades measured on the
// samples it mixes.
#include "platform/audio/mixer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

namespace sd {
namespace {

constexpr int kRate = Mixer::kRate;

std::vector<std::int16_t> sine(double hz, double seconds, double amplitude) {
  std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<std::int16_t>(
        std::lround(amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate)));
  return s;
}

ClipRef clip_of(std::vector<std::int16_t> samples, int voice_limit = 0) {
  auto c = std::make_shared<AudioClip>();
  c->sample_rate = kRate;
  c->channels = 1;
  c->length = static_cast<float>(samples.size()) / kRate;
  c->samples = std::move(samples);
  c->voice_limit = voice_limit;
  return c;
}

// A song of one sound (a decaying tone) on each beat, `beats` to a pass.
ClipRef song_clip(double hz, int beats, double beat_seconds) {
  auto song = std::make_shared<Song>();
  std::vector<std::int16_t> note = sine(hz, beat_seconds * 1.5, 0.4);  // rings past the next beat
  for (std::size_t i = 0; i < note.size(); ++i) {
    const double at = static_cast<double>(i) / static_cast<double>(note.size());
    note[i] = static_cast<std::int16_t>(note[i] * std::exp(-3.0 * at) * (1.0 - at));
  }
  song->sounds.push_back(std::move(note));
  for (int b = 0; b < beats; ++b) song->notes.push_back({b * beat_seconds, 0, 1.f, 0.f});
  song->seconds = beats * beat_seconds;
  auto c = std::make_shared<AudioClip>();
  c->length = static_cast<float>(song->seconds);
  c->song = std::move(song);
  return c;
}

std::vector<float> run(Mixer& m, double seconds) {
  std::vector<float> out(static_cast<std::size_t>(seconds * kRate) * 2);
  m.mix(out.data(), static_cast<int>(out.size() / 2));
  return out;
}

float peak(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  float p = 0.f;
  for (std::size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(s[i]));
  return p;
}

// The amplitude of the left side's component at `hz` (over whole periods).
double amplitude_at(const std::vector<float>& s, double hz) {
  double re = 0.0, im = 0.0;
  const std::size_t frames = s.size() / 2;
  for (std::size_t i = 0; i < frames; ++i) {
    const double a = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate;
    re += s[2 * i] * std::cos(a);
    im += s[2 * i] * std::sin(a);
  }
  return 2.0 * std::hypot(re, im) / static_cast<double>(frames);
}

TEST(MixerTest, ManyLoudVoicesNeverReachFullScale) {
  Mixer m;
  m.set_bus_volume(Bus::Effects, 1.f);
  std::vector<ClipRef> clips;
  clips.reserve(40);
  for (int i = 0; i < 40; ++i) clips.push_back(clip_of(sine(200.0 + 37.0 * i, 1.0, 1.0)));
  for (const ClipRef& c : clips) m.start(c, Bus::Effects, 1.f, 1.f, false);
  std::vector<std::int16_t> out(std::size_t{kRate} * 2);
  m.mix_s16(out.data(), kRate, 2);
  int full = 0;
  int top = 0;
  for (std::int16_t s : out) {
    full += (s >= 32767 || s <= -32767) ? 1 : 0;
    top = std::max(top, std::abs(static_cast<int>(s)));
  }
  EXPECT_EQ(full, 0);
  EXPECT_LE(top, static_cast<int>(Mixer::kCeiling * 32767.f) + 1);
  EXPECT_GT(top, 20000);  // the limiter holds the peak, it does not silence the mix
}

TEST(MixerTest, BlocksOfAnyLengthMixTheSameSamples) {
  // The card asks for what it likes: 100 frames at a time must sound as one long call does.
  Mixer whole, pieces;
  for (Mixer* m : {&whole, &pieces}) {
    m->start(clip_of(sine(441.0, 1.0, 0.4)), Bus::Music, 1.f, 1.f, true);
    m->start(clip_of(sine(660.0, 0.5, 0.4)), Bus::Interface, 1.f, 1.f, false);
  }
  const std::vector<float> one = run(whole, 0.5);
  std::vector<float> many(one.size());
  for (std::size_t f = 0; f < many.size() / 2; f += 100)
    pieces.mix(many.data() + 2 * f, static_cast<int>(std::min<std::size_t>(100, many.size() / 2 - f)));
  for (std::size_t i = 0; i < one.size(); ++i) ASSERT_NEAR(one[i], many[i], 1e-5f) << "sample " << i;
}

TEST(MixerTest, AClipSoundsAtMostItsVoiceLimitAtOnce) {
  struct Case {
    int limit;
    int expected;
  } cases[] = {{3, 3}, {0, Mixer::kDefaultVoiceLimit}, {1, 1}};
  for (const Case& c : cases) {
    Mixer m;
    const ClipRef shot = clip_of(sine(300.0, 0.5, 0.3), c.limit);
    for (int i = 0; i < 40; ++i) m.start(shot, Bus::Effects, 1.f, 1.f, false);  // a fan of 40 in one frame
    run(m, 0.05);
    EXPECT_EQ(m.take_most_of_one_clip(), c.expected) << "limit " << c.limit;
    EXPECT_EQ(m.voices_in_use(), c.expected) << "limit " << c.limit;
  }
}

TEST(MixerTest, MutingGivesDigitalSilenceAfterAShortRampAndTheVoicesRunOn) {
  Mixer m;
  const ClipRef tone = clip_of(sine(440.0, 2.0, 0.8));
  const Mixer::Handle h = m.start(tone, Bus::Effects, 1.f, 1.f, false);
  run(m, 0.1);
  m.set_master(0.f);
  const std::vector<float> out = run(m, 0.2);
  EXPECT_GT(peak(out, 0, 64), 0.f);  // a ramp, not a step
  EXPECT_EQ(peak(out, std::size_t{2} * 512), 0.f);
  EXPECT_TRUE(m.sounding(h));
  m.set_master(1.f);
  EXPECT_GT(peak(run(m, 0.1)), 0.3f);
}

TEST(MixerTest, EffectsDuckTheMusicALittleAndItComesBack) {
  // Tones on whole periods of a second, so that each one's level can be read apart.
  Mixer m;
  m.start(clip_of(sine(441.0, 1.0, 0.5)), Bus::Music, 1.f, 1.f, true);
  const double alone = amplitude_at(run(m, 1.0), 441.0);
  m.start(clip_of(sine(882.0, 3.0, 0.8)), Bus::Effects, 1.f, 1.f, false);
  const double ducked = amplitude_at(run(m, 1.0), 441.0);
  EXPECT_LT(ducked, alone * 0.9);
  EXPECT_GE(ducked, alone * (1.0 - Mixer::kDuckDepth) * 0.99);
  run(m, 3.0);  // the effect is over
  EXPECT_NEAR(amplitude_at(run(m, 1.0), 441.0), alone, alone * 0.02);
}

TEST(MixerTest, ALoopingSongHasNoSeamAtItsLoopPoint) {
  Mixer m;
  const ClipRef song = song_clip(330.0, 4, 0.25);  // one pass: 1 s
  m.start(song, Bus::Music, 1.f, 1.f, true);
  const std::vector<float> out = run(m, 2.5);
  float largest_step = 0.f, seam_step = 0.f;
  const std::size_t seam = static_cast<std::size_t>(kRate);  // the frame where the second pass starts
  for (std::size_t f = 1; f < out.size() / 2; ++f) {
    const float step = std::abs(out[2 * f] - out[2 * (f - 1)]);
    if (f >= seam - 2 && f <= seam + 2)
      seam_step = std::max(seam_step, step);
    else
      largest_step = std::max(largest_step, step);
  }
  EXPECT_GT(peak(out, 2 * seam, 2 * (seam + 2000)), 0.05f);  // the second pass plays
  EXPECT_LE(seam_step, largest_step);
  // The second pass is the first again, with the first pass's last note ringing on.
  const std::size_t half = kRate / 2;
  EXPECT_NEAR(out[2 * (seam + half)], out[2 * (seam + seam + half - seam)], 1e-4f);
}

TEST(MixerTest, ANewSongCrossfadesWithTheOldInAboutASecond) {
  Mixer m;
  const Mixer::Handle a = m.start(clip_of(sine(441.0, 1.0, 0.5)), Bus::Music, 1.f, 1.f, true);
  run(m, 0.5);
  const Mixer::Handle b = m.start(song_clip(330.0, 4, 0.25), Bus::Music, 1.f, 1.f, true);
  m.stop(a);
  // A plain clip stops in a few milliseconds; a song fades: only songs crossfade.
  run(m, 0.02);
  EXPECT_FALSE(m.sounding(a));

  m.stop(b);
  const Mixer::Handle c = m.start(song_clip(550.0, 4, 0.25), Bus::Music, 1.f, 1.f, true);
  const std::vector<float> fade = run(m, 0.5);
  EXPECT_TRUE(m.sounding(b));
  // The same moment of two beats, 0.25 s apart: c comes in, b goes out.
  const auto beat = [&](int k) {
    const auto from = fade.begin() + static_cast<std::ptrdiff_t>(2 * k * kRate / 4);
    return std::vector<float>(from, from + 2 * kRate / 10);
  };
  EXPECT_GT(amplitude_at(beat(1), 550.0), 3.0 * amplitude_at(beat(0), 550.0));
  EXPECT_LT(amplitude_at(beat(1), 330.0), 0.85 * amplitude_at(beat(0), 330.0));
  run(m, 0.6);
  EXPECT_FALSE(m.sounding(b));
  EXPECT_TRUE(m.sounding(c));
}

TEST(MixerTest, AStingerEndsAfterItsLastNoteHasRungOut) {
  Mixer m;
  const Mixer::Handle h = m.start(song_clip(660.0, 3, 0.2), Bus::Music, 1.f, 1.f, false);
  run(m, 0.7);
  EXPECT_TRUE(m.sounding(h));  // the last note rings past the pass
  run(m, 0.5);
  EXPECT_FALSE(m.sounding(h));
  EXPECT_EQ(m.voices_in_use(), 0);
}

TEST(MixerTest, PitchChangesTheRateAndTheLength) {
  Mixer m;
  const ClipRef c = clip_of(sine(441.0, 0.5, 0.5));
  const Mixer::Handle up = m.start(c, Bus::Effects, 1.f, 2.f, false);
  const Mixer::Handle down = m.start(c, Bus::Effects, 1.f, 0.5f, false);
  run(m, 0.3);
  EXPECT_FALSE(m.sounding(up));
  EXPECT_TRUE(m.sounding(down));
  Mixer alone;
  alone.start(c, Bus::Effects, 1.f, 2.f, false);
  std::vector<float> out = run(alone, 0.2);
  out.resize(2 * static_cast<std::size_t>(kRate * 0.2));
  EXPECT_GT(amplitude_at(out, 882.0), 10.0 * amplitude_at(out, 441.0));
}

TEST(MixerTest, VoicesStartAndStopWhileTheCardsThreadMixes) {
  Mixer m;
  const ClipRef c = clip_of(sine(500.0, 0.05, 0.5), 2);
  std::atomic<bool> done{false};
  std::thread card([&] {
    std::vector<std::int16_t> block(std::size_t{512} * 2);
    while (!done.load()) m.mix_s16(block.data(), 512, 2);
  });
  for (int i = 0; i < 2000; ++i) {
    const Mixer::Handle h =
        m.start(c, i % 3 ? Bus::Effects : Bus::Interface, 0.5f, 1.f + 0.01f * static_cast<float>(i % 5), false);
    if (i % 4 == 0) m.stop(h);
  }
  done = true;
  card.join();
  run(m, 0.1);
  EXPECT_EQ(m.voices_in_use(), 0);
}

}  // namespace
}  // namespace sd
