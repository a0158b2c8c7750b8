// The autopilot, replays, the attract mode and the balance report, through the real binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/prefs.hpp"
#include "run_helpers.hpp"
#include "services/read_write_file.hpp"

namespace sd::test {
namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::optional<int> pref(const TempDir& dir, const std::string& key) {
  const PrefsMap m = parse_prefs(read_file(dir.file("prefs.txt"))).values;
  if (auto it = m.find(key); it != m.end()) return it->second;
  return std::nullopt;
}

// From a fresh save the pilot leaves the menu, picks level 1 on the map, wins it and presses
// Next Level.
TEST(PilotRunTest, TheAutopilotWinsLevelOneFromAFreshSave) {
  TempDir dir;
  const RunResult r = run_game("--headless --autopilot --seed 1 --frames 2400 --data-dir " + dir.path() + " --report " +
                               dir.outside("r.json"));
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::string report = read_file(dir.outside("r.json"));
  EXPECT_TRUE(has(report, "\"scene\": \"Lever1\", ")) << report;
  EXPECT_TRUE(has(report, "\"level\": 2,")) << "Next Level was pressed: " << report;
  EXPECT_EQ(pref(dir, "MaxLevel"), 2);
  const std::optional<int> score = pref(dir, "ScoreLevel1");
  ASSERT_TRUE(score);
  const ListFileRead list = ReadWriteFile::Inspect(dir.file("score.sk"));
  ASSERT_EQ(list.status, ListFileRead::Status::List) << list.error;
  EXPECT_GE(list.records.at(0).NumStar, 1) << "a winning score: " << *score;
}

// The expert is the pilot unless told, and the others play the same start differently.
TEST(PilotRunTest, TheSkillModelsPlayTheSameLevelTheirOwnWay) {
  TempDir dir;
  std::vector<std::string> reports;
  for (const char* pilot : {"", "--pilot expert ", "--pilot steady ", "--pilot casual "}) {
    const std::string data = dir.file("d" + std::to_string(reports.size()));
    const RunResult r = run_game(std::string("--headless --autopilot --level 3 --seed 5 --frames 1500 ") + pilot +
                                 "--data-dir " + data + " --report " + dir.outside("r.json"));
    ASSERT_EQ(r.exit_code, 0) << pilot << r.out;
    reports.push_back(read_file(dir.outside("r.json")));
  }
  EXPECT_EQ(reports[0], reports[1]);
  EXPECT_NE(reports[1], reports[2]);
  EXPECT_NE(reports[1], reports[3]);
  EXPECT_NE(reports[2], reports[3]);
}

// F2 hands the ship to the pilot at any moment, here in the middle of the player's drag, and
// hands it back: switched off again, the pilot no longer presses Next Level after the win.
TEST(PilotRunTest, F2HandsTheShipToThePilotAndBack) {
  TempDir dir;
  spit(dir.file("on.txt"), "10 press 360 1000\n20 drag 300 1000 10\n25 key f2\n");
  spit(dir.file("on_off.txt"), "10 press 360 1000\n20 drag 300 1000 10\n25 key f2\n1200 key f2\n");
  const std::pair<const char*, const char*> cases[] = {{"on.txt", "\"level\": 2,"}, {"on_off.txt", "\"level\": 1,"}};
  for (const auto& [script, level] : cases) {
    SCOPED_TRACE(script);
    const RunResult r = run_game("--headless --level 1 --seed 1 --frames 2400 --input " + dir.file(script) +
                                 " --data-dir " + dir.file(script) + ".d --report " + dir.outside("r.json"));
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_TRUE(has(read_file(dir.outside("r.json")), level)) << read_file(dir.outside("r.json"));
  }
}

// A recorded run plays back to the same report, byte for byte: the autopilot's run, a scripted
// player's, and one whose menu sat untouched until the attract mode's demo played and a touch
// ended it (the demo's pilot is not the player: it is not recorded, and plays again by itself),
// and one steered by held keys, a controller's stick and buttons, with the window losing focus.
TEST(PilotRunTest, ARecordedRunReplaysToTheSameReport) {
  struct Case {
    const char* what;
    std::string args;
    std::string script;
    std::size_t most_events;              // 0: any number
    std::vector<std::string> lines = {};  // the recording holds each of these
  };
  std::string sweep = "5 tap Play\n15 tap 1\n30 press 360 1075\n";
  for (int f = 31; f < 1400; f += 200)
    sweep += std::to_string(f) + " drag 670 1075 100\n" + std::to_string(f + 100) + " drag 50 1075 100\n";
  sweep += "1450 release\n";
  const Case cases[] = {
      {"the autopilot", "--autopilot --seed 3 --frames 2000", "", 0},
      {"a scripted player", "--seed 4 --frames 1500", sweep, 0},
      // Only the touch and the tap are the player's: a press, a release each.
      {"the attract mode's demo", "--seed 5 --frames 1600", "1500 press 100 100\n1501 release\n1540 tap Play\n", 4},
      {"keys and a controller",
       "--level 1 --seed 6 --frames 700",
       "20 key right down\n80 key up down\n110 key right up\n140 key up up\n150 axis leftx -0.75\n"
       "151 axis lefty 0.5\n230 axis leftx 0\n230 axis lefty 0\n240 pad dpright down\n300 pad dpright up\n"
       "310 key shift\n400 key d down\n600 focus lost\n640 focus gained\n660 key p\n",
       0,
       {"20 key right down", "110 key right up", "150 axis leftx -0.75", "240 pad dpright down", "300 pad dpright up",
        "310 key shift\n", "400 key d down", "600 focus lost", "640 focus gained"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::filesystem::create_directory(dir.file("first"));
    std::filesystem::create_directory(dir.file("again"));
    std::string input;
    if (!c.script.empty()) {
      spit(dir.file("in.txt"), c.script);
      input = " --input " + dir.file("in.txt");
    }
    const RunResult a = run_game("--headless " + c.args + input + " --data-dir " + dir.file("first") + " --record " +
                                 dir.outside("rec.txt") + " --report " + dir.file("a.json"));
    ASSERT_EQ(a.exit_code, 0) << a.out;
    const std::string recording = read_file(dir.outside("rec.txt"));
    EXPECT_EQ(recording.rfind("# stardrift replay", 0), 0u) << recording.substr(0, 200);
    EXPECT_TRUE(has(recording, "\n# version " + std::string(STARDRIFT_VERSION) + "\n"));
    // Played with nothing but the file: its header gives the seed and the frames.
    const RunResult b = run_game("--headless --input " + dir.outside("rec.txt") + " --data-dir " + dir.file("again") +
                                 " --report " + dir.file("b.json"));
    ASSERT_EQ(b.exit_code, 0) << b.out;
    const std::string first = read_file(dir.file("a.json")), again = read_file(dir.file("b.json"));
    EXPECT_EQ(first, again);
    EXPECT_FALSE(has(first, "\"input_events\": 0,")) << first;
    if (c.most_events > 0) {
      std::size_t events = 0;
      for (std::size_t at = 0; (at = recording.find('\n', at)) != std::string::npos; ++at)
        if (at + 1 < recording.size() && recording[at + 1] != '#') ++events;
      EXPECT_LE(events, c.most_events) << recording;
    }
    for (const std::string& l : c.lines) EXPECT_TRUE(has(recording, "\n" + l)) << l << "\n" << recording;
    EXPECT_EQ(read_file(dir.file("first/prefs.txt")), read_file(dir.file("again/prefs.txt")));
  }
}

TEST(PilotRunTest, AReplayThatDoesNotFitIsAClearError) {
  TempDir dir;
  ASSERT_EQ(run_game("--headless --level 2 --seed 8 --frames 30 --autopilot --data-dir " + dir.file("recorded") +
                     " --record " + dir.file("rec.txt"))
                .exit_code,
            0);
  const std::string rec = read_file(dir.file("rec.txt"));
  const std::string version = "# version " + std::string(STARDRIFT_VERSION) + "\n";
  ASSERT_TRUE(has(rec, version)) << rec;
  std::string old = rec;
  old.replace(old.find(version), version.size(), "# version 0.0.1\n");
  spit(dir.file("old.txt"), old);
  spit(dir.file("bad.txt"), rec + "40 swipe 3 4\n");
  struct Case {
    const char* file;
    const char* more;
    std::string says;
  };
  const Case cases[] = {
      {"old.txt", "", "recorded by stardrift 0.0.1 and this is " + std::string(STARDRIFT_VERSION)},
      {"bad.txt", "", ": unknown event 'swipe'"},
      {"rec.txt", " --seed 9", "recorded with --seed 8, not 9"},
      {"rec.txt", " --level 3", "recorded with --level 2, not with --level 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + std::string(c.more));
    const RunResult r = run_game("--headless --input " + dir.file(c.file) + c.more + " --data-dir " + dir.path() +
                                 " --report " + dir.outside("r.json"));
    EXPECT_EQ(r.exit_code, 2) << r.out;
    EXPECT_TRUE(has(r.out, "stardrift: error: ")) << r.out;
    EXPECT_TRUE(has(r.out, c.says)) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir.outside("r.json"))) << "the game did not run";
  }
}

// Points the game's scratch folders (the temporary folder) somewhere the test can look.
class ScratchRoot {
public:
  explicit ScratchRoot(const std::string& dir) {
    if (const char* t = std::getenv("TMPDIR")) old_ = t;
    ::setenv("TMPDIR", dir.c_str(), 1);
  }
  ~ScratchRoot() {
    if (old_)
      ::setenv("TMPDIR", old_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  ScratchRoot(const ScratchRoot&) = delete;
  ScratchRoot& operator=(const ScratchRoot&) = delete;

private:
  std::optional<std::string> old_;
};

// The files of a data folder and their bytes.
// The saved files of a data folder, by name (the empty lock file that a playing run keeps
// there is not progress).
std::vector<std::pair<std::string, std::string>> contents(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename() != ".lock") out.emplace_back(e.path().filename().string(), read_file(e.path()));
  std::sort(out.begin(), out.end());
  return out;
}

// Untouched for 20 s the menu plays a demo behind its buttons; the first touch brings the menu
// back. The demo saves nothing: not while it plays, not when it wins (its ship wins level 1),
// not when the run ends in the middle of it, and it leaves no scratch folder behind.
TEST(PilotRunTest, TheAttractModeStartsAfterTwentySecondsEndsOnATouchAndSavesNothing) {
  TempDir dir;
  const std::string data = dir.file("data"), tmp = dir.file("tmp");
  std::filesystem::create_directory(data);
  std::filesystem::create_directory(tmp);
  // A save with progress: the map's list file and some preferences.
  spit(dir.file("map.txt"), "5 tap Play\n");
  ASSERT_EQ(run_game("--headless --frames 20 --input " + dir.file("map.txt") + " --data-dir " + data).exit_code, 0);
  spit(data + "/prefs.txt", "HighScore = 1234\nMaxLevel = 1\nMoney = 500\n");
  const auto before = contents(data);
  ASSERT_EQ(before.size(), 2u);
  spit(dir.file("touch.txt"), "1400 press 200 300\n1401 release\n");
  const ScratchRoot scratch(tmp);

  struct Stop {
    const char* what;
    int frames;
    bool touch;
    const char* scene;
    const char* attract;
  };
  const Stop stops[] = {
      {"not yet", 1195, false, "Main Menu", "{\"active\": false, \"demos\": 0, \"wins\": 0}"},
      {"the demo", 1300, false, "Lever1", "{\"active\": true, \"demos\": 1, \"wins\": 0}"},
      {"a touch ends it", 1403, true, "Main Menu", "{\"active\": false, \"demos\": 1, \"wins\": 0}"},
      {"the run ends during a demo", 1380, false, "Lever1", "{\"active\": true, \"demos\": 1"},
      // The demo's pilot wins level 1 in about half a minute; the menu is back 2.5 s later and
      // waits 20 s before the next demo.
      {"a won demo ends by itself", 3400, false, "Main Menu", "{\"active\": false, \"demos\": 1, \"wins\": 1}"},
  };
  const std::string data_and_report = " --data-dir " + data + " --report " + dir.outside("r.json");
  for (const Stop& s : stops) {
    SCOPED_TRACE(s.what);
    std::string args = "--headless --seed 2 --frames " + std::to_string(s.frames);
    if (s.touch) args += " --input " + dir.file("touch.txt");
    args += data_and_report;
    const RunResult r = run_game(args);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::string report = read_file(dir.outside("r.json"));
    EXPECT_TRUE(has(report, std::string("\"scene\": \"") + s.scene + "\"")) << report;
    EXPECT_TRUE(has(report, std::string("\"attract\": ") + s.attract)) << report;
    if (std::string(s.scene) == "Lever1") {
      EXPECT_TRUE(has(report, "\"buttons\": []")) << "the sheet over the demo takes every press: " << report;
    }
    EXPECT_EQ(contents(data), before) << "the save is untouched";
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "no scratch folder is left";
  }
}

// The balance report over levels 1 to 3, two campaigns: every level of every run has its
// figures, the chart is a PNG, the table is printed; the scratch folders are gone.
TEST(PilotRunTest, TheBalanceReportHasEveryFigureAndWritesItsChart) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("tmp"));
  const ScratchRoot scratch(dir.file("tmp"));
  const RunResult r = run_game("--balance --levels 1-3 --runs 2 --seed 11 --report " + dir.file("balance.json"));
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::string json = read_file(dir.file("balance.json"));
  EXPECT_TRUE(has(json, "\"runs\": [{\"seed\": 11, \"levels\": [{\"level\": 1, \"attempts\": ")) << json;
  EXPECT_TRUE(has(json, "{\"seed\": 12, \"levels\": [{\"level\": 1,")) << json;
  std::size_t entries = 0;
  for (std::size_t at = json.find("{\"level\": "); at != std::string::npos; at = json.find("{\"level\": ", at + 1)) {
    ++entries;
    const std::string entry = json.substr(at, json.find('}', at) - at);
    for (const char* key : {"\"attempts\": ", "\"won\": ", "\"time_s\": ", "\"score\": ", "\"stars\": ",
                            "\"health_left\": ", "\"shields\": ", "\"ultimates\": ", "\"bullets_peak\": "})
      EXPECT_TRUE(has(entry, key)) << key << " in " << entry;
    EXPECT_TRUE(has(entry, "\"won\": true")) << "the pilot wins the first levels: " << entry;
  }
  EXPECT_EQ(entries, 6u) << json;
  const std::string png = read_file(dir.file("balance.png"));
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  auto be32 = [&](std::size_t at) {
    return (std::uint32_t(std::uint8_t(png[at])) << 24) | (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint32_t(std::uint8_t(png[at + 3]));
  };
  EXPECT_EQ(be32(16), 1280u);
  EXPECT_EQ(be32(20), 1320u);
  EXPECT_TRUE(has(json, "\"pilot\": \"expert\"")) << "the report names the model that played: " << json;
  EXPECT_TRUE(has(r.out, "level   won attempts")) << r.out;
  EXPECT_TRUE(has(r.out, "    3  2/2")) << r.out;
  EXPECT_TRUE(has(r.out, "chart: " + dir.file("balance.png"))) << r.out;
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("tmp"))) << "the campaigns' scratch folders are gone";

  const RunResult wrong =
      run_game("--balance --levels 1-3 --data-dir " + dir.path() + " --report " + dir.file("x.json"));
  EXPECT_TRUE(has(r.out, "expert              1-3     6/6     6/6     6/6     6/6"))
      << "the summary by ten levels: " << r.out;
  EXPECT_EQ(wrong.exit_code, 2);
  EXPECT_TRUE(has(wrong.out, "--balance does not go with --data-dir")) << wrong.out;
}

// A level given up stays lost and the campaign goes on with the next one; several models play
// into one report, each under its own name and on its own difficulty.
TEST(PilotRunTest, TheBalanceGoesOnPastALevelGivenUpAndReportsEveryModel) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("tmp"));
  const ScratchRoot scratch(dir.file("tmp"));
  const std::string assets = dir.file("assets");
  std::filesystem::copy(STARDRIFT_SOURCE_ASSETS, assets, std::filesystem::copy_options::recursive);
  // Level 2 names an enemy template there is none of: its waves stop there and it cannot be won.
  spit(assets + "/levels/level2.txt", "0,0,0-22");
  const RunResult r = run_game("--balance --levels 1-3 --attempts 1 --pilot casual/relaxed,expert --seed 3 --assets " +
                               assets + " --report " + dir.file("b.json"));
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::string json = read_file(dir.file("b.json"));
  EXPECT_TRUE(has(json, "\"attempts\": 1,")) << json;
  for (const char* model : {"casual", "expert"}) {
    const std::size_t at = json.find(std::string("{\"pilot\": \"") + model + "\"");
    ASSERT_NE(at, std::string::npos) << model << ": " << json;
    const std::string entry = json.substr(at, json.find("]}]}", at) - at);
    EXPECT_TRUE(has(entry, "{\"level\": 2, \"attempts\": 1, \"won\": false")) << model << ": " << entry;
    EXPECT_TRUE(has(entry, "{\"level\": 3, \"attempts\": ")) << model << " plays on after level 2: " << entry;
  }
  EXPECT_TRUE(has(r.out, "the casual pilot on relaxed, 1 attempt a level")) << r.out;
  EXPECT_TRUE(has(json, "{\"pilot\": \"casual\", \"difficulty\": \"relaxed\"")) << json;
  EXPECT_TRUE(has(json, "{\"pilot\": \"expert\", \"difficulty\": \"normal\"")) << json;
  EXPECT_TRUE(has(r.out, "the expert pilot on normal, 1 attempt a level")) << r.out;
}

}  // namespace
}  // namespace sd::test
