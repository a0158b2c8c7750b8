// The game's own songs (assets/music/): each compiles, fills whole bars, keeps its notes inside
// its pass and its peak under half of full scale, and a looping one goes round without a seam.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/music/music.hpp"

namespace sd::music {
namespace {

// Each song's loudest sample may be this much of full scale: the mixer adds its effects on top.
constexpr float kPeakLimit = 0.5f;

const std::string kFolder = std::string(STARDRIFT_SOURCE_ASSETS) + "/music";

// One song of the folder, compiled once (a test that needs one song compiles only that one).
const LoadedSong& named(const std::string& name) {
  static std::map<std::string, LoadedSong> compiled;
  if (auto it = compiled.find(name); it != compiled.end()) return it->second;
  std::ifstream in(kFolder + "/" + name + ".song");
  std::ostringstream text;
  text << in.rdbuf();
  CompiledSong c = compile_song(text.str(), name);
  if (!c.ok()) throw std::runtime_error(c.errors.front());
  LoadedSong song{std::make_shared<const Song>(std::move(c.song)), c.shape};
  return compiled.emplace(name, std::move(song)).first->second;
}

// What a player hears: two passes of a loop, one of a stinger.
std::vector<float> heard(const LoadedSong& s) {
  return render_offline(*s.song, s.shape.loops ? 2 * s.song->seconds : s.song->seconds, s.shape.loops);
}

TEST(ShippedSongs, AllLoadAndNoneIsMissing) {
  const SongLibrary library = load_songs(kFolder);
  EXPECT_TRUE(library.errors.empty()) << library.errors.front();
  std::vector<std::string> names;
  for (const LoadedSong& s : library.songs) names.push_back(s.song->name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"boss", "endless", "level_1", "level_2", "level_3", "loss", "menu", "win"}));
}

class ShippedSong : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedSong, FillsWholeBarsAndKeepsItsNotesInsideOnePass) {
  const LoadedSong& s = named(GetParam());
  const double bars = s.song->seconds / s.shape.bar_seconds();
  if (s.shape.loops) {
    EXPECT_NEAR(bars, std::round(bars), 1e-9);
    EXPECT_EQ(static_cast<int>(std::lround(bars)), s.shape.bars);
  } else {
    EXPECT_GE(bars, s.shape.bars - 1e-9);  // a stinger rings on past its bars
  }
  ASSERT_FALSE(s.song->notes.empty());
  double last = 0.0;
  for (const SongNote& n : s.song->notes) {
    ASSERT_GE(n.at, 0.0);
    ASSERT_LT(n.at, s.song->seconds);
    ASSERT_GE(n.at, last);  // in order of time
    ASSERT_LT(n.sound, s.song->sounds.size());
    ASSERT_GT(n.gain, 0.f);
    ASSERT_LE(n.gain, 1.f);
    last = n.at;
  }
  for (const auto& sound : s.song->sounds) EXPECT_FALSE(sound.empty());
}

TEST_P(ShippedSong, IsAudibleAndItsPeakStaysUnderTheLimit) {
  const std::vector<float> mix = heard(named(GetParam()));
  float peak = 0.f;
  double sum = 0.0;
  for (float v : mix) {
    peak = std::max(peak, std::abs(v));
    sum += static_cast<double>(v) * v;
  }
  EXPECT_LE(peak, kPeakLimit);
  EXPECT_GT(std::sqrt(sum / static_cast<double>(mix.size())), 0.03);
}

// Sounds summed at any offsets join without a click only if each begins and ends in silence; a
// note cut short (a tail dropped at the end of a pass, a release left out) ends at its level.
TEST_P(ShippedSong, EverySoundStartsAndEndsInSilence) {
  const LoadedSong& s = named(GetParam());
  constexpr int kQuiet = 164;  // 0.5% of full scale
  for (std::size_t i = 0; i < s.song->sounds.size(); ++i) {
    const auto& sound = s.song->sounds[i];
    ASSERT_FALSE(sound.empty());
    EXPECT_LE(std::abs(static_cast<int>(sound.front())), kQuiet) << "sound " << i;
    EXPECT_LE(std::abs(static_cast<int>(sound.back())), kQuiet) << "sound " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Songs, ShippedSong,
                         ::testing::Values("menu", "level_1", "level_2", "level_3", "boss", "endless", "win", "loss"));

class LoopingSong : public ::testing::TestWithParam<std::string> {};

TEST_P(LoopingSong, GoesRoundWithoutASeam) {
  const LoadedSong& s = named(GetParam());
  ASSERT_TRUE(s.shape.loops);
  const std::vector<float> mix = heard(s);
  const auto seam = static_cast<std::size_t>(std::llround(s.song->seconds * s.song->rate));
  ASSERT_LT(seam + 1, mix.size());
  float elsewhere = 0.f;
  for (std::size_t i = 1; i < mix.size(); ++i)
    if (i != seam) elsewhere = std::max(elsewhere, std::abs(mix[i] - mix[i - 1]));
  EXPECT_LE(std::abs(mix[seam] - mix[seam - 1]), elsewhere);
  EXPECT_GT(elsewhere, 0.f);
}

INSTANTIATE_TEST_SUITE_P(Loops, LoopingSong,
                         ::testing::Values("menu", "level_1", "level_2", "level_3", "boss", "endless"));

TEST(ShippedSongs, TheStingersAreShortAndPlayOnce) {
  for (const char* name : {"win", "loss"}) {
    const LoadedSong& s = named(name);
    EXPECT_FALSE(s.shape.loops) << name;
    EXPECT_GE(s.song->seconds, 2.0) << name;
    EXPECT_LE(s.song->seconds, 3.0) << name;
    // It has died away by its end.
    const std::vector<float> mix = heard(s);
    float tail = 0.f;
    for (std::size_t i = mix.size() - mix.size() / 50; i < mix.size(); ++i) tail = std::max(tail, std::abs(mix[i]));
    EXPECT_LT(tail, 0.01f) << name;
  }
}

TEST(ShippedSongs, TheMenuThemeGoesRoundInHalfAMinuteToAMinute) {
  const LoadedSong& s = named("menu");
  EXPECT_TRUE(s.shape.loops);
  EXPECT_GE(s.song->seconds, 30.0);
  EXPECT_LE(s.song->seconds, 60.0);
}

TEST(ShippedSongs, TheLevelSongsRiseInTempoAndInNotes) {
  double tempo = 0.0, notes_per_second = 0.0;
  for (const char* name : {"level_1", "level_2", "level_3"}) {
    const LoadedSong& s = named(name);
    EXPECT_GT(s.shape.tempo, tempo) << name;
    const double density = static_cast<double>(s.song->notes.size()) / s.song->seconds;
    EXPECT_GT(density, notes_per_second) << name;
    tempo = s.shape.tempo;
    notes_per_second = density;
  }
  EXPECT_GE(named("boss").shape.tempo, tempo);
}

}  // namespace
}  // namespace sd::music
