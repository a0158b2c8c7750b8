#include <string>

#include <gtest/gtest.h>

#include "enemies/enemy.hpp"
#include "platform/storage/resources.hpp"
#include "play/level_script.hpp"

namespace sd {
namespace {

// want holds the waves kept up to the stopping point, so it can be non-empty while complete is
// false.
struct ReadCase {
  const char* name;
  std::string text;
  LevelScript want;
  bool complete;
};

// A dash is always a separator, so negative values cannot be written: "1,-2" splits into "1," and
// "2", and the empty value after the comma ends the reading in the first wave. A bad value drops
// its whole wave, including the good values before it.
TEST(LevelScript, ReadsByTheSplittingRules) {
  const ReadCase cases[] = {
      {"white space around values", "3 , 4,5", {{3, 4, 5}}, true},
      {"a final line feed", "3,4,5\n", {{3, 4, 5}}, true},
      {"the example", "0,0,0-1,1,1,1-13", {{0, 0, 0}, {1, 1, 1, 1}, {13}}, true},
      {"a wave a line, CRLF and tabs", "0,0,0-\r\n\t1, 1 ,1-\r\n14\r\n", {{0, 0, 0}, {1, 1, 1}, {14}}, true},
      {"a trailing separator ends the reading", "1,2-3,4-", {{1, 2}, {3, 4}}, false},
      {"a doubled separator", "1,2--3,4", {{1, 2}}, false},
      {"a leading separator", "-1,2", {}, false},
      {"an empty value drops its wave", "1,2-3,,4-5", {{1, 2}}, false},
      {"a trailing comma drops its wave", "1,2-3,4,", {{1, 2}}, false},
      {"a minus sign splits the wave", "1,-2", {}, false},
      {"a plus sign", "+7,+0", {{7, 0}}, true},
      {"one boss alone", "14", {{14}}, true},
      {"not a number", "1,2-x-3", {{1, 2}}, false},
      {"a number with junk", "1,2-3a", {{1, 2}}, false},
      {"inner white space", "1 2", {}, false},
      {"a sign alone", "+", {}, false},
      {"a doubled sign", "++1", {}, false},
      {"the 32-bit limit", "2147483647", {{2147483647}}, true},
      {"beyond the 32-bit limit", "0-2147483648", {{0}}, false},
      {"empty text", "", {}, false},
      {"white space only", " \n", {}, false},
      {"other white space is not white space", "\v1", {}, false},
  };
  for (const ReadCase& c : cases) {
    LevelScript got;
    const ScriptRead r = read_level_script(c.text, got);
    EXPECT_EQ(got, c.want) << c.name;
    EXPECT_EQ(r.complete, c.complete) << c.name;
  }
}

// Both positions count from zero: in "1,2-3,,4" the empty value is number 1 of wave 1.
TEST(LevelScript, TellsWhereTheReadingStopped) {
  LevelScript got;
  const ScriptRead r = read_level_script("1,2-3,,4", got);
  EXPECT_FALSE(r.complete);
  EXPECT_EQ(r.wave, 1u);
  EXPECT_EQ(r.value, 1u);
}

// Pair k stands for groups 2k and 2k + 1, so a wave of four gets pair 1, groups 2 and 3.
TEST(LevelScript, PathGroupsFollowTheWaveLength) {
  const struct {
    std::size_t count;
    int pair;
  } cases[] = {{1, 2}, {2, 2}, {3, 0}, {4, 1}, {5, 2}, {6, 2}, {8, 2}};
  for (const auto& c : cases) EXPECT_EQ(group_pair(c.count), c.pair) << c.count;
}

TEST(LevelScript, LoadingASecondScriptDiscardsTheFirst) {
  Resources res;
  ASSERT_FALSE(res.choose("").empty());
  LevelScript waves;
  ASSERT_TRUE(load_level_script(res, 60, waves));
  const std::size_t first = waves.size();
  ASSERT_TRUE(load_level_script(res, 1, waves));
  EXPECT_NE(waves.size(), first);
  EXPECT_LT(waves.size(), 2 * first) << "nothing of the first is kept";
  LevelScript direct;
  read_level_script(*res.text("level1"), direct);
  EXPECT_EQ(waves, direct);
  EXPECT_FALSE(load_level_script(res, 61, waves));
  EXPECT_TRUE(waves.empty());
}

// The run's kept scripts load what a fresh read gives, in any order and again, a missing one
// empties the list, and once every script has been read the loads reuse their room.
TEST(LevelScript, KeptScriptsLoadAsAFreshReadAndKeepTheirRoom) {
  Resources res;
  ASSERT_FALSE(res.choose("").empty());
  LevelScripts kept;
  for (int n = 1; n <= last_level_script(res); ++n) ASSERT_NE(kept.find(res, n), nullptr) << n;
  LevelScript waves;
  for (const int n : {60, 1, 35, 1, 60, 12}) {
    ASSERT_TRUE(kept.load(res, n, waves));
    LevelScript direct;
    ASSERT_TRUE(load_level_script(res, n, direct));
    EXPECT_EQ(waves, direct) << "script " << n;
  }
  // The storage stays put from load to load: the outer list and the waves' own.
  ASSERT_TRUE(kept.load(res, 60, waves));
  const auto* outer = waves.data();
  ASSERT_TRUE(kept.load(res, 1, waves));
  ASSERT_TRUE(kept.load(res, 60, waves));
  EXPECT_EQ(waves.data(), outer);
  EXPECT_FALSE(kept.load(res, 61, waves));
  EXPECT_TRUE(waves.empty());
  EXPECT_EQ(kept.find(res, 61), nullptr);
}

// The checker is stricter than the reader: "0,0,22" reads well but names a type beyond 21, and
// nine enemies exceed the eight paths of the largest groups.
TEST(LevelCheck, FindsEachKindOfFault) {
  const struct {
    const char* text;
    bool ok;
    const char* fault;
  } cases[] = {
      {"0,0,0-1,1,1,1-13", true, ""},
      {"0,1,2,3,4,5,6,7", true, ""},
      {"21,21,21", true, ""},
      {"0,0,0-", false, "is not an integer"},
      {"", false, "is not an integer"},
      {"0,0,22", false, "is 22, outside 0 to 21"},
      {"0,0,0,0,0,0,0,0,0", false, "has 9 enemies; groups 4 and 5 have 8 paths"},
  };
  for (const auto& c : cases) {
    const ScriptCheck r = check_level_script(c.text);
    EXPECT_EQ(r.ok, c.ok) << c.text;
    EXPECT_NE(r.fault.find(c.fault), std::string::npos) << c.text << ": " << r.fault;
  }
  const ScriptCheck counted = check_level_script("0,0,0-1,1,1,1-13");
  EXPECT_EQ(counted.waves, 3u);
  // The enemies are summed over the waves: 3 + 4 + 1 = 8.
  EXPECT_EQ(counted.enemies, 8u);
}

// The authored scripts: every one passes the checker, every fifth level ends with one
// boss-class enemy and no other level has one (endless mode takes its boss scripts from the
// multiples of 5 among 1 to 40), and the difficulty climbs.
class AuthoredScripts : public testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so the tests can rely on every level
  // having been read completely.
  void SetUp() override {
    ASSERT_FALSE(res.choose("").empty());
    for (int n = 1; n <= kLevelCount; ++n) {
      const auto text = res.text(level_script_name(n));
      ASSERT_TRUE(text) << n;
      const ScriptCheck c = check_level_script(*text);
      ASSERT_TRUE(c.ok) << "level" << n << ": " << c.fault;
      read_level_script(*text, levels[n]);
    }
  }
  Resources res;
  // Indexed by level number; element 0 stays empty.
  LevelScript levels[kLevelCount + 1];
};

// One boss in the level, together with a last wave that consists of a single boss, means that no
// boss appears earlier.
TEST_F(AuthoredScripts, BossesEndEveryFifthLevelAndNoOther) {
  for (int n = 1; n <= kLevelCount; ++n) {
    const LevelScript& s = levels[n];
    int bosses = 0;
    for (const auto& w : s)
      for (int v : w) bosses += is_boss_value(v);
    if (n % 5 == 0) {
      ASSERT_EQ(s.back().size(), 1u) << n;
      EXPECT_TRUE(is_boss_value(s.back()[0])) << n;
      EXPECT_EQ(bosses, 1) << n;
    } else {
      EXPECT_EQ(bosses, 0) << n;
    }
  }
}

// The campaign opens on weak trios and grows harder decade by decade: what it takes to clear a
// decade (the health of all its enemies, which rises with the level) climbs, while the number of
// enemies stays within what a level of two to four minutes can hold. The late levels mix kinds
// within a wave.
TEST_F(AuthoredScripts, TheCurveClimbsFromWeakTriosToLongMixedWaves) {
  for (const auto& w : levels[1]) {
    EXPECT_EQ(w.size(), 3u);
    for (int v : w) EXPECT_LE(v, 2);
  }
  // The sum depends on both the script and the level: three enemies of type 0 count 3 * 70 = 210
  // at level 1 and 3 * 270 = 810 at level 11.
  auto health = [&](int from, int to) {
    double total = 0;
    for (int l = from; l <= to; ++l)
      for (const auto& w : levels[l])
        for (int v : w) total += EnemyCs::full_health(v, l);
    return total;
  };
  // Each step compares a decade with the one before it: decade 1 sets levels 11 to 20 against 1 to
  // 10, and decade 5 sets 51 to 60 against 41 to 50.
  for (int decade = 1; decade < 6; ++decade)
    EXPECT_GT(health(decade * 10 + 1, decade * 10 + 10), health(decade * 10 - 9, decade * 10)) << decade;
  std::size_t mixed = 0;
  for (int l = 41; l <= 60; ++l) {
    std::size_t enemies = 0;
    for (const auto& w : levels[l]) {
      enemies += w.size();
      // A wave adds one when some value differs from its first.
      mixed += std::any_of(w.begin(), w.end(), [&](int v) { return v != w[0]; });
    }
    EXPECT_LE(enemies, 90u) << "level " << l;
  }
  EXPECT_GT(mixed, 0u);
}

}  // namespace
}  // namespace sd
