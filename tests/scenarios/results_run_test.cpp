// Level runs of the game binary: the result keys of the run report, and the shield and ultimate
// buttons pressed with scripted input, checked in the files the run leaves behind.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "platform/storage/prefs.hpp"
#include "run_helpers.hpp"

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
                               dir.file("r.json"));
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::string json = read_file(dir.file("r.json"));
  for (const char* key : {"\"score\": 0", "\"health\": 100", "\"result\": \"running\"", "\"popup\": null"})
    EXPECT_NE(json.find(key), std::string::npos) << key << " in " << json;
}

// The HUD's buttons in pixels of the 720 x 1280 headless view (y down).
constexpr const char* kShieldButton = "74 1196";
constexpr const char* kUltimateButton = "646 1196";

TEST(ResultsRunTest, PressingTheShieldAndTheUltimateSpendsThemOnDisk) {
  TempDir dir;
  write(dir.file("prefs.txt"), "Itemprotect = 1\nItemulti = 2\n");
  write(dir.file("in.txt"), std::string("20 press ") + kShieldButton + "\n21 release\n" + "40 press " + kUltimateButton +
                                "\n41 release\n");
  const RunResult r = run_game("--headless --level 1 --frames 45 --seed 3 --data-dir " + dir.path() +
                               " --input " + dir.file("in.txt") + " --report " + dir.file("r.json"));
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(pref_in(dir, "Itemprotect"), 0);
  EXPECT_EQ(pref_in(dir, "Itemulti"), 1);
  const std::string json = read_file(dir.file("r.json"));
  EXPECT_NE(json.find("\"tong\": 9"), std::string::npos) << "the blast took the first wave of three: " << json;
}

}  // namespace
}  // namespace sd::test
