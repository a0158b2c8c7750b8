// Level 8 played headless by the game binary with a sweeping script and a shield every 310
// frames: the boss comes in after the first waves, fires both its volleys, and dies to the
// ship's fire, which scores without ending the level. The runs are repeatable, so the same
// script stopped at three frames shows the fight's beginning, middle and end.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "run_helpers.hpp"

namespace sd::test {
namespace {

// Sweeps the ship from side to side along its lane and raises a shield every 310 frames (each
// lasts 300).
std::string sweeping_script(int frames) {
  std::string s = "1 press 360 1075\n";
  int x = 360;
  for (int c = 2; c < frames; c += 310) {
    auto at = [&](int f, const std::string& what) { s += std::to_string(c + f) + " " + what + "\n"; };
    at(0, "release");
    at(1, "press 74 1196");  // the shield button
    at(2, "release");
    at(5, "press " + std::to_string(x) + " 1075");
    at(6, "drag 670 1075 152");
    at(158, "drag 50 1075 152");
    x = 50;
  }
  return s;
}

int number_after(const std::string& json, const std::string& key) {
  const std::size_t at = json.find("\"" + key + "\": ");
  return at == std::string::npos ? -1 : std::atoi(json.c_str() + at + key.size() + 4);
}
bool has(const std::string& json, const std::string& text) { return json.find(text) != std::string::npos; }

std::string play_level_eight(const TempDir& dir, int frames) {
  {
    std::ofstream(dir.file("prefs.txt"), std::ios::binary) << "Itemprotect = 40\n";
    std::ofstream(dir.file("in.txt"), std::ios::binary) << sweeping_script(5200);
  }
  const RunResult r = run_game("--headless --level 8 --seed 1 --frames " + std::to_string(frames) + " --data-dir " +
                               dir.path() + " --input " + dir.file("in.txt") + " --report " + dir.outside("r.json"));
  EXPECT_EQ(r.exit_code, 0) << r.out;
  return read_file(dir.outside("r.json"));
}

TEST(BossRunTest, LevelEightsBossArrivesFiresBothVolleysAndDiesToTheShipsFire) {
  int score_before = 0;
  {
    SCOPED_TRACE("the first waves: no boss yet");
    TempDir dir;
    const std::string json = play_level_eight(dir, 600);
    EXPECT_TRUE(has(json, "\"boss\": null")) << json;
    EXPECT_EQ(number_after(json, "bosses_seen"), 0) << json;
  }
  {
    SCOPED_TRACE("the fight");
    TempDir dir;
    const std::string json = play_level_eight(dir, 2000);
    EXPECT_EQ(number_after(json, "bosses_seen"), 1) << json;
    const std::size_t boss = json.find("\"boss\": {");
    ASSERT_NE(boss, std::string::npos) << json;
    const std::string fight = json.substr(boss);
    EXPECT_EQ(number_after(fight, "max"), 12000) << fight;
    EXPECT_LT(number_after(fight, "health"), 12000) << "the ship's fire reaches it";
    EXPECT_GE(number_after(fight, "volleys"), 4) << fight;
    // Both volleys have bullets in flight: their pools (40 each) are not full; the third
    // template is for levels 18 and 28 only.
    EXPECT_LT(number_after(json, "boss_orb"), 40) << "the level-8 fan: " << json;
    EXPECT_LT(number_after(json, "boss_ember"), 40) << "the every-level fan: " << json;
    EXPECT_EQ(number_after(json, "boss_needle"), 40) << json;
    // The ship's health follows the boss keys (the boss has a "health" of its own).
    EXPECT_EQ(number_after(json.substr(json.find("\"bosses_killed\"")), "health"), 100) << "the shields held";
    score_before = number_after(json, "score");
  }
  {
    SCOPED_TRACE("after its death");
    TempDir dir;
    const std::string json = play_level_eight(dir, 2600);
    EXPECT_TRUE(has(json, "\"boss\": null")) << json;
    EXPECT_EQ(number_after(json, "bosses_seen"), 1) << json;
    EXPECT_EQ(number_after(json, "bosses_killed"), 1) << json;
    EXPECT_GE(number_after(json, "score"), score_before + 150) << "the boss's points: " << json;
    // The level goes on: its death is only score.
    EXPECT_TRUE(has(json, "\"result\": \"running\"")) << json;
    EXPECT_GT(number_after(json, "tong"), 0) << json;
  }
}

}  // namespace
}  // namespace sd::test
