#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "content/sfx/sfx.hpp"
#include "platform/synth/synth.hpp"

namespace sd::content {
namespace {

const std::vector<NamedSound>& sounds() {
  static const std::vector<NamedSound> all = build_sounds();
  return all;
}

const Pcm& sound(const std::string& name) {
  for (const NamedSound& s : sounds())
    if (s.name == name) return s.pcm;
  throw std::runtime_error("no sound " + name);
}

int peak(const std::vector<std::int16_t>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  int p = 0;
  for (std::size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(static_cast<int>(s[i])));
  return p;
}

int sign_changes(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  int n = 0;
  for (std::size_t i = from + 1; i < std::min(to, s.size()); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
  return n;
}

TEST(Sounds, TheTenEffectsComeInEnumerationOrder) {
  const std::vector<std::string> expected = {"Danplayer", "Danenemy", "enemydie", "playerdie", "Ready",
                                             "star",      "button",   "ulti",     "eat",       "Win"};
  ASSERT_EQ(sounds().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(sounds()[i].name, expected[i]);
    EXPECT_EQ(kSoundNames[i], expected[i]);
  }
}

struct Timing {
  std::string name;
  float min_seconds;
  float max_seconds;
};

class SoundShape : public ::testing::TestWithParam<Timing> {};

TEST_P(SoundShape, HasItsLengthIsAudibleUnclippedAndStartsAndEndsQuietly) {
  const Timing& t = GetParam();
  const Pcm& p = sound(t.name);
  EXPECT_EQ(p.rate, 44100);
  EXPECT_GE(p.seconds(), t.min_seconds) << t.name;
  EXPECT_LE(p.seconds(), t.max_seconds) << t.name;
  const int loudest = peak(p.samples);
  EXPECT_GT(loudest, 32767 / 3) << t.name;  // clearly audible
  EXPECT_LT(loudest, 32767) << t.name;      // headroom: nothing sits at full scale
  const std::size_t ms = static_cast<std::size_t>(p.rate / 1000);
  EXPECT_LT(peak(p.samples, 0, 1), 4000) << t.name;                                    // no click at the start
  EXPECT_LT(peak(p.samples, p.samples.size() - 2 * ms), loudest / 8 + 200) << t.name;  // faded out, no click at the end
}

INSTANTIATE_TEST_SUITE_P(Effects, SoundShape,
                         ::testing::Values(Timing{"Danplayer", 0.05f, 0.2f}, Timing{"Danenemy", 0.1f, 0.3f},
                                           Timing{"enemydie", 0.3f, 0.8f}, Timing{"playerdie", 0.8f, 2.f},
                                           Timing{"Ready", 0.4f, 1.f}, Timing{"star", 0.15f, 0.4f},
                                           Timing{"button", 0.03f, 0.1f}, Timing{"ulti", 0.7f, 1.6f},
                                           Timing{"eat", 0.15f, 0.45f}, Timing{"Win", 1.f, 2.5f}),
                         [](const auto& info) { return info.param.name; });

TEST(Sounds, SynthesisIsRepeatableAndUnknownNamesGiveNothing) {
  EXPECT_EQ(synthesise_sound("enemydie").samples, sound("enemydie").samples);
  EXPECT_TRUE(synthesise_sound("nothing").samples.empty());
  EXPECT_TRUE(synthesise_sound("").samples.empty());
}

TEST(Sounds, ThePlayerShotFallsInPitch) {
  const Pcm& p = sound("Danplayer");
  const std::size_t n = p.samples.size();
  EXPECT_GT(sign_changes(p.samples, 0, n / 4), sign_changes(p.samples, n / 2, 3 * n / 4));
}

// How irregular the gaps between zero crossings are over the first fifth: near 0 for a tone,
// large for noise.
float crossing_irregularity(const Pcm& p) {
  std::vector<double> gaps;
  std::size_t last = 0;
  for (std::size_t i = 1; i < p.samples.size() / 5; ++i) {
    if ((p.samples[i - 1] < 0) != (p.samples[i] < 0)) {
      if (last) gaps.push_back(static_cast<double>(i - last));
      last = i;
    }
  }
  double mean = 0.0, var = 0.0;
  for (double g : gaps) mean += g;
  mean /= static_cast<double>(gaps.size());
  for (double g : gaps) var += (g - mean) * (g - mean);
  return static_cast<float>(std::sqrt(var / static_cast<double>(gaps.size())) / mean);
}

TEST(Sounds, ExplosionsAreNoisyAndTheStarIsATone) {
  EXPECT_GT(crossing_irregularity(sound("enemydie")), 0.5f);
  EXPECT_GT(crossing_irregularity(sound("playerdie")), 0.5f);
  EXPECT_LT(crossing_irregularity(sound("star")), 0.2f);
}

TEST(Sounds, DistinctEffectsDoNotShareSamples) {
  for (std::size_t a = 0; a < sounds().size(); ++a)
    for (std::size_t b = a + 1; b < sounds().size(); ++b) EXPECT_NE(sounds()[a].pcm.samples, sounds()[b].pcm.samples);
}

}  // namespace
}  // namespace sd::content

namespace sd::content {
namespace {

// A run that never plays sound asks only for lengths: every effect keeps its exact length and
// is silent, and the guard leaves later synthesis on the thread untouched.
TEST(Sounds, LengthsOnlyKeepsEachLengthAndRendersNothing) {
  for (std::string_view name : kSoundNames) {
    const Pcm heard = synthesise_sound(name);
    Pcm quiet;
    {
      synth::Track::LengthsOnly guard;
      quiet = synthesise_sound(name);
    }
    EXPECT_EQ(quiet.samples.size(), heard.samples.size()) << name;
    EXPECT_EQ(quiet.rate, heard.rate) << name;
    EXPECT_TRUE(std::all_of(quiet.samples.begin(), quiet.samples.end(), [](std::int16_t s) { return s == 0; })) << name;
    EXPECT_EQ(synthesise_sound(name).samples, heard.samples) << name << ": rendered again after the guard";
  }
}

}  // namespace
}  // namespace sd::content
