// Level runs of the game binary: the result keys of the run report, and the shield and ultimate
// buttons pressed with scripted input, checked in the files the run leaves behind.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "platform/storage/prefs.hpp"
#include "play/gameplay_controller.hpp"
#include "run_helpers.hpp"
#include "services/read_write_file.hpp"

namespace sd::test {
namespace {

void write(const std::string& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary);
  f << text;
}

std::optional<int> pref_in(const TempDir& dir, const std::string& key) {
  const PrefsMap m = parse_prefs(read_file(dir.file("prefs.txt"))).values;
  if (auto it = m.find(key); it != m.end()) return it->second;
  return std::nullopt;
}

TEST(ResultsRunTest, TheReportCarriesScoreHealthResultAndPopup) {
  TempDir dir;
  const RunResult r = run_game("--headless --level 1 --frames 30 --seed 3 --data-dir " + dir.path() + " --report " +
                               dir.outside("r.json"));
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::string json = read_file(dir.outside("r.json"));
  for (const char* key : {"\"score\": 0", "\"health\": 100", "\"result\": \"running\"", "\"popup\": null"})
    EXPECT_NE(json.find(key), std::string::npos) << key << " in " << json;
}

// The HUD's buttons in pixels of the 720 x 1280 headless view (y down).
constexpr const char* kShieldButton = "74 1196";
constexpr const char* kUltimateButton = "646 1196";

TEST(ResultsRunTest, PressingTheShieldAndTheUltimateSpendsThemOnDisk) {
  TempDir dir;
  write(dir.file("prefs.txt"), "Itemprotect = 1\nItemulti = 2\n");
  write(dir.file("in.txt"),
        std::string("20 press ") + kShieldButton + "\n21 release\n" + "40 press " + kUltimateButton + "\n41 release\n");
  const RunResult r = run_game("--headless --level 1 --frames 85 --seed 3 --data-dir " + dir.path() + " --input " +
                               dir.file("in.txt") + " --report " + dir.outside("r.json"));
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(pref_in(dir, "Itemprotect"), 0);
  EXPECT_EQ(pref_in(dir, "Itemulti"), 1);
  const std::string json = read_file(dir.outside("r.json"));
  EXPECT_NE(json.find("\"tong\": 15"), std::string::npos) << "the blast took the first wave of three: " << json;
}

// A player's script for level 1: sweep the ship from side to side under the formation, use a shield
// every 310 frames (each lasts 5 s, so they never overlap), and tap where the win popup's Next
// Level button appears, which does nothing until the popup is there.
std::string sweeping_script(int frames) {
  std::string s = "1 press 360 1075\n";
  int x = 360;
  for (int c = 2; c < frames; c += 310) {
    auto at = [&](int f, const std::string& what) { s += std::to_string(c + f) + " " + what + "\n"; };
    at(0, "release");
    at(1, std::string("press ") + kShieldButton);
    at(2, "release");
    at(3, "press 360 800");  // Next Level
    at(4, "release");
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

TEST(ResultsRunTest, LevelOneIsPlayedToAWinAndNextLevelOpensLevelTwo) {
  TempDir dir;
  write(dir.file("prefs.txt"), "Itemprotect = 30\n");
  write(dir.file("in.txt"), sweeping_script(4500));
  const RunResult r = run_game("--headless --level 1 --frames 4500 --seed 1 --data-dir " + dir.path() + " --input " +
                               dir.file("in.txt") + " --report " + dir.outside("r.json"));
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::string json = read_file(dir.outside("r.json"));
  EXPECT_EQ(number_after(json, "level"), 2) << "Next Level loaded level 2: " << json;
  EXPECT_NE(json.find("\"scene\": \"Lever1\""), std::string::npos);

  const std::optional<int> score = pref_in(dir, "ScoreLevel1");
  ASSERT_TRUE(score) << "level 1 was won";
  EXPECT_GE(*score, 12 * 80) << "every enemy of level 1 scored (twelve of 80 points)";
  EXPECT_EQ(pref_in(dir, "HighScore"), *score);
  EXPECT_EQ(pref_in(dir, "Money"), *score / 2);
  EXPECT_EQ(pref_in(dir, "MaxLevel"), 2);
  EXPECT_EQ(pref_in(dir, "levelgame"), 2);
  EXPECT_LT(pref_in(dir, "Itemprotect").value_or(30), 30) << "the shields were used";

  const ListFileRead list = ReadWriteFile::Inspect(dir.file("score.sk"));
  ASSERT_EQ(list.status, ListFileRead::Status::List) << list.error;
  ASSERT_EQ(list.records.size(), 1u) << "made for the won level";
  EXPECT_EQ(list.records[0], LevelInfor(GamePlayController::stars_for_score(*score), 0));
}

}  // namespace
}  // namespace sd::test
