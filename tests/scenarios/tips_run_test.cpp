// The first-minute tips in whole runs: the drag hint stays until the ship moves, READY holds the
// first wave, a tip once seen is saved and not shown again, SHOW TIPS AGAIN brings them back,
// the item buttons and the first result get their notes, a recording replays them, and neither
// the autopilot nor the attract demo ever shows one.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "run_helpers.hpp"

namespace sd::test {
namespace {

// The list a key of the report holds, as written ("[]" when empty); "absent" without the key.
std::string report_list(const std::string& json, const std::string& key) {
  const std::string start = "\"" + key + "\": [";
  const std::size_t at = json.find(start);
  if (at == std::string::npos) return "absent";
  const std::size_t from = at + start.size() - 1;
  return json.substr(from, json.find(']', from) - from + 1);
}

// The stored value of a preference, or -1 when prefs.txt has no such line.
int stored(const TempDir& dir, const std::string& key) {
  const std::string prefs = read_file(dir.file("prefs.txt"));
  const std::string start = "\n" + key + " = ";
  const std::size_t at = prefs.find(start);
  if (at == std::string::npos) return -1;
  return std::stoi(prefs.substr(at + start.size()));
}

void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// A drag across the lower screen from frame 60: the first move of the ship.
constexpr const char* kDragAtSixty =
    "60 press 360 1000\n"
    "61 drag 460 1000 10\n"
    "75 release\n";

struct TipRun {
  std::string report;
  int exit_code = -1;
};

TipRun play(TempDir& dir, const std::string& args, const std::string& script = {}) {
  std::string input;
  if (!script.empty()) {
    write(dir.outside("in.txt"), script);
    input = " --input " + dir.outside("in.txt");
  }
  const RunResult r =
      run_game("--headless --data-dir " + dir.path() + " --report " + dir.outside("r.json") + " " + args + input);
  return {read_file(dir.outside("r.json")), r.exit_code};
}

TEST(TipsRun, TheDragHintShowsUntilTheFirstMoveAndThenNot) {
  struct Case {
    int frames;
    bool hint_on_screen;
  };
  for (const Case c : {Case{59, true}, Case{90, false}}) {
    TempDir dir;
    const TipRun run = play(dir, "--tips --level 1 --frames " + std::to_string(c.frames), kDragAtSixty);
    ASSERT_EQ(run.exit_code, 0) << c.frames;
    const std::string on = report_list(run.report, "tips_on_screen");
    EXPECT_EQ(on.find("\"drag\"") != std::string::npos, c.hint_on_screen) << c.frames << " frames: " << on;
    EXPECT_EQ(report_list(run.report, "tips_shown"), "[\"drag\", \"ready\"]") << c.frames;
    // The hint counts as seen once the ship has moved, READY once it showed.
    EXPECT_EQ(stored(dir, "TipDragSeen"), c.hint_on_screen ? -1 : 1) << c.frames;
    EXPECT_EQ(stored(dir, "TipReadySeen"), 1) << c.frames;
  }
}

TEST(TipsRun, AShipThatNeverMovedKeepsTheHintForNextTime) {
  TempDir dir;
  ASSERT_EQ(play(dir, "--tips --level 1 --frames 120").exit_code, 0);
  const TipRun again = play(dir, "--tips --level 1 --frames 30");
  EXPECT_EQ(report_list(again.report, "tips_shown"), "[\"drag\"]") << "READY was seen, the hint was not";
  EXPECT_EQ(report_list(again.report, "tips_on_screen"), "[\"drag\"]");
}

TEST(TipsRun, SeenTipsAreSavedAndTheLevelThenPlaysAsWithoutTips) {
  TempDir dir;
  ASSERT_EQ(play(dir, "--tips --level 1 --frames 200", kDragAtSixty).exit_code, 0);
  const TipRun second = play(dir, "--tips --level 1 --frames 600", kDragAtSixty);
  EXPECT_EQ(report_list(second.report, "tips_shown"), "[]");
  EXPECT_EQ(report_list(second.report, "tips_on_screen"), "[]");

  // Without READY the first wave comes at once, as in a run that never had tips.
  TempDir plain_dir;
  const TipRun plain = play(plain_dir, "--level 1 --frames 600", kDragAtSixty);
  EXPECT_EQ(report_list(plain.report, "tips_on_screen"), "absent") << "no tips, no tips component";
  for (const char* key : {"\"wave\": ", "\"score\": ", "\"health\": ", "\"ship\": "}) {
    const std::size_t a = second.report.find(key), b = plain.report.find(key);
    ASSERT_NE(a, std::string::npos) << key;
    ASSERT_NE(b, std::string::npos) << key;
    EXPECT_EQ(second.report.substr(a, 40), plain.report.substr(b, 40)) << key;
  }
}

TEST(TipsRun, ReadyHoldsTheFirstWaveOnlyWhereItShows) {
  TempDir with_tips, without;
  // 1.6 s of READY: at 1.5 s no enemy has come yet; without tips the first wave is under way.
  const TipRun held = play(with_tips, "--tips --level 1 --frames 90");
  const TipRun plain = play(without, "--level 1 --frames 90");
  EXPECT_NE(held.report.find("\"wave\": 0,"), std::string::npos) << held.report.substr(0, 80);
  EXPECT_EQ(plain.report.find("\"wave\": 0,"), std::string::npos);
  EXPECT_EQ(report_list(plain.report, "tips_shown"), "[]");
}

TEST(TipsRun, TheSettingsResetBringsThemBack) {
  TempDir dir;
  ASSERT_EQ(play(dir, "--tips --level 1 --frames 200", kDragAtSixty).exit_code, 0);
  ASSERT_EQ(stored(dir, "TipDragSeen"), 1);
  const TipRun menu = play(dir, "--tips --frames 40", "10 tap Settings\n20 tap TipsReset\n30 tap Close\n");
  ASSERT_EQ(menu.exit_code, 0) << menu.report.substr(0, 200);
  EXPECT_EQ(stored(dir, "TipDragSeen"), 0);
  EXPECT_EQ(stored(dir, "TipReadySeen"), 0);
  const TipRun after = play(dir, "--tips --level 1 --frames 30");
  EXPECT_EQ(report_list(after.report, "tips_shown"), "[\"drag\", \"ready\"]");
}

TEST(TipsRun, TheItemButtonsGetTheirNotesOneAfterTheOther) {
  TempDir dir;
  write(dir.file("prefs.txt"), "TipDragSeen = 1\nTipReadySeen = 1\nItemprotect = 2\nItemulti = 1\n");
  struct Case {
    int frames;
    const char* on_screen;
  };
  // The shield's note for 4.5 s, then the ultimate's.
  for (const Case c : {Case{60, "[\"shield\"]"}, Case{330, "[\"ultimate\"]"}, Case{700, "[]"}}) {
    TempDir run_dir;
    write(run_dir.file("prefs.txt"), read_file(dir.file("prefs.txt")));
    const TipRun run = play(run_dir, "--tips --level 1 --frames " + std::to_string(c.frames));
    EXPECT_EQ(report_list(run.report, "tips_on_screen"), c.on_screen) << c.frames;
  }
  // Without a shield or an ultimate to use there is nothing to explain.
  TempDir none;
  write(none.file("prefs.txt"), "TipDragSeen = 1\nTipReadySeen = 1\n");
  const TipRun empty = play(none, "--tips --level 1 --frames 60");
  EXPECT_EQ(report_list(empty.report, "tips_shown"), "[]");
  EXPECT_EQ(stored(none, "TipShieldSeen"), -1);
}

TEST(TipsRun, TheFirstResultPopupTellsWhatTheStarsNeed) {
  TempDir dir;
  // A ship left still is lost before 20 s.
  const TipRun lost = play(dir, "--tips --level 1 --frames 1300");
  ASSERT_EQ(lost.exit_code, 0);
  ASSERT_NE(lost.report.find("\"popup\": \"PopupLost\""), std::string::npos) << lost.report.substr(0, 300);
  EXPECT_EQ(report_list(lost.report, "tips_on_screen"), "[\"stars\"]");
  EXPECT_EQ(stored(dir, "TipStarsSeen"), 1);
  const TipRun again = play(dir, "--tips --level 1 --frames 1300");
  EXPECT_EQ(report_list(again.report, "tips_on_screen"), "[]") << "once only";
}

TEST(TipsRun, TheAutopilotAndTheDemoNeverShowThem) {
  struct Case {
    const char* args;
    const char* what;
  };
  for (const Case c : {Case{"--tips --level 1 --autopilot --frames 300", "autopilot"},
                       Case{"--tips --frames 1500", "the menu's attract demo"},
                       Case{"--level 1 --frames 120", "a headless run without --tips"}}) {
    TempDir dir;
    const TipRun run = play(dir, c.args);
    ASSERT_EQ(run.exit_code, 0) << c.what;
    EXPECT_EQ(report_list(run.report, "tips_shown"), "[]") << c.what;
    EXPECT_EQ(report_list(run.report, "tips_on_screen"), "absent") << c.what;
    for (const char* key : {"TipDragSeen", "TipReadySeen", "TipStarsSeen"}) EXPECT_EQ(stored(dir, key), -1) << c.what;
  }
  // The demo really played a level behind the menu.
  TempDir demo;
  const TipRun run = play(demo, "--tips --frames 1500");
  EXPECT_NE(run.report.find("\"demos\": 1"), std::string::npos) << run.report.substr(run.report.find("attract"), 80);
}

TEST(TipsRun, ARecordingWithTipsReplaysWithThem) {
  TempDir rec_dir, replay_dir;
  write(rec_dir.outside("drag.txt"), kDragAtSixty);
  const RunResult rec = run_game("--headless --tips --level 1 --frames 240 --data-dir " + rec_dir.path() + " --input " +
                                 rec_dir.outside("drag.txt") + " --record " + rec_dir.outside("rec.txt") +
                                 " --report " + rec_dir.outside("a.json"));
  ASSERT_EQ(rec.exit_code, 0) << rec.out;
  EXPECT_NE(read_file(rec_dir.outside("rec.txt")).find("# tips on"), std::string::npos);
  const RunResult replay = run_game("--headless --data-dir " + replay_dir.path() + " --input " +
                                    rec_dir.outside("rec.txt") + " --report " + replay_dir.outside("b.json"));
  ASSERT_EQ(replay.exit_code, 0) << replay.out;
  const std::string a = read_file(rec_dir.outside("a.json")), b = read_file(replay_dir.outside("b.json"));
  EXPECT_EQ(report_list(b, "tips_shown"), "[\"drag\", \"ready\"]");
  const std::size_t wa = a.find("\"wave\": "), wb = b.find("\"wave\": ");
  ASSERT_NE(wa, std::string::npos);
  ASSERT_NE(wb, std::string::npos);
  EXPECT_EQ(a.substr(wa, 200), b.substr(wb, 200));
}

}  // namespace
}  // namespace sd::test
