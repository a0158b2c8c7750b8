// The pool sizes the level scripts ask for: enemies per wave, bullets in flight per template
// (the wave and the one before it, every enemy firing its largest burst as often as it can
// while those bullets cross the view), death explosions.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/temp_dir.hpp"
#include "content/level_templates.hpp"
#include "enemies/enemy.hpp"
#include "platform/storage/resources.hpp"
#include "play/difficulty.hpp"

namespace sd::content {
namespace {

using Script = std::vector<std::vector<int>>;

// Two bullet templates: 0 at 2 units a second (5 s across the view), 1 at 5 (2 s).
const std::vector<float> kSpeeds{2.f, 5.f};

// Type 0: an ordinary enemy with a group of 4 of bullet 0 and another of 6 of bullet 0 and 2 of
// bullet 1; type 1: a boss-class enemy whose volleys use bullet 1; type 2 fires nothing.
std::vector<EnemyFire> fire() {
  EnemyFire ordinary;
  ordinary.groups = {{4, 0}, {6, 2}};
  EnemyFire boss;
  boss.boss_class = true;
  boss.volley_bullets = {1};
  return {ordinary, boss, EnemyFire{}};
}

struct NeedsCase {
  std::string name;
  std::vector<Script> scripts;
  std::vector<int> enemies, bullets;
  int deaths;
};

// Ordinary bursts every 2.5 s: bullet 0 lives 5 s (2 bursts), bullet 1 lives 2 s (1 burst).
// A boss-class volley every second, as large as the largest the volley table starts (72 with the
// fourteen volleys of today: two rings of 36): bullet 1, 2 volleys. The cases count in V, so that
// a larger volley in the table makes larger pools.
const int V = EnemyCs::largest_volley();
class PoolNeedsTable : public ::testing::TestWithParam<NeedsCase> {};

TEST_P(PoolNeedsTable, EnemiesBulletsAndDeathsFollowTheWaves) {
  const NeedsCase& c = GetParam();
  const PoolNeeds n = pool_needs(c.scripts, fire(), kSpeeds);
  EXPECT_EQ(n.enemies, c.enemies);
  EXPECT_EQ(n.bullets, c.bullets);
  EXPECT_EQ(n.deaths, c.deaths);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, PoolNeedsTable,
    ::testing::Values(NeedsCase{"NoScripts", {}, {0, 0, 0}, {0, 0}, 5},
                      // One enemy: the larger group's 6 of bullet 0 twice over, 2 of bullet 1 once; a script of
                      // one wave is its first and its last, which endless mode may play twice running.
                      NeedsCase{"OneOrdinary", {{{0}}}, {1, 0, 0}, {2 * 12, 2 * 2}, 6},
                      // Three in one wave: three times that; the most of a type is per wave, not per script.
                      NeedsCase{"AWaveOfThree", {{{0, 0, 0}, {0}}}, {3, 0, 0}, {36 + 12, 6 + 2}, 8},
                      // The wave before still flies: 1 then 2 ordinary enemies count 3 enemies' fire.
                      NeedsCase{"TheWaveBeforeCounts", {{{0}, {0, 0}, {2}}}, {2, 0, 1}, {36, 6}, 7},
                      // A boss-class enemy: V a volley, two volleys of bullet 1 in flight, none of bullet 0
                      // (twice over, as above).
                      NeedsCase{"BossClass", {{{1}}}, {0, 1, 0}, {0, 2 * 2 * V}, 6},
                      // Endless mode joins scripts: the largest last wave and the largest first wave add up.
                      NeedsCase{"ScriptsJoinInEndlessMode", {{{2}, {0}}, {{1}, {2}}}, {1, 1, 1}, {12, 2 + 2 * V}, 6},
                      // Values outside the templates count for nothing.
                      NeedsCase{"UnknownTypes", {{{7, -1, 0}}}, {1, 0, 0}, {2 * 12, 2 * 2}, 8}),
    [](const auto& info) { return info.param.name; });

// The difficulty's scales move the estimate as they move the fire: bursts come fire_period_scale
// times as often apart, and bullets cross the view in 1 / bullet_speed_scale of the time. A
// Normal estimate is the one above.
TEST(PoolNeedsByDifficulty, TheScalesOfTheDifficultyMoveTheBulletsInFlight) {
  const std::vector<Script> one_of_each{{{0}}, {{1}}};
  const struct {
    DifficultyRules rules;
    std::vector<int> bullets;
  } rows[] = {
      // Bullet 0: 5 s across, 2 bursts of 6; bullet 1: the boss-class volley's, 2 s, 2 volleys;
      // twice over, for endless mode's joins.
      {{35.f, 1.f, 1.f}, {2 * 2 * 6, 2 * 2 * V}},
      // Bursts every 1.25 s and volleys every 0.5 s: 4 of each in flight.
      {{35.f, 0.5f, 1.f}, {2 * 4 * 6, 2 * 4 * V}},
      // Bullets at half speed cross in 10 s and 4 s: 4 bursts, 4 volleys.
      {{35.f, 1.f, 0.5f}, {2 * 4 * 6, 2 * 4 * V}},
      // Twice as far apart and twice as fast: one burst and one volley in flight.
      {{35.f, 2.f, 2.f}, {2 * 1 * 6, 2 * 1 * V}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.rules.fire_period_scale << " " << r.rules.bullet_speed_scale);
    EXPECT_EQ(pool_needs(one_of_each, fire(), kSpeeds, r.rules).bullets, r.bullets);
  }
}

// The stored "levelgame" is outside input: the pools are sized from the unbroken run of scripts,
// plus the stored level when its own script exists beyond that run. A huge stored number once
// made the walk up to it overflow (for ever at 2147483647, over a second at 2147483646).
TEST(PoolLevels, TheStoredLevelIsBoundToTheScriptsThatExist) {
  test::TempDir assets;
  std::filesystem::create_directories(assets.file("levels"));
  for (const char* name : {"level1", "level2", "level3", "level7"})
    test::spit(assets.file("levels/") + name + ".txt", "0,0,0");
  Resources resources;
  ASSERT_EQ(resources.choose(assets.path()), assets.path());
  const struct {
    int stored;
    std::vector<int> levels;
  } cases[] = {
      {0, {1, 2, 3}},
      {2, {1, 2, 3}},
      {7, {1, 2, 3, 7}},  // beyond the run, but its script is there
      {5, {1, 2, 3}},     // beyond the run and no script
      {-2147483647 - 1, {1, 2, 3}},
      {2147483646, {1, 2, 3}},
      {2147483647, {1, 2, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(level_numbers_to_size(resources, c.stored), c.levels) << c.stored;
}

}  // namespace
}  // namespace sd::content
