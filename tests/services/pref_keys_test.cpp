#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/temp_dir.hpp"
#include "platform/storage/prefs.hpp"
#include "services/window_prefs.hpp"
#include "words/pref_keys.hpp"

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
      {keys::levelgame, "levelgame", 0},       {keys::MaxLevel, "MaxLevel", 1},
      {keys::MaxLevelAtWin, "MaxLevel", 0},    {keys::EL, "EL", 0},
      {keys::HighScore, "HighScore", 0},       {keys::Money, "Money", 0},
      {keys::Itemprotect, "Itemprotect", 0},   {keys::Itemulti, "Itemulti", 0},
      {keys::statusDan, "statusDan", 0},       {keys::ScoreDan, "ScoreDan", 0},
      {keys::SfxVolume, "SfxVolume", 100},     {keys::ScreenShake, "ScreenShake", 1},
      {keys::WindowWidth, "WindowWidth", 540}, {keys::WindowHeight, "WindowHeight", 960},
      {keys::Fullscreen, "Fullscreen", 0},     {keys::MusicVolume, "MusicVolume", 80},
      {keys::Difficulty, "Difficulty", 1},     {keys::Vibration, "Vibration", 1},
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
  // Both keys give 4, since they read the same stored name and differ only in their defaults.
  EXPECT_EQ(keys::read(prefs, keys::MaxLevelAtWin), 4);
}

// Every key reads within its range: a stored value outside reads as the nearer end, one inside as
// itself; the fallback lies within the range; and reading never writes (the stored value stays as
// it was until the game writes the key). Open ranges hold any 32-bit value.
TEST(PrefKeys, AStoredValueReadsHeldToItsKeysRange) {
  constexpr int kMin = std::numeric_limits<std::int32_t>::min(), kMax = std::numeric_limits<std::int32_t>::max();
  struct Stored {
    int stored, read;
  };
  const struct {
    keys::PrefKey key;
    std::vector<Stored> values;
  } cases[] = {
      {keys::levelgame, {{-3, 0}, {0, 0}, {7, 7}, {kMax, kMax}}},
      {keys::MaxLevel, {{kMin, kMin}, {-1, -1}, {0, 0}, {1, 1}, {61, 61}}},
      {keys::MaxLevelAtWin, {{-1, -1}, {0, 0}, {12, 12}}},
      {keys::EL, {{kMin, kMin}, {-1, -1}, {0, 0}, {1, 1}, {5, 5}}},
      {keys::HighScore, {{-100, 0}, {0, 0}, {123456, 123456}, {kMax, kMax}}},
      {keys::LastWinLevel, {{-1, -1}, {0, 0}, {3, 3}, {kMax, kMax}}},
      {keys::LastWinStars, {{-1, -1}, {2, 2}, {9, 9}}},
      {keys::Money, {{kMin, 0}, {-5, 0}, {0, 0}, {2500, 2500}, {kMax, kMax}}},
      {keys::Itemprotect, {{-2, 0}, {0, 0}, {4, 4}}},
      {keys::Itemulti, {{-2, 0}, {0, 0}, {4, 4}}},
      {keys::statusDan, {{-1, -1}, {0, 0}, {1, 1}}},
      {keys::ScoreDan, {{kMin, 0}, {-7, 0}, {0, 0}, {30, 30}, {kMax, kMax}}},
      {keys::SfxVolume, {{kMin, 0}, {-1, 0}, {0, 0}, {55, 55}, {100, 100}, {101, 100}, {kMax, 100}}},
      {keys::MusicVolume, {{kMin, 0}, {-1, 0}, {0, 0}, {80, 80}, {100, 100}, {101, 100}, {kMax, 100}}},
      {keys::ScreenShake, {{-1, -1}, {0, 0}, {1, 1}, {2, 2}}},
      {keys::Vibration, {{-1, -1}, {0, 0}, {1, 1}, {2, 2}}},
      {keys::WindowWidth, {{0, 180}, {179, 180}, {180, 180}, {800, 800}, {16384, 16384}, {16385, 16384}}},
      {keys::WindowHeight, {{-5, 320}, {319, 320}, {320, 320}, {1200, 1200}, {16384, 16384}, {kMax, 16384}}},
      {keys::Fullscreen, {{-1, -1}, {0, 0}, {7, 7}}},
      {keys::Difficulty, {{kMin, 0}, {-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {kMax, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key.name));
    EXPECT_LE(c.key.min, c.key.fallback);
    EXPECT_LE(c.key.fallback, c.key.max);
    for (const Stored& v : c.values) {
      Prefs prefs;
      prefs.open_in_memory();
      prefs.set_int(c.key.name, v.stored);
      EXPECT_EQ(keys::read(prefs, c.key), v.read) << "stored " << v.stored;
      EXPECT_EQ(prefs.get_int(c.key.name, 0), v.stored) << "reading kept what is stored";
    }
  }
}

// The window's placement: stored values outside the keys' ranges are held to them, and a
// placement is kept as three keys. Without a stored side the size reads as not kept (the window
// then opens at the display's own size).
TEST(PrefKeys, TheWindowPlacementIsHeldToItsRangesAndKeptAsThreeKeys) {
  Prefs prefs;
  prefs.open_in_memory();
  EXPECT_EQ(stored_window(prefs), (WindowPlacement{540, 960, false, false}));
  prefs.set_int("Fullscreen", 1);
  EXPECT_EQ(stored_window(prefs), (WindowPlacement{540, 960, true, false})) << "fullscreen alone keeps no size";
  prefs.set_int("WindowHeight", 1000);
  EXPECT_EQ(stored_window(prefs), (WindowPlacement{540, 1000, true, true})) << "one stored side keeps the size";
  struct Case {
    int width, height, fullscreen;
    WindowPlacement read;
  } cases[] = {
      {800, 1200, 1, {800, 1200, true}},
      {10, -5, 7, {180, 320, true}},
      {2000000, 2000000, 0, {16384, 16384, false}},
  };
  for (const Case& c : cases) {
    prefs.set_int("WindowWidth", c.width);
    prefs.set_int("WindowHeight", c.height);
    prefs.set_int("Fullscreen", c.fullscreen);
    EXPECT_EQ(stored_window(prefs), c.read) << c.width << " x " << c.height;
  }
  store_window(prefs, {700, 1000, false});
  EXPECT_EQ(prefs.get_int("WindowWidth", 0), 700);
  EXPECT_EQ(prefs.get_int("WindowHeight", 0), 1000);
  EXPECT_EQ(prefs.get_int("Fullscreen", -1), 0);
}

}  // namespace
}  // namespace sd
