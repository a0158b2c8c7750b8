// Which level a run plays and at which difficulty, and what happens when it cannot: a level
// outside the scripts is an option error, a stored level without a playable script is said on
// stderr and the level map opens instead, and an asset folder without the game's data stops the
// run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "run_helpers.hpp"

namespace sd::test {
namespace {

namespace fs = std::filesystem;

// A copy of the shipped asset folder, to be spoiled by the test.
std::string copy_assets(const TempDir& dir) {
  std::string to = dir.file("assets");
  fs::copy(STARDRIFT_SOURCE_ASSETS, to, fs::copy_options::recursive);
  return to;
}

// The value of a string key of the run report.
std::string report_string(const std::string& json, const std::string& key) {
  const std::string start = "\"" + key + "\": \"";
  const std::size_t at = json.find(start);
  // The opening quote is part of the search, so a key whose value is null or a number also gives
  // an empty string, as an absent key does.
  if (at == std::string::npos) return {};
  const std::size_t from = at + start.size();
  return json.substr(from, json.find('"', from) - from);
}

// The value of a number key of the run report; NaN when it has none.
double report_number(const std::string& json, const std::string& key) {
  const std::string start = "\"" + key + "\": ";
  const std::size_t at = json.find(start);
  if (at == std::string::npos) return std::nan("");
  return std::strtod(json.c_str() + at + start.size(), nullptr);
}

RunResult run_in(const TempDir& dir, const std::string& args) {
  return run_game("--headless --frames 5 --data-dir " + dir.path() + " --report " + dir.outside("r.json") + " " + args);
}

TEST(LevelChoiceRunTest, LevelIsAcceptedFromOneToTheLastScriptPresent) {
  struct Case {
    std::string level;
    int scripts;  // level scripts left in the asset folder (0: the shipped folder)
    bool accepted;
  };
  const Case cases[] = {{"1", 0, true}, {"60", 0, true}, {"61", 0, false}, {"1000000", 0, false},
                        {"5", 5, true}, {"6", 5, false}, {"0", 0, false}};
  for (const Case& c : cases) {
    TempDir dir;
    std::string assets;
    if (c.scripts > 0) {
      const std::string copy = copy_assets(dir);
      for (int n = c.scripts + 1; n <= 60; ++n) fs::remove(copy + "/levels/level" + std::to_string(n) + ".txt");
      assets = " --assets " + copy;
    }
    const RunResult r = run_in(dir, "--level " + c.level + assets);
    const std::string what = c.level + " of " + std::to_string(c.scripts);
    if (c.accepted) {
      EXPECT_EQ(r.exit_code, 0) << what << ": " << r.out;
      EXPECT_NE(read_file(dir.outside("r.json")).find("\"level\": " + c.level + ","), std::string::npos) << what;
      continue;
    }
    EXPECT_EQ(r.exit_code, 2) << what << ": " << r.out;
    EXPECT_NE(r.out.find("stardrift: error: "), std::string::npos) << what;
    EXPECT_NE(r.out.find("--help"), std::string::npos) << what << ": a hint, not the whole usage";
    EXPECT_EQ(r.out.find("usage: stardrift"), std::string::npos) << what;
    if (c.level != "0") {
      EXPECT_NE(r.out.find("--level needs a level from 1 to " + std::to_string(c.scripts ? c.scripts : 60) + " "),
                std::string::npos)
          << what << ": " << r.out;
    }
    EXPECT_FALSE(fs::exists(dir.outside("r.json"))) << what << ": no game was run";
    EXPECT_EQ(read_file(dir.file("prefs.txt")).find("levelgame"), std::string::npos) << what << ": nothing was stored";
  }
}

TEST(LevelChoiceRunTest, AStoredLevelThatCannotBePlayedOpensTheMapWithTheReasonOnStderr) {
  struct Case {
    const char* name;
    int levelgame;
    const char* script;  // what level<levelgame>.txt holds in the copy; null: it is removed
    std::string reason;
  };
  const Case cases[] = {
      {"beyond the last script", 61, nullptr, "there is no script level61 in "},
      {"far beyond", 1000000, nullptr, "there is no script level1000000 in "},
      {"missing in the middle", 7, nullptr, "there is no script level7 in "},
      {"too large to read", 4, "", "script level4 cannot be read: "},
      {"no wave in it", 2, "one,two", "script level2 holds no wave: wave 1, value 1 is not an integer"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string assets = copy_assets(dir);
    const std::string file = assets + "/levels/level" + std::to_string(c.levelgame) + ".txt";
    if (!c.script)
      fs::remove(file);
    else if (*c.script)
      spit(file, c.script);
    else
      spit(file, std::string((1 << 20) + 1, '0'));
    spit(dir.file("prefs.txt"), "levelgame = " + std::to_string(c.levelgame) + "\n");
    const RunResult r = run_in(dir, "--scene Lever1 --assets " + assets);
    EXPECT_EQ(r.exit_code, 0) << c.name << ": " << r.out;
    EXPECT_NE(r.out.find("stardrift: error: level " + std::to_string(c.levelgame) + " cannot be played: " + c.reason),
              std::string::npos)
        << c.name << ": " << r.out;
    EXPECT_NE(r.out.find("the level map opens instead"), std::string::npos) << c.name;
    EXPECT_EQ(report_string(read_file(dir.outside("r.json")), "scene"), "MapLevel") << c.name;
  }
}

TEST(LevelChoiceRunTest, AFaultyScriptWithWavesPlaysWithAWarning) {
  TempDir dir;
  const std::string assets = copy_assets(dir);
  spit(assets + "/levels/level2.txt", "0,0,0-1,22,1");
  const RunResult r = run_in(dir, "--level 2 --assets " + assets);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("stardrift: warning: level 2: script level2 has a fault: wave 2, value 2 is 22"),
            std::string::npos)
      << r.out;
  const std::string json = read_file(dir.outside("r.json"));
  EXPECT_EQ(report_string(json, "scene"), "Lever1");
  EXPECT_NE(json.find("\"tong\": 6"), std::string::npos) << json;
}

TEST(LevelChoiceRunTest, AnAssetFolderWithoutTheGamesDataStopsTheRun) {
  TempDir dir;
  fs::create_directory(dir.file("empty"));
  const std::string assets = copy_assets(dir);
  fs::remove(assets + "/tuning/enemies.txt");
  fs::remove(assets + "/tuning/difficulty.txt");
  fs::remove(assets + "/fonts/DejaVuSans-Bold.ttf");
  struct Case {
    std::string folder, says;
  };
  const Case cases[] = {
      {dir.file("empty"),
       "levels/level1.txt, tuning/paths.txt, tuning/enemies.txt, tuning/ship.txt, tuning/difficulty.txt, "
       "fonts/DejaVuSans.ttf, fonts/DejaVuSans-Bold.ttf missing"},
      {assets,
       "does not hold the game's data: tuning/enemies.txt, tuning/difficulty.txt, fonts/DejaVuSans-Bold.ttf missing"},
      {dir.file("nowhere"), "the asset folder " + dir.file("nowhere") + " does not exist"},
  };
  for (const Case& c : cases) {
    const RunResult r = run_in(dir, "--assets " + c.folder);
    EXPECT_EQ(r.exit_code, 1) << c.folder << ": " << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir.outside("r.json"))) << c.folder;
  }
}

// --difficulty plays the run at that difficulty without saving it, and the report names it. The
// same run at Normal and at a Relaxed whose only change is its hit damage (13) meets the same
// hits at the same moments, so the health each has lost is that many hits of its own damage.
TEST(LevelChoiceRunTest, TheRunsDifficultyIsPlayedReportedAndNotSaved) {
  TempDir dir;
  const std::string assets = copy_assets(dir);
  spit(assets + "/tuning/difficulty.txt",
       "[relaxed]\nhit_damage = 13\nfire_period_scale = 1\nbullet_speed_scale = 1\n"
       "[normal]\nhit_damage = 35\nfire_period_scale = 1\nbullet_speed_scale = 1\n"
       "[hard]\nhit_damage = 50\nfire_period_scale = 0.8\nbullet_speed_scale = 1.1\n");
  const struct {
    const char* option;
    const char* reported;
    double damage;
  } runs[] = {{"", "normal", 35.0}, {" --difficulty relaxed", "relaxed", 13.0}};
  double hits = -1.0;
  for (const auto& run : runs) {
    SCOPED_TRACE(run.reported);
    TempDir data;
    // Level 1 left to itself: its enemies hit the ship twice in the first 15 seconds.
    const RunResult r = run_game("--headless --level 1 --seed 3 --frames 900 --assets " + assets + " --data-dir " +
                                 data.path() + " --report " + data.outside("r.json") + run.option);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::string json = read_file(data.outside("r.json"));
    EXPECT_EQ(report_string(json, "difficulty"), run.reported);
    EXPECT_EQ(report_string(json, "result"), "running") << "alive, so every hit counted";
    const double lost = 100.0 - report_number(json, "health");
    const double these = lost / run.damage;
    EXPECT_GE(these, 1.0) << "hit at least once: health " << 100.0 - lost;
    EXPECT_EQ(these, std::round(these)) << "a whole number of hits of " << run.damage;
    if (hits >= 0.0) {
      EXPECT_EQ(these, hits) << "the same hits as at Normal";
    }
    hits = these;
    EXPECT_EQ(read_file(data.file("prefs.txt")).find("Difficulty"), std::string::npos) << "nothing saved";
  }
}

// A tuning number outside its range, in any of the six files, stops the start with its file,
// line, value and range; no level is built from it.
TEST(LevelChoiceRunTest, ATuningNumberOutsideItsRangeStopsTheStart) {
  const struct {
    const char* file;
    const char* text;
    const char* says;
  } cases[] = {
      {"enemies", "[enemy 0]\ngroup = kind=fan count=100000000\n",
       "enemies.txt line 2: count=100000000 is outside 0 to 360"},
      {"ship", "[gun 0]\nfrequency = 0\n", "ship.txt line 2: frequency = 0 is outside 0.01 to 60"},
      {"boss", "[boss]\nscore = 2147483647\n", "boss.txt line 2: score = 2147483647 is outside 0 to 1e+06"},
      {"paths", "[spawner]\nposition = 0 1e30\n", "paths.txt line 2: position = 0 1e30 is outside -20 to 20"},
      {"pilot", "[flow]\nattempts = 0\n", "pilot.txt line 2: attempts = 0 is outside 1 to 1000"},
      {"difficulty", "[hard]\nhit_damage = 500\n", "difficulty.txt line 2: hit_damage = 500 is outside 1 to 100"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string assets = copy_assets(dir);
    const std::string file = assets + "/tuning/" + c.file + ".txt";
    spit(file, read_file(file) + "\n" + c.text);
    const int line = [&] {
      const std::string all = read_file(file);
      return static_cast<int>(std::count(all.begin(), all.end(), '\n'));  // the added value is the last line
    }();
    std::string says = c.says;
    says.replace(says.find("line 2"), 6, "line " + std::to_string(line));
    const RunResult r = run_in(dir, "--level 1 --assets " + assets);
    EXPECT_EQ(r.exit_code, 1) << c.file << ": " << r.out;
    EXPECT_NE(r.out.find("stardrift: error: " + says), std::string::npos) << says << "\n" << r.out;
    EXPECT_FALSE(fs::exists(dir.outside("r.json"))) << c.file;
  }
}

}  // namespace
}  // namespace sd::test
