// The HUD as the run report sees it, played headless by the game binary: in a normal level the
// "hud" key shows the wave in play of the script's waves and the health number, both following
// the game's own state as the level goes on; on level 5 the boss-class wave brings the warning
// banner, which goes again a few seconds later.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

// Level 5 flown by the autopilot: its fifth wave is a boss-class enemy. Before it no warning has
// shown; at its entry the banner is up; a few seconds on it has gone, the one warning counted.
TEST(HudRunTest, TheBossWaveBringsTheWarningBannerWhichThenGoes) {
  struct Moment {
    int frames;
    int warnings;
    bool showing;
  };
  for (const Moment& m : {Moment{1900, 0, false}, Moment{2110, 1, true}, Moment{2400, 1, false}}) {
    SCOPED_TRACE("frames " + std::to_string(m.frames));
    TempDir dir;
    const std::string json = play(dir, "--level 5 --autopilot", m.frames);
    const std::size_t hud = hud_at(json);
    ASSERT_NE(hud, std::string::npos) << json;
    EXPECT_EQ(number_after(json, "boss_warnings", hud), m.warnings) << json;
    EXPECT_NE(json.find(std::string("\"boss_warning\": ") + (m.showing ? "true" : "false"), hud), std::string::npos)
        << json;
    if (m.warnings > 0) EXPECT_EQ(number_after(json, "wave", hud), 5.0) << "the boss is its own wave";
  }
}

}  // namespace
}  // namespace sd::test
