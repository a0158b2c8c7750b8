// Every number of the level scene's tuning files has a range; one outside it is an error naming
// the file, the line, the value and the range. Counts like count=100000000 once ran the level
// start out of memory, and a score of 2147483647 turned the level score negative.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/art/art.hpp"
#include "content/tuning_ranges.hpp"
#include "platform/storage/resources.hpp"

namespace sd::content {
namespace {

TEST(TuningRanges, ANumberOutsideItsRangeIsNamedWithItsLineAndRange) {
  const struct {
    const char* text;
    std::vector<std::string> faults;
  } cases[] = {
      {"[bullet b]\n[enemy 0]\nscore = 100\nradius = 0.3\ngroup = kind=fan bullet=b count=5 arc=40 repeats=3\n", {}},
      {"[enemy 0]\ngroup = kind=fan count=100000000\n",
       {"enemies.txt line 2: count=100000000 is outside 0 to 360 (a whole number)"}},
      {"[enemy 0]\ngroup = kind=fan repeats=1000000000\n",
       {"enemies.txt line 2: repeats=1000000000 is outside 1 to 1000 (a whole number)"}},
      {"[enemy 0]\ngroup = count=70000 repeats=70000\n",
       {"enemies.txt line 2: count=70000 is outside 0 to 360 (a whole number)",
        "enemies.txt line 2: repeats=70000 is outside 1 to 1000 (a whole number)"}},
      {"[enemy 3]\n\nscore = 2147483647\n",
       {"enemies.txt line 3: score = 2147483647 is outside 0 to 1e+06 (a whole number)"}},
      {"[enemy 3]\nscore = -5\n", {"enemies.txt line 2: score = -5 is outside 0 to 1e+06 (a whole number)"}},
      {"[enemy 3]\nscore = 2.5\n", {"enemies.txt line 2: score = 2.5 is outside 0 to 1e+06 (a whole number)"}},
      {"[enemy 3]\nscore = many\n", {"enemies.txt line 2: score = many is outside 0 to 1e+06 (a whole number)"}},
      {"[enemy 3]\ngroup = count=3 shot_delay=nan\n", {"enemies.txt line 2: shot_delay=nan is outside 0 to 60"}},
      {"[enemy 14]\npolygon = 0 0 1 50\n", {"enemies.txt line 2: polygon = 0 0 1 50 is outside -10 to 10"}},
      {"[bullet b]\nspeed = 0\nradius = 0.07\n", {"enemies.txt line 2: speed = 0 is outside 0.1 to 50"}},
      {"[bullet b]\nradius = inf\n", {"enemies.txt line 2: radius = inf is outside 0.01 to 2"}},
  };
  for (const auto& c : cases) EXPECT_EQ(enemy_tuning_faults(parse_tuning(c.text)), c.faults) << c.text;
}

// A bullet named by a pattern or a boss's list is one of the file's own [bullet NAME] sections.
TEST(TuningRanges, ABulletNameThatNamesNoBulletSectionIsAFault) {
  using Check = std::vector<std::string> (*)(const TuningText&, const std::string&);
  const struct {
    Check check;
    const char* file;
    const char* text;
    std::vector<std::string> faults;
  } cases[] = {
      {enemy_tuning_faults,
       "enemies.txt",
       "[bullet b]\n[enemy 0]\ngroup = kind=fan bullet=c count=3\n",
       {"enemies.txt line 3: bullet=c names no [bullet c] section (the bullets are: b)"}},
      {enemy_tuning_faults,
       "enemies.txt",
       "[enemy 0]\ngroup = kind=aimed bullet=dan_red_x\n",
       {"enemies.txt line 2: bullet=dan_red_x names no [bullet dan_red_x] section (the bullets are: none)"}},
      {boss_tuning_faults,
       "boss.txt",
       "[boss]\ndan = boss_orb nope\n[bullet boss_orb]\n[bullet boss_ember]\n",
       {"boss.txt line 2: dan nope names no [bullet nope] section (the bullets are: boss_orb boss_ember)"}},
      {boss_tuning_faults, "boss.txt", "[bullet boss_orb]\n[boss]\ndan = boss_orb\n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.check(parse_tuning(c.text), c.file), c.faults) << c.text;
}

// ship.txt, boss.txt and paths.txt: a case for each kind of entry; values the game read before
// without a check, such as a gun frequency of 0 (a volley every 0 s), a boss score that overflows
// the level score or a path point a billion units out.
TEST(TuningRanges, TheShipBossAndPathFilesHaveARangeForEveryNumber) {
  using Check = std::vector<std::string> (*)(const TuningText&, const std::string&);
  const struct {
    Check check;
    const char* file;
    const char* text;
    std::vector<std::string> faults;
  } cases[] = {
      // clang-format off
      {ship_tuning_faults, "ship.txt", "[ship]\nposition = 0 -3.4\nspeed = 24\n[gun 0]\nfrequency = 0.2\n[shot 1 2]\nkind = spin\ndamage = 32\n", {}},
      {ship_tuning_faults, "ship.txt", "[ship]\nposition = 0 -3e9\n", {"ship.txt line 2: position = 0 -3e9 is outside -20 to 20"}},
      {ship_tuning_faults, "ship.txt", "[ship]\nradius = 0\neat_radius = nan\n",
       {"ship.txt line 2: radius = 0 is outside 0.01 to 2", "ship.txt line 3: eat_radius = nan is outside 0.01 to 5"}},
      {ship_tuning_faults, "ship.txt", "[gun 1]\nfrequency = 0\n", {"ship.txt line 2: frequency = 0 is outside 0.01 to 60"}},
      {ship_tuning_faults, "ship.txt", "[shot 0 0]\ndamage = 2147483647\n",
       {"ship.txt line 2: damage = 2147483647 is outside 0 to 1e+06 (a whole number)"}},
      {ship_tuning_faults, "ship.txt", "[laser 2]\nlength = -1\nglow = inf\n",
       {"ship.txt line 2: length = -1 is outside 0.1 to 50", "ship.txt line 3: glow = inf is outside 0 to 100"}},
      {ship_tuning_faults, "ship.txt", "[rocket]\ndamage = 7.5\n", {"ship.txt line 2: damage = 7.5 is outside 0 to 1e+06 (a whole number)"}},
      {ship_tuning_faults, "ship.txt", "[spread]\nstatus = 9\nid = -1\n",
       {"ship.txt line 2: status = 9 is outside 1 to 4 (a whole number)", "ship.txt line 3: id = -1 is outside 0 to 2 (a whole number)"}},
      {boss_tuning_faults, "boss.txt", "[boss]\nlevels = 8 18\nscore = 1500\nhealth = 4500\n[bullet b]\nspeed = 3\n", {}},
      {boss_tuning_faults, "boss.txt", "[boss]\nscore = 2147483647\n", {"boss.txt line 2: score = 2147483647 is outside 0 to 1e+06 (a whole number)"}},
      {boss_tuning_faults, "boss.txt", "[boss]\nlevels = 8 0 2147483647\n",
       {"boss.txt line 2: levels = 8 0 2147483647 is outside 1 to 100000 (a whole number)"}},
      {boss_tuning_faults, "boss.txt", "[boss]\nhealth = 0\nsweep_seconds = 0\nafter_waves = many\n",
       {"boss.txt line 2: health = 0 is outside 1 to 1e+07", "boss.txt line 3: sweep_seconds = 0 is outside 0.1 to 600",
        "boss.txt line 4: after_waves = many is outside 0 to 1000 (a whole number)"}},
      {boss_tuning_faults, "boss.txt", "[bullet boss_orb]\nradius = 5\n", {"boss.txt line 2: radius = 5 is outside 0.01 to 2"}},
      {paths_tuning_faults, "paths.txt", "[spawner]\nposition = 0 6.2\n[PathsEnemy 0]\npath = -2.3 4.6  -2.38 1.5\n", {}},
      {paths_tuning_faults, "paths.txt", "[PathsEnemy 3]\npath = 0 0  1e9 1\n", {"paths.txt line 2: path = 0 0  1e9 1 is outside -20 to 20"}},
      {paths_tuning_faults, "paths.txt", "[BossSweep]\npath = 0 2.9  inf 1\n", {"paths.txt line 2: path = 0 2.9  inf 1 is outside -20 to 20"}},
      {paths_tuning_faults, "paths.txt", "[spawner]\nposition = -25 0\n", {"paths.txt line 2: position = -25 0 is outside -20 to 20"}},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(c.check(parse_tuning(c.text), c.file), c.faults) << c.text;
}

// A word the readers do not know is an error too, naming the file, the line and the words that
// are known: once `kind=rnig` silently fired a fan, a misspelled key was silently left at its
// default and a misspelled section silently left out. Known texts (looks, bullet names, a shot's
// kind) pass.
TEST(TuningRanges, AnUnknownKindKeyWordOrSectionIsNamedWithWhatIsKnown) {
  using Check = std::vector<std::string> (*)(const TuningText&, const std::string&);
  const struct {
    Check check;
    const char* file;
    const char* text;
    std::vector<std::string> faults;
  } cases[] = {
      {enemy_tuning_faults,
       "enemies.txt",
       "[bullet b]\nlook = bullet_red_small\n[enemy 14]\nlook = enemy_14\ndan = b b b\n"
       "group = kind=ring bullet=b count=8 | kind=aimed bullet=b\n",
       {}},
      {enemy_tuning_faults,
       "enemies.txt",
       "[enemy 0]\ngroup = kind=rnig bullet=b count=8\n[bullet b]\n",
       {"enemies.txt line 2: kind=rnig is not one of fan ring spiral aimed random"}},
      {enemy_tuning_faults,
       "enemies.txt",
       "[enemy 0]\ngroup = kind=fan count=3 | kind=Ring count=8\n",
       {"enemies.txt line 2: kind=Ring is not one of fan ring spiral aimed random"}},
      {enemy_tuning_faults,
       "enemies.txt",
       "[enemy 0]\ngroup = kind=fan cuont=3\n",
       {"enemies.txt line 2: unknown word 'cuont=3' in group; the known words: count angle arc step repeats shot_delay "
        "pause_after speed kind bullet"}},
      {enemy_tuning_faults,
       "enemies.txt",
       "[enemy 0]\ngroup = kind=fan count 3\n",
       {"enemies.txt line 2: 'count' in group is not a name=value word; the known words: count angle arc step repeats "
        "shot_delay pause_after speed kind bullet",
        "enemies.txt line 2: '3' in group is not a name=value word; the known words: count angle arc step repeats "
        "shot_delay pause_after speed kind bullet"}},
      {enemy_tuning_faults,
       "enemies.txt",
       "[enemy 2]\nscore = 100\nraduis = 0.3\n",
       {"enemies.txt line 3: unknown key 'raduis' in [enemy 2]; the known keys: score radius polygon look dan group"}},
      {enemy_tuning_faults,
       "enemies.txt",
       "[bullet b]\nspeed = 3\ncolour = red\n",
       {"enemies.txt line 3: unknown key 'colour' in [bullet b]; the known keys: speed radius look"}},
      {enemy_tuning_faults,
       "enemies.txt",
       "[enemy 1]\nscore = 5\n\n[enemi 2]\nscore = 5\n",
       {"enemies.txt line 4: unknown section [enemi 2]; the known sections: [bullet ...] [enemy ...]"}},
      {ship_tuning_faults,
       "ship.txt",
       "[shot 0 1]\nkind = spin\n[shot 1 1]\nkind = carried\n[shot 2 1]\nkind = straight\n",
       {}},
      {ship_tuning_faults,
       "ship.txt",
       "[shot 0 1]\nkind = spun\n",
       {"ship.txt line 2: kind = spun is not one of straight spin carried"}},
      {ship_tuning_faults,
       "ship.txt",
       "[ship]\nsped = 24\n",
       {"ship.txt line 2: unknown key 'sped' in [ship]; the known keys: position speed radius eat_radius gun_y"}},
      {ship_tuning_faults,
       "ship.txt",
       "[laser 1]\nlook = beam\n",
       {"ship.txt line 2: unknown key 'look' in [laser 1]; the known keys: damage width glow_width length glow"}},
      {ship_tuning_faults,
       "ship.txt",
       "[guns 0]\nfrequency = 0.2\n",
       {"ship.txt line 1: unknown section [guns 0]; the known sections: [ship] [gun ...] [shot ...] [laser ...] "
        "[rocket] "
        "[spread]"}},
      {boss_tuning_faults,
       "boss.txt",
       "[boss]\nlook = boss\ndan = a\nhealht = 4500\n[bullet a]\n",
       {"boss.txt line 4: unknown key 'healht' in [boss]; the known keys: levels after_waves delay appear "
        "entry_seconds "
        "sweep_seconds polygon score health look dan"}},
      {boss_tuning_faults,
       "boss.txt",
       "[Boss]\nhealth = 4500\n",
       {"boss.txt line 1: unknown section [Boss]; the known sections: [boss] [bullet ...]"}},
      {paths_tuning_faults,
       "paths.txt",
       "[PathsEnemy 0]\npaths = 0 0 1 1\n",
       {"paths.txt line 2: unknown key 'paths' in [PathsEnemy 0]; the known keys: path"}},
      {paths_tuning_faults,
       "paths.txt",
       "[PathBoss]\npath = 0 0 1 1\n[PathsBoss]\npath = 0 0 1 1\n",
       {"paths.txt line 3: unknown section [PathsBoss]; the known sections: [spawner] [PathsEnemy ...] "
        "[PathsEnemyAuto] "
        "[PathBoss] [BossSweep]"}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.check(parse_tuning(c.text), c.file), c.faults) << c.text;
}

// Every shipped tuning file of the level scene loads: the ranges hold what designers wrote.
TEST(TuningRanges, TheShippedTuningFitsEveryRange) {
  Resources resources;
  ASSERT_FALSE(resources.choose("").empty());
  for (const char* name : {"enemies", "ship", "boss", "paths"}) ASSERT_TRUE(resources.text(name)) << name;
  EXPECT_EQ(level_tuning_faults(resources), std::vector<std::string>{});
}

// Every look the shipped tuning names is a piece of the drawn art (a name that is not would
// show nothing where an enemy or a bullet should be).
TEST(TuningRanges, EveryShippedLookIsAPieceOfTheArt) {
  Resources resources;
  ASSERT_FALSE(resources.choose("").empty());
  const std::vector<art::ArtPiece> pieces = art::build_art({.pixels = false});
  int looks = 0;
  for (const char* name : {"enemies", "ship", "boss"}) {
    const auto text = resources.text(name);
    ASSERT_TRUE(text) << name;
    for (const TuningSection& s : parse_tuning(*text).sections)
      for (const TuningEntry* look : s.all("look")) {
        ++looks;
        EXPECT_NE(art::find_piece(pieces, look->value), nullptr)
            << name << ".txt line " << look->line << ": look = " << look->value << " is no piece of the art";
      }
  }
  EXPECT_GT(looks, 20);
}

}  // namespace
}  // namespace sd::content
