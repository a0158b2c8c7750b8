// The HUD as the run report sees it, played headless by the game binary: in a normal level the
// "hud" key shows the wave in play of the script's waves and the health number, both following
// the game's own state as the level goes on; on level 5 the boss-class wave brings the warning
// banner, which goes again a few seconds later.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "run_helpers.hpp"

namespace sd::test {
namespace {

// The number after "key": in `json` from `from` on (-1000 when absent).
double number_after(const std::string& json, const std::string& key, std::size_t from = 0) {
  const std::size_t at = json.find("\"" + key + "\": ", from);
  return at == std::string::npos ? -1000.0 : std::atof(json.c_str() + at + key.size() + 4);
}
std::size_t hud_at(const std::string& json) { return json.find("\"hud\": {"); }

std::string play(const TempDir& dir, const std::string& options, int frames) {
  const RunResult r = run_game("--headless --seed 1 " + options + " --frames " + std::to_string(frames) +
                               " --data-dir " + dir.path() + " --report " + dir.outside("r.json"));
  EXPECT_EQ(r.exit_code, 0) << r.out;
  return read_file(dir.outside("r.json"));
}

// Level 1 with the ship left still: the enemies' fire takes health off as the waves come, so the
// numbers change over the run. The waves: six in level1.txt.
TEST(HudRunTest, NormalLevelShowsTheWaveOfTheScriptsWavesAndTheHealthAsTheGameHasThem) {
  const int waves_in_script = 6;
  double last_wave = 0.0;
  bool health_fell = false;
  for (int frames : {2, 400, 800, 1400}) {
    SCOPED_TRACE("frames " + std::to_string(frames));
    TempDir dir;
    const std::string json = play(dir, "--level 1", frames);
    const std::size_t hud = hud_at(json);
    ASSERT_NE(hud, std::string::npos) << json;
    const double sent = number_after(json, "wave");  // the spawner's waves sent
    const double health = number_after(json, "health");
    const double wave = number_after(json, "wave", hud);
    EXPECT_EQ(number_after(json, "waves", hud), waves_in_script);
    EXPECT_EQ(wave, std::max(1.0, std::min(sent, static_cast<double>(waves_in_script)))) << json;
    EXPECT_GE(wave, last_wave) << "the count never goes back";
    last_wave = wave;
    EXPECT_EQ(number_after(json, "health", hud), std::ceil(std::max(0.0, health))) << json;
    health_fell = health_fell || health < 100.0;
  }
  EXPECT_GT(last_wave, 1.0) << "the run reached later waves";
  EXPECT_TRUE(health_fell) << "the runs saw the health change";
}

// Endless mode keeps its own wave row: the run's wave and no end to count towards.
TEST(HudRunTest, EndlessShowsTheRunsWaveWithoutAnEnd) {
  TempDir dir;
  const std::string json = play(dir, "--endless", 120);
  const std::size_t hud = hud_at(json);
  ASSERT_NE(hud, std::string::npos) << json;
  EXPECT_GE(number_after(json, "wave", hud), 1.0);
  EXPECT_NE(json.find("\"waves\": null", hud), std::string::npos) << json;
}

// Level 5 flown by the autopilot: its fifth wave is a boss-class enemy. The runs are repeatable,
// so the same flight stopped later and later finds the frame of the warning: before it none has
// shown; at the boss's entry the banner is up, on the boss's own wave; a few seconds on it has
// gone, the one warning counted.
TEST(HudRunTest, TheBossWaveBringsTheWarningBannerWhichThenGoes) {
  auto warnings = [](const std::string& json) { return number_after(json, "boss_warnings", hud_at(json)); };
  auto showing = [](const std::string& json) {
    return json.find("\"boss_warning\": true", hud_at(json)) != std::string::npos;
  };
  int first = -1;
  for (int frames = 600; frames <= 4800 && first < 0; frames += 60) {
    TempDir dir;
    const std::string json = play(dir, "--level 5 --autopilot", frames);
    ASSERT_NE(hud_at(json), std::string::npos) << json;
    if (warnings(json) == 0) {
      EXPECT_FALSE(showing(json)) << frames;
      EXPECT_LT(number_after(json, "wave", hud_at(json)), 5.0) << "no warning before the boss's wave";
      continue;
    }
    first = frames;
    EXPECT_EQ(warnings(json), 1.0) << json;
    EXPECT_TRUE(showing(json)) << "up within a second of the entry: " << json;
    EXPECT_EQ(number_after(json, "wave", hud_at(json)), 5.0) << "the boss is its own wave";
  }
  ASSERT_GT(first, 0) << "the boss came";
  TempDir dir;
  const std::string later = play(dir, "--level 5 --autopilot", first + 240);
  EXPECT_FALSE(showing(later)) << "gone four seconds on: " << later;
  EXPECT_EQ(warnings(later), 1.0) << later;
}

// The shield and ultimate buttons (112 units square, 18 in from the side and 28 up from the
// bottom of the 720 x 1280 view) stay clear of the ship however it is steered into the bottom
// corners: by a drag past the corner or by the keys held down and out. The ship's look reaches
// 0.47 units to either side and 0.42 below its centre; the view is 128 pixels a unit.
TEST(HudRunTest, TheShipNeverCoversTheShieldOrTheUltimateButton) {
  struct Way {
    const char* what;
    const char* script;
    bool left;
  };
  const Way ways[] = {
      {"a drag to the lower left", "1 press 360 1075\n5 drag 0 1280 60\n", true},
      {"a drag to the lower right", "1 press 360 1075\n5 drag 720 1280 60\n", false},
      {"a drag along the bottom, then out", "1 press 360 1075\n5 drag 360 1240 30\n40 drag 0 1240 60\n", true},
      {"the keys down and left", "5 key down down\n5 key left down\n", true},
      {"the keys left, then down", "5 key left down\n60 key down down\n", true},
      {"the keys down and right", "5 key down down\n5 key right down\n", false},
  };
  // And on the way: from low beside the shield button, a quick drag up and out that would cut the
  // button's corner, stopped at frames along the ease.
  const Way cutting{"a drag that would cut the corner", "1 press 360 1075\n5 drag 232 1216 30\n60 drag 40 1062 6\n",
                    true};
  struct Stop {
    const Way* way;
    int frames;
  };
  std::vector<Stop> stops;
  for (const Way& way : ways) stops.push_back({&way, 150});
  for (int f = 62; f <= 90; f += 4) stops.push_back({&cutting, f});
  for (const Stop& stop : stops) {
    const Way& way = *stop.way;
    SCOPED_TRACE(std::string(way.what) + ", frame " + std::to_string(stop.frames));
    TempDir dir;
    { std::ofstream(dir.file("in.txt"), std::ios::binary) << way.script; }
    const std::string json = play(dir, "--level 1 --input " + dir.file("in.txt"), stop.frames);
    const std::size_t ship = json.find("\"ship\": {");
    ASSERT_NE(ship, std::string::npos) << json;
    const double x = number_after(json, "x", ship), y = number_after(json, "y", ship);
    const double left = (x - 0.47 + 2.8125) * 128.0, right = (x + 0.47 + 2.8125) * 128.0;
    const double bottom = (5.0 - (y - 0.42)) * 128.0;  // pixels down from the top
    const double button_left = way.left ? 18.0 : 720.0 - 130.0, button_right = way.left ? 130.0 : 720.0 - 18.0;
    const bool beside = right <= button_left || left >= button_right;
    EXPECT_TRUE(beside || bottom <= 1280.0 - 140.0) << "ship at " << x << ", " << y;
    EXPECT_TRUE(way.left ? x < -0.5 : x > 0.5) << "it went towards the corner: " << x;
    EXPECT_LT(y, -3.25) << "and down";
  }
}

}  // namespace
}  // namespace sd::test
