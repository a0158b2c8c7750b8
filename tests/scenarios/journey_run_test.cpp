// The whole journey of a new player, headless on a fresh data folder, with buttons tapped by
// name: the main menu, Play, the level map, level 1 won twice by sweeping the ship under the
// formation, back to the map, a shield bought with the coins won, back to the menu and into
// endless mode. The runs are repeatable (one seed, one script), so the same script stopped at
// earlier frames shows the journey's middle.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/storage/prefs.hpp"
#include "play/gameplay_controller.hpp"
#include "run_helpers.hpp"
#include "services/read_write_file.hpp"

namespace sd::test {
namespace {

// A sweep from side to side along the ship's lane, from `start` until about `end`.
std::string sweep(int start, int end) {
  std::string s = std::to_string(start) + " press 360 1075\n";
  int c = start + 1;
  for (; c + 304 < end; c += 304)
    s += std::to_string(c) + " drag 670 1075 152\n" + std::to_string(c + 152) + " drag 50 1075 152\n";
  return s + std::to_string(c) + " release\n";
}

// The first map is open from frame 7; level 1's first win shows its popup by frame 2250 and
// the replay's by frame 5200 (both checked below through the reports).
constexpr int kFirstMap = 12;
constexpr int kMapAfterWin = 2405;
constexpr int kEnd = 5380;

std::string journey() {
  return "5 tap Play\n"
         "15 tap 1\n" +
         sweep(30, 2350) +
         "2400 tap Map\n"
         "2410 tap 1\n" +
         sweep(2440, 5250) +
         "5300 tap Map\n"
         "5310 tap Shop\n"
         "5320 tap BuyShield\n"
         "5330 tap CloseShop\n"
         "5340 tap Back\n"
         "5350 tap Endless\n";
}

struct Stop {
  TempDir dir;
  RunResult run;
  std::string report;
};

void play_until(Stop& s, int frames) {
  spit(s.dir.file("in.txt"), journey());
  s.run = run_game("--headless --seed 1 --frames " + std::to_string(frames) + " --data-dir " + s.dir.path() +
                   " --input " + s.dir.file("in.txt") + " --report " + s.dir.outside("r.json"));
  s.report = read_file(s.dir.outside("r.json"));
}

bool has(const std::string& json, const std::string& text) { return json.find(text) != std::string::npos; }

std::optional<int> pref(const Stop& s, const std::string& key) {
  const PrefsMap m = parse_prefs(read_file(s.dir.file("prefs.txt"))).values;
  if (auto it = m.find(key); it != m.end()) return it->second;
  return std::nullopt;
}

TEST(JourneyRunTest, MenuMapLevelWinShopAndEndlessWithTapsByName) {
  {
    SCOPED_TRACE("the first visit of the map");
    Stop s;
    play_until(s, kFirstMap);
    ASSERT_EQ(s.run.exit_code, 0) << s.run.out;
    EXPECT_TRUE(has(s.report, "\"scene\": \"MapLevel\"")) << s.report;
    EXPECT_TRUE(has(s.report, "\"map_buttons\": 60")) << s.report;
    EXPECT_TRUE(has(s.report, "\"map_current\": 1")) << s.report;
    EXPECT_TRUE(has(s.report, "\"max_level\": 1")) << s.report;
    EXPECT_EQ(pref(s, "EL"), 0);
    const ListFileRead list = ReadWriteFile::Inspect(s.dir.file("score.sk"));
    ASSERT_EQ(list.status, ListFileRead::Status::List) << list.error;
    ASSERT_EQ(list.records.size(), 60u) << "a record for every button, written when the map first opens";
    for (const LevelInfor& r : list.records) EXPECT_EQ(r, LevelInfor(-1, 0));
  }
  int coins = 0;
  {
    SCOPED_TRACE("the map after winning level 1");
    Stop s;
    play_until(s, kMapAfterWin);
    ASSERT_EQ(s.run.exit_code, 0) << s.run.out;
    EXPECT_TRUE(has(s.report, "\"scene\": \"MapLevel\"")) << s.report;
    EXPECT_TRUE(has(s.report, "\"map_current\": 2")) << "level 2 is unlocked and current: " << s.report;
    const std::optional<int> score = pref(s, "ScoreLevel1");
    ASSERT_TRUE(score) << "level 1 was won";
    coins = *score / 2;
    EXPECT_TRUE(has(s.report, "\"money\": " + std::to_string(coins) + ",")) << s.report;
    EXPECT_TRUE(has(s.report, "{\"name\": \"2\", \"label\": \"2\""))
        << "level 2's button shows its number: " << s.report;
    const ListFileRead list = ReadWriteFile::Inspect(s.dir.file("score.sk"));
    ASSERT_EQ(list.status, ListFileRead::Status::List) << list.error;
    ASSERT_EQ(list.records.size(), 60u);
    EXPECT_EQ(list.records[0].NumStar, GamePlayController::stars_for_score(*score));
    EXPECT_GE(list.records[0].NumStar, 1) << "the map shows the stars of the win";
    EXPECT_EQ(list.records[1].NumStar, -1);
  }
  {
    SCOPED_TRACE("the end: a shield bought, the menu, endless mode");
    Stop s;
    play_until(s, kEnd);
    ASSERT_EQ(s.run.exit_code, 0) << s.run.out;
    EXPECT_TRUE(has(s.report, "\"scene\": \"Lever1\"")) << s.report;
    EXPECT_TRUE(has(s.report, "\"mode\": \"endless\"")) << s.report;
    EXPECT_TRUE(has(s.report, "\"items\": {\"protect\": 1, \"ulti\": 0}")) << s.report;
    // Two wins of level 1 paid their coins (the second's score is the one kept); the shield
    // cost 1000 of them.
    const int second = pref(s, "ScoreLevel1").value_or(0) / 2;
    ASSERT_GE(coins + second, 1000);
    EXPECT_EQ(pref(s, "Money"), coins + second - 1000);
    EXPECT_EQ(pref(s, "Itemprotect"), 1);
    EXPECT_EQ(pref(s, "EL"), 1);
    EXPECT_EQ(pref(s, "MaxLevel"), 2);
  }
}

}  // namespace
}  // namespace sd::test
