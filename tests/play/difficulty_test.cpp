// The difficulty's tuning file and the choice a level reads: every fault of difficulty.txt named
// with its line and what is known, the rules read from a whole file, the shipped file's Normal
// being the game's own rules, and the run's --difficulty over the saved setting.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/temp_dir.hpp"
#include "platform/formats/tuning_text.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/resources.hpp"
#include "play/difficulty.hpp"
#include "words/game_options.hpp"
#include "words/pref_keys.hpp"

namespace sd {
namespace {

// A whole file, its sections in the order given.
std::string whole(const std::string& relaxed = "hit_damage = 20\nfire_period_scale = 1.4\nbullet_speed_scale = 0.85\n",
                  const std::string& normal = "hit_damage = 35\nfire_period_scale = 1\nbullet_speed_scale = 1\n",
                  const std::string& hard = "hit_damage = 50\nfire_period_scale = 0.8\nbullet_speed_scale = 1.1\n") {
  return "[relaxed]\n" + relaxed + "[normal]\n" + normal + "[hard]\n" + hard;
}

TEST(DifficultyFile, EveryFaultIsNamedWithItsLineAndWhatIsKnown) {
  const std::string keys = "hit_damage fire_period_scale bullet_speed_scale";
  const std::string sections = "the sections: [relaxed] [normal] [hard]";
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> faults;
  } cases[] = {
      {"a whole file", whole(), {}},
      {"comments and blank lines", "# head\n\n" + whole(), {}},
      {"a damage above the ship's health",
       whole("hit_damage = 101\nfire_period_scale = 1\nbullet_speed_scale = 1\n"),
       {"difficulty.txt line 2: hit_damage = 101 is outside 1 to 100 (a whole number)"}},
      {"a damage of a fraction",
       whole("hit_damage = 20.5\nfire_period_scale = 1\nbullet_speed_scale = 1\n"),
       {"difficulty.txt line 2: hit_damage = 20.5 is outside 1 to 100 (a whole number)"}},
      {"a damage of nothing",
       whole("hit_damage = 0\nfire_period_scale = 1\nbullet_speed_scale = 1\n"),
       {"difficulty.txt line 2: hit_damage = 0 is outside 1 to 100 (a whole number)"}},
      {"a scale of zero",
       whole("hit_damage = 20\nfire_period_scale = 0\nbullet_speed_scale = 1\n"),
       {"difficulty.txt line 3: fire_period_scale = 0 is outside 0.25 to 4"}},
      {"a scale that is no number",
       whole("hit_damage = 20\nfire_period_scale = 1\nbullet_speed_scale = fast\n"),
       {"difficulty.txt line 4: bullet_speed_scale = fast is outside 0.25 to 4"}},
      {"two numbers",
       whole("hit_damage = 20 30\nfire_period_scale = 1\nbullet_speed_scale = 1\n"),
       {"difficulty.txt line 2: hit_damage = 20 30 needs one number, 1 to 100 (a whole number)"}},
      {"an unknown key",
       whole("hit_damage = 20\nfire_period_scale = 1\nbullet_speed_scale = 1\nshield_seconds = 9\n"),
       {"difficulty.txt line 5: unknown key 'shield_seconds' in [relaxed]; the known keys: " + keys}},
      {"an unknown section",
       whole() + "[insane]\nhit_damage = 90\n",
       {"difficulty.txt line 13: unknown section [insane]; the known sections: [relaxed] [normal] [hard]"}},
      {"a key given twice",
       whole("hit_damage = 20\nhit_damage = 25\nfire_period_scale = 1\nbullet_speed_scale = 1\n"),
       {"difficulty.txt line 3: hit_damage again in [relaxed] (the first is on line 2)"}},
      {"a section given twice",
       whole() + "[hard]\nhit_damage = 60\n",
       {"difficulty.txt line 13: [hard] again (the first is on line 9)"}},
      {"a key missing",
       whole("hit_damage = 20\nbullet_speed_scale = 1\n"),
       {"difficulty.txt line 1: [relaxed] has no fire_period_scale; the keys: " + keys}},
      {"a section missing",
       "[relaxed]\nhit_damage = 20\nfire_period_scale = 1\nbullet_speed_scale = 1\n[normal]\nhit_damage = 35\n"
       "fire_period_scale = 1\nbullet_speed_scale = 1\n",
       {"difficulty.txt line 8: the file ends without [hard]; " + sections}},
      {"an empty file",
       "",
       {"difficulty.txt line 1: the file ends without [relaxed]; " + sections,
        "difficulty.txt line 1: the file ends without [normal]; " + sections,
        "difficulty.txt line 1: the file ends without [hard]; " + sections}},
  };
  for (const auto& c : cases) EXPECT_EQ(difficulty_tuning_faults(parse_tuning(c.text)), c.faults) << c.what;
}

TEST(DifficultyFile, TheRulesOfEachSectionAreRead) {
  const DifficultyTable t =
      read_difficulty_table(parse_tuning(whole("hit_damage = 12\nfire_period_scale = 2\nbullet_speed_scale = 0.5\n",
                                               "hit_damage = 35\nfire_period_scale = 1\nbullet_speed_scale = 1\n",
                                               "bullet_speed_scale = 3\nhit_damage = 80\nfire_period_scale = 0.25\n")));
  const struct {
    Difficulty d;
    DifficultyRules want;
  } rows[] = {{Difficulty::Relaxed, {12.f, 2.f, 0.5f}},
              {Difficulty::Normal, {35.f, 1.f, 1.f}},
              {Difficulty::Hard, {80.f, 0.25f, 3.f}}};
  for (const auto& r : rows) {
    const DifficultyRules& got = t[difficulty_index(r.d)];
    SCOPED_TRACE(difficulty_word(r.d));
    EXPECT_EQ(got.hit_damage, r.want.hit_damage);
    EXPECT_EQ(got.fire_period_scale, r.want.fire_period_scale);
    EXPECT_EQ(got.bullet_speed_scale, r.want.bullet_speed_scale);
  }
  // What a section lacks, or holds outside its range, stays the game's own rule.
  const DifficultyTable partial =
      read_difficulty_table(parse_tuning("[hard]\nhit_damage = 500\nfire_period_scale = 0.5\n"));
  const DifficultyRules& hard = partial[difficulty_index(Difficulty::Hard)];
  EXPECT_EQ(hard.hit_damage, 35.f);
  EXPECT_EQ(hard.fire_period_scale, 0.5f);
  EXPECT_EQ(hard.bullet_speed_scale, 1.f);
}

// The shipped file is whole; its Normal is the game's own rules, exactly (so a Normal run is the
// run it always was); Relaxed is softer than Normal in all three and Hard sharper, whatever
// numbers the tuning settles on.
TEST(DifficultyFile, TheShippedFileKeepsNormalAsTheGamesOwnRules) {
  Resources resources;
  ASSERT_FALSE(resources.choose(STARDRIFT_SOURCE_ASSETS).empty());
  const auto text = resources.text("difficulty");
  ASSERT_TRUE(text);
  const TuningText parsed = parse_tuning(*text);
  EXPECT_TRUE(parsed.warnings.empty());
  EXPECT_EQ(difficulty_tuning_faults(parsed), std::vector<std::string>{});
  const DifficultyTable t = read_difficulty_table(parsed);
  const DifficultyRules& relaxed = t[difficulty_index(Difficulty::Relaxed)];
  const DifficultyRules& normal = t[difficulty_index(Difficulty::Normal)];
  const DifficultyRules& hard = t[difficulty_index(Difficulty::Hard)];
  EXPECT_EQ(normal.hit_damage, 35.f);
  EXPECT_EQ(normal.fire_period_scale, 1.f);
  EXPECT_EQ(normal.bullet_speed_scale, 1.f);
  EXPECT_LT(relaxed.hit_damage, normal.hit_damage);
  EXPECT_GT(relaxed.fire_period_scale, 1.f);
  EXPECT_LT(relaxed.bullet_speed_scale, 1.f);
  EXPECT_GT(hard.hit_damage, normal.hit_damage);
  EXPECT_LT(hard.fire_period_scale, 1.f);
  EXPECT_GT(hard.bullet_speed_scale, 1.f);
}

// A level plays at the run's --difficulty when it has one, else at the saved setting (held to
// its range); a level started later reads the choice again, one already started keeps its own.
TEST(DifficultyChoice, TheRunsOptionWinsOverTheSavedSettingAndALevelKeepsWhatItRead) {
  test::TempDir assets;
  std::filesystem::create_directories(assets.file("tuning"));
  test::spit(assets.file("tuning/difficulty.txt"),
             whole("hit_damage = 11\nfire_period_scale = 2\nbullet_speed_scale = 0.5\n",
                   "hit_damage = 35\nfire_period_scale = 1\nbullet_speed_scale = 1\n",
                   "hit_damage = 77\nfire_period_scale = 0.5\nbullet_speed_scale = 2\n"));
  {
    World w;
    w.make_current();
    EXPECT_EQ(w.service<LevelDifficulty>().rules.hit_damage, 35.f) << "a world with no level scene plays Normal";
  }
  const struct {
    std::optional<int> stored;
    std::optional<Difficulty> option;
    Difficulty plays;
    float damage;
  } rows[] = {
      {std::nullopt, std::nullopt, Difficulty::Normal, 35.f},
      {0, std::nullopt, Difficulty::Relaxed, 11.f},
      {2, std::nullopt, Difficulty::Hard, 77.f},
      {9, std::nullopt, Difficulty::Hard, 77.f},
      {-4, std::nullopt, Difficulty::Relaxed, 11.f},
      {0, Difficulty::Hard, Difficulty::Hard, 77.f},
      {std::nullopt, Difficulty::Relaxed, Difficulty::Relaxed, 11.f},
  };
  for (const auto& r : rows) {
    World w;
    w.make_current();
    Prefs& prefs = w.service<Prefs>();
    prefs.open_in_memory();
    ASSERT_EQ(w.service<Resources>().choose(assets.path()), assets.path());
    if (r.stored) prefs.set_int(keys::Difficulty.name, *r.stored);
    w.service<GameLaunch>().options.difficulty = r.option;
    SCOPED_TRACE(difficulty_word(r.plays));
    EXPECT_EQ(chosen_difficulty(w), r.plays);
    start_level_difficulty(w);
    EXPECT_EQ(w.service<LevelDifficulty>().level, r.plays);
    EXPECT_EQ(w.service<LevelDifficulty>().rules.hit_damage, r.damage);
    // The setting changes while the level plays: the level keeps its difficulty.
    prefs.set_int(keys::Difficulty.name, r.plays == Difficulty::Hard ? 0 : 2);
    EXPECT_EQ(w.service<LevelDifficulty>().level, r.plays);
    EXPECT_EQ(w.service<LevelDifficulty>().rules.hit_damage, r.damage);
    if (!r.option) {
      EXPECT_NE(chosen_difficulty(w), r.plays) << "the next level reads the new setting";
    }
  }
}

}  // namespace
}  // namespace sd
