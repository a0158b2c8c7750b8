// The whole game played headless with only a keyboard or only a game controller: the ship steered
// inside its band, the pause popup opened and its buttons pressed, the menus walked with the focus,
// and a level paused by the window losing focus.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "run_helpers.hpp"

namespace sd::test {
namespace {

void write(const std::filesystem::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary);
  f << text;
}

// The number after `"key": ` in the report, after `within` when given (a nested object's key).
double number(const std::string& json, const std::string& key, const std::string& within = {}) {
  std::size_t from = within.empty() ? 0 : json.find("\"" + within + "\": {");
  if (from == std::string::npos) return NAN;
  const std::size_t at = json.find("\"" + key + "\": ", from);
  if (at == std::string::npos) return NAN;
  return std::strtod(json.c_str() + at + key.size() + 4, nullptr);
}

std::string text(const std::string& json, const std::string& key) {
  const std::string start = "\"" + key + "\": ";
  const std::size_t at = json.find(start);
  if (at == std::string::npos) return "(absent)";
  const std::size_t from = at + start.size();
  if (json.compare(from, 4, "null") == 0) return "null";
  return json.substr(from + 1, json.find('"', from + 1) - from - 1);
}

struct Stop {
  int frames;
  const char* popup;  // the popup open then ("null": none)
  double time_scale;
  const char* scene = "Lever1";
};

// Plays `script` into level 1 (or from `start`), stopping after each of `stops` frames, and checks
// what the report says then. Returns the last report.
std::string play(const std::string& script, std::initializer_list<Stop> stops, const std::string& start = "--level 1") {
  std::string last;
  for (const Stop& s : stops) {
    SCOPED_TRACE(::testing::Message() << "after " << s.frames << " frames");
    TempDir dir;
    write(dir.file("in.txt"), script);
    const RunResult r =
        run_game("--headless --seed 7 " + start + " --frames " + std::to_string(s.frames) + " --data-dir " +
                 dir.path() + " --input " + dir.file("in.txt") + " --report " + dir.outside("r.json"));
    EXPECT_EQ(r.exit_code, 0) << r.out;
    last = read_file(dir.outside("r.json"));
    EXPECT_EQ(text(last, "scene"), s.scene) << last;
    if (std::string(s.scene) == "Lever1") {
      EXPECT_EQ(text(last, "popup"), s.popup) << last;
      EXPECT_EQ(number(last, "time_scale"), s.time_scale) << last;
    }
  }
  return last;
}

TEST(DesktopRunTest, TheKeyboardSteersInsideTheBandPausesAndPressesThePopupsButtons) {
  const std::string script =
      "10 key right down\n"
      "130 key right up\n"
      "131 key up down\n"  // W and the arrows together steer the same way
      "131 key w down\n"
      "250 key w up\n"
      "250 key up up\n"
      "260 key p\n"        // the HUD's pause button, by its key
      "270 key down\n"     // the focus shows on RESUME and goes to RESTART...
      "275 key up\n"       // ...and back
      "280 key enter\n"    // RESUME
      "290 key escape\n";  // the back key pauses too
  const std::string report =
      play(script, {{259, "null", 1.0}, {279, "PopupPause", 0.0}, {285, "null", 1.0}, {295, "PopupPause", 0.0}});
  const double x = number(report, "x", "ship"), y = number(report, "y", "ship");
  const double mx = number(report, "max_x", "ship"), my = number(report, "max_y", "ship");
  ASSERT_GT(mx, 0.0) << report;
  EXPECT_GT(x, mx - 0.05) << "2 s at the steering speed reach the right edge";
  EXPECT_LT(x, mx) << "but stay inside the band";
  EXPECT_GT(y, my - 0.5 - 0.05) << "and the top edge, 0.5 clear of the view's";
  EXPECT_LT(y, my - 0.5);
}

TEST(DesktopRunTest, TheControllerSteersWithTheStickAndTheDpadPausesWithStartAndPressesWithA) {
  const std::string script =
      "10 axis leftx -1\n"
      "120 axis leftx 0.1\n"  // inside the dead zone: the ship stops
      "121 pad dpdown down\n"
      "240 pad dpdown up\n"
      "250 pad start\n"   // pauses
      "260 pad dpdown\n"  // RESUME to RESTART
      "265 pad dpup\n"    // and back
      "270 pad a\n"       // RESUME
      "280 pad start\n";
  const std::string report = play(script, {{269, "PopupPause", 0.0}, {275, "null", 1.0}, {285, "PopupPause", 0.0}});
  // Down to RESTART and A: the level starts again, the ship where it starts.
  const std::string again = play(script + "285 pad dpdown\n290 pad a\n", {{300, "null", 1.0}});
  EXPECT_NEAR(number(again, "x", "ship"), 0.0, 0.01) << again;
  const double x = number(report, "x", "ship"), y = number(report, "y", "ship");
  const double mx = number(report, "max_x", "ship"), my = number(report, "max_y", "ship");
  ASSERT_GT(mx, 0.0) << report;
  EXPECT_LT(x, -mx + 0.05) << report;
  EXPECT_GT(x, -mx);
  // Down at the left edge, it stops on the shield button's clearance, above the button.
  EXPECT_LT(y, -3.4) << "lower than it started";
  EXPECT_GT(y, 0.3 - my + 1.0) << "but clear of the shield button in the corner";
}

TEST(DesktopRunTest, LosingFocusPausesTheLevelAndComingBackLeavesItPaused) {
  play("30 focus lost\n40 focus gained\n", {{29, "null", 1.0}, {32, "PopupPause", 0.0}, {60, "PopupPause", 0.0}});
  // Once resumed, the next loss pauses again. (The first key only shows the focus on RESUME.)
  play("30 focus lost\n40 focus gained\n48 key enter\n50 key enter\n60 focus lost\n",
       {{49, "PopupPause", 0.0}, {55, "null", 1.0}, {65, "PopupPause", 0.0}});
}

TEST(DesktopRunTest, TheMenusAreWalkedWithTheKeysFromTheMenuIntoALevel) {
  // PLAY by Enter; on the map the focus starts on the level to play, which Enter starts.
  play("5 key down\n10 key enter\n30 key enter\n", {{20, "", 0.0, "MapLevel"}, {40, "null", 1.0, "Lever1"}}, "");
  // The controller's A does the same, and B on the map goes back to the menu.
  play("5 pad dpdown\n10 pad a\n30 pad b\n", {{40, "", 0.0, "Main Menu"}}, "");
}

TEST(DesktopRunTest, TheQuitPromptStartsOnNoAndYesEndsTheGame) {
  // PLAY, ENDLESS, SETTINGS, then QUIT to its right; the prompt opens on NO.
  const std::string walk = "5 key down\n6 key down\n7 key down\n8 key right\n10 key enter\n";
  TempDir dir;
  write(dir.file("no.txt"), walk + "20 key enter\n30 key enter\n");  // NO closes it; Enter again opens it
  write(dir.file("yes.txt"), walk + "20 key left\n30 key enter\n");  // YES quits
  for (const char* name : {"no.txt", "yes.txt"}) {
    SCOPED_TRACE(name);
    const RunResult r = run_game("--headless --frames 100 --data-dir " + dir.path() + " --input " + dir.file(name) +
                                 " --report " + dir.outside("r.json"));
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::string report = read_file(dir.outside("r.json"));
    const bool quit = std::string(name) == "yes.txt";
    EXPECT_EQ(number(report, "frames"), quit ? 30.0 : 100.0) << report;
    // With the prompt open again, its two buttons are all a press can reach.
    if (!quit) {
      EXPECT_NE(report.find("\"name\": \"BtnNo\""), std::string::npos) << report;
      EXPECT_EQ(report.find("\"name\": \"Play\""), std::string::npos) << report;
    }
  }
}

}  // namespace
}  // namespace sd::test
