#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "content/sfx/sfx.hpp"
#include "platform/synth/synth.hpp"
#include "services/sound.hpp"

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

TEST(Sounds, TheEffectsComeInEnumerationOrder) {
  const std::vector<std::string> expected = {"Danplayer",   "Danenemy", "enemydie", "playerdie",  "Ready",
                                             "star",        "button",   "ulti",     "eat",        "Win",
                                             "BossWarning", "Bought",   "Refused",  "LockedLevel"};
  ASSERT_EQ(sounds().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(sounds()[i].name, expected[i]);
    EXPECT_EQ(kSoundNames[i], expected[i]);
  }
  // A name's index is its value of the enumeration.
  EXPECT_EQ(kSoundNames[static_cast<std::size_t>(Sounds::Win)], "Win");
  EXPECT_EQ(kSoundNames[static_cast<std::size_t>(Sounds::BossWarning)], "BossWarning");
  EXPECT_EQ(kSoundNames[static_cast<std::size_t>(Sounds::Bought)], "Bought");
  EXPECT_EQ(kSoundNames[static_cast<std::size_t>(Sounds::Refused)], "Refused");
  EXPECT_EQ(kSoundNames[static_cast<std::size_t>(Sounds::LockedLevel)], "LockedLevel");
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
  EXPECT_GT(loudest, 32767 / 3) << t.name;                         // clearly audible
  EXPECT_LT(loudest, static_cast<int>(0.9f * 32767.f)) << t.name;  // headroom: under 0.9 of full scale
  const std::size_t ms = static_cast<std::size_t>(p.rate / 1000);
  EXPECT_LT(peak(p.samples, 0, 1), 4000) << t.name;                                    // no click at the start
  EXPECT_LT(peak(p.samples, p.samples.size() - 2 * ms), loudest / 8 + 200) << t.name;  // faded out, no click at the end
}

INSTANTIATE_TEST_SUITE_P(Effects, SoundShape,
                         ::testing::Values(Timing{"Danplayer", 0.06f, 0.09f}, Timing{"Danenemy", 0.1f, 0.3f},
                                           Timing{"enemydie", 0.3f, 0.8f}, Timing{"playerdie", 0.8f, 2.f},
                                           Timing{"Ready", 0.4f, 1.f}, Timing{"star", 0.15f, 0.4f},
                                           Timing{"button", 0.03f, 0.1f}, Timing{"ulti", 0.7f, 1.6f},
                                           Timing{"eat", 0.15f, 0.45f}, Timing{"Win", 1.f, 2.5f},
                                           Timing{"BossWarning", 1.4f, 1.6f}, Timing{"Bought", 0.3f, 0.6f},
                                           Timing{"Refused", 0.2f, 0.35f}, Timing{"LockedLevel", 0.08f, 0.16f}),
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

namespace sd::content {
namespace {

// The share of a stretch's energy above `hz`: a plain DFT of `count` samples from `from` (the
// clip's end first, whichever comes first) under a Hann window.
double share_above(const Pcm& p, double hz, std::size_t from = 0, std::size_t count = 4096) {
  const std::size_t n = std::min(count, p.samples.size() - std::min(from, p.samples.size()));
  if (n < 2) return 0.0;
  constexpr double kTwoPi = 6.283185307179586;
  std::vector<double> x(n), c(n), s(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double hann = 0.5 - 0.5 * std::cos(kTwoPi * static_cast<double>(i) / static_cast<double>(n - 1));
    x[i] = static_cast<double>(p.samples[from + i]) * hann;
    c[i] = std::cos(kTwoPi * static_cast<double>(i) / static_cast<double>(n));
    s[i] = std::sin(kTwoPi * static_cast<double>(i) / static_cast<double>(n));
  }
  double above = 0.0, all = 0.0;
  for (std::size_t k = 1; k < n / 2; ++k) {
    double re = 0.0, im = 0.0;
    std::size_t j = 0;
    for (std::size_t i = 0; i < n; ++i) {
      re += x[i] * c[j];
      im -= x[i] * s[j];
      j += k;
      if (j >= n) j -= n;
    }
    const double e = re * re + im * im;
    all += e;
    if (static_cast<double>(k) * static_cast<double>(p.rate) / static_cast<double>(n) > hz) above += e;
  }
  return all > 0.0 ? above / all : 0.0;
}

// The measure itself: a pure tone's energy lies on its own side of the line.
TEST(Sounds, TheSpectrumShareFindsAToneOnItsSideOfTheLine) {
  for (const float hz : {300.f, 6000.f}) {
    synth::Track t(0.08f);
    synth::Voice v;
    v.wave = synth::Wave::Sine;
    v.length = 0.08f;
    v.pitch = synth::Sweep::constant(hz);
    t.add(v);
    const Pcm p = t.to_pcm(0.5f);
    EXPECT_NEAR(share_above(p, 4000.0), hz > 4000.f ? 1.0 : 0.0, 0.01) << hz;
  }
}

// The ship's shot sounds for minutes on end: it is the quietest of the effects and nearly all of
// its energy lies below 4 kHz (and below 2 kHz), where it does not tire the ear.
TEST(Sounds, TheShipsShotIsQuietAndSoft) {
  const Pcm& shot = sound("Danplayer");
  const int loudest = peak(shot.samples);
  EXPECT_LE(loudest, 32767 / 2) << "no more than half of full scale";
  for (const NamedSound& other : sounds())
    if (other.name != "Danplayer") {
      EXPECT_LT(loudest, peak(other.pcm.samples)) << other.name;
    }
  EXPECT_LT(share_above(shot, 4000.0, 0, shot.samples.size()), 0.005);
  EXPECT_LT(share_above(shot, 2000.0, 0, shot.samples.size()), 0.01);
}

// How bright each effect of the shop and the map is, over its first 4,096 samples.
TEST(Sounds, TheChimeIsBrightAndTheRefusalAndTheKnockAreDull) {
  const struct {
    const char* name;
    double hz;
    double least, most;  // share of the energy above hz
  } cases[] = {
      {"Bought", 1000.0, 0.9, 1.0},
      {"Refused", 1000.0, 0.0, 0.02},
      {"LockedLevel", 1000.0, 0.0, 0.02},
  };
  for (const auto& c : cases) {
    const double share = share_above(sound(c.name), c.hz);
    EXPECT_GE(share, c.least) << c.name;
    EXPECT_LE(share, c.most) << c.name;
  }
}

// The boss warning wails: its pitch (the rate of zero crossings) swings up and down twice, by
// more than a third, over its one and a half seconds.
TEST(Sounds, TheBossWarningRisesAndFallsTwice) {
  const Pcm& p = sound("BossWarning");
  const auto window = static_cast<std::size_t>(p.rate / 16);  // 62.5 ms
  std::vector<int> rate;
  for (std::size_t from = 0; from + window <= p.samples.size(); from += window)
    rate.push_back(sign_changes(p.samples, from, from + window));
  ASSERT_GE(rate.size(), 20u);
  const int high = *std::max_element(rate.begin(), rate.end());
  const int low = *std::min_element(rate.begin(), rate.end());
  EXPECT_GT(static_cast<float>(high), 1.35f * static_cast<float>(low));
  // Turns of direction between rising and falling: up, down, up, down, up.
  int turns = 0, last = 0;
  for (std::size_t i = 1; i < rate.size(); ++i) {
    const int step = rate[i] - rate[i - 1];
    const int dir = step > 2 ? 1 : step < -2 ? -1 : 0;
    if (dir != 0 && last != 0 && dir != last) ++turns;
    if (dir != 0) last = dir;
  }
  EXPECT_EQ(turns, 4) << "two peaks, each followed by a trough, and the rise out of the last";
}

// The refusal is two buzzes with a silence between them.
TEST(Sounds, TheRefusalBuzzesTwice) {
  const Pcm& p = sound("Refused");
  const auto ms = static_cast<std::size_t>(p.rate / 1000);
  const int loudest = peak(p.samples);
  EXPECT_GT(peak(p.samples, 10 * ms, 80 * ms), loudest / 2) << "the first buzz";
  EXPECT_LT(peak(p.samples, 105 * ms, 125 * ms), loudest / 50) << "the gap";
  EXPECT_GT(peak(p.samples, 140 * ms, 210 * ms), loudest / 2) << "the second buzz";
}

// Each clip takes a few voices at most: one for the effects that mark one moment, a few for
// those that come in bursts; a name that is no effect leaves the mixer's own limit.
TEST(Sounds, EveryEffectHasAVoiceLimit) {
  for (std::string_view name : kSoundNames) {
    EXPECT_GE(voice_limit_of(name), 1) << name;
    EXPECT_LE(voice_limit_of(name), 4) << name;
  }
  EXPECT_EQ(voice_limit_of("Danplayer"), 3);
  EXPECT_EQ(voice_limit_of("Danenemy"), 4);
  EXPECT_EQ(voice_limit_of("enemydie"), 4);
  for (const char* once : {"playerdie", "Ready", "BossWarning", "Win", "ulti"})
    EXPECT_EQ(voice_limit_of(once), 1) << once;
  EXPECT_EQ(voice_limit_of("nothing"), 0);
}

}  // namespace
}  // namespace sd::content
