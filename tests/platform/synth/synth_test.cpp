#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "platform/synth/synth.hpp"

namespace sd::synth {
namespace {

Voice steady(Wave w, float hz, float length = 1.f) {
  Voice v;
  v.wave = w;
  v.length = length;
  v.pitch = Sweep::constant(hz);
  v.gain = 1.f;
  v.envelope = {0.f, 0.f, 1.f, 0.f};
  return v;
}

int sign_changes(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  int n = 0;
  to = std::min(to, s.size());
  for (std::size_t i = from + 1; i < to; ++i)
    if ((s[i - 1] < 0.f) != (s[i] < 0.f)) ++n;
  return n;
}

float rms(const std::vector<float>& s, std::size_t from = 0) {
  double sum = 0.0;
  for (std::size_t i = from; i < s.size(); ++i) sum += static_cast<double>(s[i]) * s[i];
  return static_cast<float>(std::sqrt(sum / static_cast<double>(s.size() - from)));
}

struct WaveCase {
  std::string name;
  Wave wave;
  float hz;
};

class Oscillator : public ::testing::TestWithParam<WaveCase> {};

TEST_P(Oscillator, CrossesZeroTwicePerCycleAndStaysWithinFullScale) {
  const WaveCase& c = GetParam();
  Track t(1.f, 8000);
  t.add(steady(c.wave, c.hz));
  EXPECT_NEAR(sign_changes(t.samples()), 2.f * c.hz, 3.f) << c.name;
  for (float s : t.samples()) {
    ASSERT_LE(std::abs(s), 1.0001f) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Waves, Oscillator,
                         ::testing::Values(WaveCase{"sine_220", Wave::Sine, 220.f},
                                           WaveCase{"square_100", Wave::Square, 100.f},
                                           WaveCase{"saw_150", Wave::Saw, 150.f},
                                           WaveCase{"triangle_330", Wave::Triangle, 330.f}),
                         [](const auto& info) { return info.param.name; });

TEST(Oscillator, SquareDutySetsTheShareOfHighSamples) {
  for (float duty : {0.25f, 0.5f, 0.75f}) {
    Voice v = steady(Wave::Square, 100.f);
    v.duty = duty;
    Track t(1.f, 8000);
    t.add(v);
    const auto high = std::count_if(t.samples().begin(), t.samples().end(), [](float s) { return s > 0.f; });
    EXPECT_NEAR(static_cast<float>(high) / 8000.f, duty, 0.01f) << duty;
  }
}

TEST(Sweep, ExponentialPassesTheGeometricMeanHalfWay) {
  const Sweep s{100.f, 400.f, true};
  EXPECT_FLOAT_EQ(s.at(0.f), 100.f);
  EXPECT_NEAR(s.at(0.5f), 200.f, 1e-3f);
  EXPECT_FLOAT_EQ(s.at(1.f), 400.f);
  EXPECT_NEAR((Sweep{100.f, 400.f, false}.at(0.5f)), 250.f, 1e-3f);
  EXPECT_FLOAT_EQ(s.at(2.f), 400.f);  // held at the end
}

TEST(Sweep, AFallingPitchCrossesZeroLessOftenLater) {
  Voice v = steady(Wave::Sine, 0.f);
  v.pitch = {800.f, 200.f, true};
  Track t(1.f, 8000);
  t.add(v);
  const int early = sign_changes(t.samples(), 0, 800);
  const int late = sign_changes(t.samples(), 7200, 8000);
  EXPECT_NEAR(early, 2 * 0.1f * 800.f * std::pow(0.25f, 0.05f), 10);
  EXPECT_NEAR(late, 2 * 0.1f * 200.f * std::pow(4.f, 0.05f), 6);
}

TEST(Envelope, RisesDecaysToSustainAndReleasesToSilence) {
  const Envelope e{0.1f, 0.2f, 0.5f, 0.2f};
  EXPECT_FLOAT_EQ(e.at(-0.01f, 1.f), 0.f);
  EXPECT_NEAR(e.at(0.05f, 1.f), 0.5f, 1e-5f);
  EXPECT_NEAR(e.at(0.1f, 1.f), 1.f, 1e-5f);
  EXPECT_NEAR(e.at(0.2f, 1.f), 0.75f, 1e-5f);
  EXPECT_NEAR(e.at(0.5f, 1.f), 0.5f, 1e-5f);
  EXPECT_NEAR(e.at(0.9f, 1.f), 0.25f, 1e-5f);
  EXPECT_FLOAT_EQ(e.at(1.f, 1.f), 0.f);
  // A voice shorter than the stages squeezes them instead of cutting the release.
  EXPECT_NEAR(e.at(0.1f * 0.4f, 0.2f), 1.f, 1e-4f);  // stages of 0.5 s squeezed into 0.2 s
  EXPECT_LT(e.at(0.199f, 0.2f), 0.02f);
}

TEST(Voice, StartsAtItsOffsetAndIsCutAtTheTrackEnd) {
  Track t(0.5f, 1000);
  Voice v = steady(Wave::Square, 50.f, 1.f);
  v.start = 0.2f;
  t.add(v);
  ASSERT_EQ(t.samples().size(), 500u);
  for (std::size_t i = 0; i < 200; ++i) ASSERT_EQ(t.samples()[i], 0.f) << i;
  EXPECT_NE(t.samples()[200], 0.f);
  EXPECT_NE(t.samples()[499], 0.f);
}

TEST(Noise, TheSeedFixesTheSequenceAndTheRateItsGrain) {
  auto noise = [](std::uint32_t seed, float hz) {
    Voice v = steady(Wave::Noise, hz, 0.5f);
    v.seed = seed;
    Track t(0.5f, 8000);
    t.add(v);
    return t.samples();
  };
  EXPECT_EQ(noise(3, 0.f), noise(3, 0.f));
  EXPECT_NE(noise(3, 0.f), noise(4, 0.f));
  // Held noise at 500 Hz changes value about 500 times a second; white noise nearly every sample.
  auto changes = [](const std::vector<float>& s) {
    int n = 0;
    for (std::size_t i = 1; i < s.size(); ++i) n += s[i] != s[i - 1];
    return n;
  };
  EXPECT_NEAR(changes(noise(5, 500.f)), 250, 5);
  EXPECT_GT(changes(noise(5, 0.f)), 3900);
}

TEST(Filter, LowPassKeepsLowTonesAndDampsHighOnes) {
  auto through = [](float hz) {
    Track t(0.5f, 44100);
    t.add(steady(Wave::Sine, hz, 0.5f));
    t.lowpass(500.f);
    return rms(t.samples(), 2000);
  };
  EXPECT_GT(through(100.f), 0.6f);
  EXPECT_LT(through(8000.f), 0.01f);
}

TEST(Filter, VoiceCutoffSweepDarkensTheSound) {
  Voice v = steady(Wave::Saw, 300.f, 1.f);
  v.cutoff = {8000.f, 200.f, true};
  Track t(1.f, 44100);
  t.add(v);
  const std::vector<float> s = t.samples();
  const std::vector<float> head(s.begin() + 1000, s.begin() + 5000), tail(s.end() - 4000, s.end());
  EXPECT_GT(rms(head), 2.f * rms(tail));
}

TEST(Filter, HighPassRemovesASteadyOffset) {
  Track t(1.f, 8000);
  Voice dc = steady(Wave::Square, 0.f);  // phase never moves: a constant +1
  t.add(dc);
  t.highpass(50.f);
  EXPECT_LT(std::abs(t.samples().back()), 1e-3f);
}

TEST(Echo, RepeatsTheSoundLaterAndQuieter) {
  Track t(1.f, 1000);
  Voice v = steady(Wave::Square, 0.f, 0.05f);
  t.add(v);
  t.echo(0.3f, 0.5f);
  EXPECT_NEAR(t.samples()[320], 0.5f, 1e-5f);
  EXPECT_NEAR(t.samples()[620], 0.25f, 1e-5f);
  EXPECT_EQ(t.samples()[200], 0.f);
}

TEST(Pcm, NormalisedToThePeakWithoutClippingAndSilenceStaysSilent) {
  Track t(0.2f, 22050);
  Voice a = steady(Wave::Sine, 440.f, 0.2f), b = steady(Wave::Saw, 660.f, 0.2f);
  a.gain = b.gain = 3.f;  // far beyond full scale before normalising
  t.add(a);
  t.add(b);
  const Pcm p = t.to_pcm(0.8f);
  EXPECT_EQ(p.rate, 22050);
  EXPECT_NEAR(p.seconds(), 0.2f, 1e-4f);
  int loudest = 0;
  for (std::int16_t s : p.samples) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
  EXPECT_NEAR(loudest, 0.8f * 32767.f, 2.f);

  const Pcm quiet = Track(0.1f, 8000).to_pcm();
  ASSERT_EQ(quiet.samples.size(), 800u);
  EXPECT_TRUE(std::all_of(quiet.samples.begin(), quiet.samples.end(), [](std::int16_t s) { return s == 0; }));
}

TEST(Notes, SemitonesAndNoteNames) {
  EXPECT_FLOAT_EQ(note_hz(0.f), 440.f);
  EXPECT_NEAR(note_hz(12.f), 880.f, 1e-3f);
  EXPECT_NEAR(note_hz(3.f), 523.2511f, 1e-2f);
  EXPECT_NEAR(semitones(-12.f), 0.5f, 1e-6f);
}

}  // namespace
}  // namespace sd::synth
