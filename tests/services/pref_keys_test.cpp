#include <string>

#include <gtest/gtest.h>

#include "common/temp_dir.hpp"
#include "platform/storage/prefs.hpp"
#include "services/pref_keys.hpp"

namespace sd {
namespace {

// A fresh install: every key reads its default, and reading writes nothing.
TEST(PrefKeys, EveryKeyReadsItsDefaultOnAFreshInstall) {
  test::TempDir dir;
  Prefs prefs;
  prefs.open(dir.file(Prefs::kFileName), true);
  const struct {
    keys::PrefKey key;
    const char* name;
    int want;
  } cases[] = {
      {keys::levelgame, "levelgame", 0},  {keys::MaxLevel, "MaxLevel", 1},     {keys::MaxLevelAtWin, "MaxLevel", 0},
      {keys::EL, "EL", 0},                {keys::HighScore, "HighScore", 0},   {keys::Money, "Money", 0},
      {keys::Itemprotect, "Itemprotect", 0}, {keys::Itemulti, "Itemulti", 0}, {keys::statusDan, "statusDan", 0},
      {keys::ScoreDan, "ScoreDan", 0},    {keys::SfxVolume, "SfxVolume", 100}, {keys::ScreenShake, "ScreenShake", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.key.name, c.name);
    EXPECT_EQ(keys::read(prefs, c.key), c.want) << c.name;
    EXPECT_FALSE(prefs.has(c.key.name)) << c.name;
  }
  EXPECT_EQ(prefs.get_int(keys::ScoreLevel(7), keys::kScoreLevelFallback), 0);
  EXPECT_TRUE(prefs.values().empty());
  EXPECT_FALSE(std::filesystem::exists(dir.file(Prefs::kFileName)));
}

TEST(PrefKeys, ScoreLevelKeysCarryTheLevelNumber) {
  EXPECT_EQ(keys::ScoreLevel(3), "ScoreLevel3");
  EXPECT_EQ(keys::ScoreLevel(60), "ScoreLevel60");
}

TEST(PrefKeys, StoredValuesWinOverTheDefault) {
  Prefs prefs;
  prefs.open_in_memory();
  prefs.set_int("MaxLevel", 4);
  EXPECT_EQ(keys::read(prefs, keys::MaxLevel), 4);
  EXPECT_EQ(keys::read(prefs, keys::MaxLevelAtWin), 4);
}

}  // namespace
}  // namespace sd
