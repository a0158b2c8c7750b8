// Runs of the game binary from a plain start: the main menu opens, Play reaches the level map in
// normal mode, the endless button reaches the level in endless mode, and Yes on the quit prompt
// ends the run. Presses are at the buttons' centres in pixels of the 720 x 1280 headless view.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "platform/storage/prefs.hpp"
#include "run_helpers.hpp"

namespace sd::test {
namespace {

// Each test makes a fresh TempDir, lets run() turn a script of timed input lines into one run of
// the binary, and then judges that run from outside: exit code, captured output, report.json and
// prefs.txt. Preferences the game should start with must be written before run() is called. The
// tests assert a zero exit code before they read the report, so a failed run shows its own output.
void write(const std::string& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary);
  f << text;
}

std::optional<int> pref_in(const TempDir& dir, const std::string& key) {
  const PrefsMap m = parse_prefs(read_file(dir.file("prefs.txt"))).values;
  // A missing key, or a missing file, which reads as empty text, gives nullopt and not 0, so
  // comparing with 0 passes only when 0 was really stored.
  if (auto it = m.find(key); it != m.end()) return it->second;
  return std::nullopt;
}

// A press at frame `f` and its release at the next frame.
std::string tap(int f, int x, int y) {
  // The same tail ends both lines: tap(5, 360, 790) gives "5 press 360 790" and "6 release 360
  // 790".
  const std::string at = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
  return std::to_string(f) + " press" + at + std::to_string(f + 1) + " release" + at;
}

constexpr int kPlay[2] = {360, 790};
constexpr int kEndless[2] = {360, 925};
constexpr int kQuit[2] = {450, 1080};  // beside Settings: no Rate without a phone store
constexpr int kYes[2] = {235, 792};

RunResult run(const TempDir& dir, const std::string& script, int frames) {
  std::string args = "--headless --frames " + std::to_string(frames) + " --seed 2 --data-dir " + dir.path() +
                     " --report " + dir.outside("report.json");
  if (!script.empty()) {
    write(dir.file("in.txt"), script);
    args += " --input " + dir.file("in.txt");
  }
  return run_game(args);
}

TEST(MenuRunTest, APlainStartOpensTheMainMenu) {
  TempDir dir;
  const RunResult r = run(dir, "", 5);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(read_file(dir.outside("report.json")).find("\"scene\": \"Main Menu\""), std::string::npos);
}

TEST(MenuRunTest, PlayReachesTheLevelMapInNormalMode) {
  TempDir dir;
  write(dir.file("prefs.txt"), "EL = 1\n");  // left over from an endless game
  const RunResult r = run(dir, tap(5, kPlay[0], kPlay[1]), 12);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(read_file(dir.outside("report.json")).find("\"scene\": \"MapLevel\""), std::string::npos);
  EXPECT_EQ(pref_in(dir, "EL"), 0);
}

TEST(MenuRunTest, EndlessReachesTheLevelInEndlessMode) {
  TempDir dir;
  const RunResult r = run(dir, tap(5, kEndless[0], kEndless[1]), 12);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::string json = read_file(dir.outside("report.json"));
  EXPECT_NE(json.find("\"scene\": \"Lever1\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"mode\": \"endless\""), std::string::npos) << json;
  EXPECT_EQ(pref_in(dir, "EL"), 1);
}

TEST(MenuRunTest, YesOnTheQuitPromptEndsTheRun) {
  TempDir dir;
  const RunResult r = run(dir, tap(5, kQuit[0], kQuit[1]) + tap(10, kYes[0], kYes[1]), 300);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::string json = read_file(dir.outside("report.json"));
  EXPECT_NE(json.find("\"frames\": 11,"), std::string::npos) << "the run ended in the frame of the release: " << json;
  EXPECT_NE(json.find("\"scene\": \"Main Menu\""), std::string::npos);
}

TEST(MenuRunTest, TapsFindButtonsByNameOrLabelAndAMissingOneEndsTheRunWithTwo) {
  TempDir dir;
  RunResult r = run(dir, "3 tap play\n", 8);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(read_file(dir.outside("report.json")).find("\"scene\": \"MapLevel\""), std::string::npos);

  TempDir menu;
  r = run(menu, "", 3);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::string json = read_file(menu.outside("report.json"));
  EXPECT_NE(json.find("{\"name\": \"Play\", \"label\": \"PLAY\", \"x\": " + std::to_string(kPlay[0])),
            std::string::npos)
      << json;

  TempDir missing;
  r = run(missing, "3 tap Play\n4 tap Options\n", 30);
  EXPECT_EQ(r.exit_code, 2) << r.out;
  EXPECT_NE(r.out.find("line 2: tap Options: no visible button is named or labelled 'Options' in frame 4"),
            std::string::npos)
      << r.out;
  const std::string after = read_file(missing.outside("report.json"));
  EXPECT_NE(after.find("\"frames\": 3,"), std::string::npos)
      << "the run stops before the frame of the failed tap: " << after;
}

}  // namespace
}  // namespace sd::test
