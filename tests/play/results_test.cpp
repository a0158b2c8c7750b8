// The win and the loss of a level: stars, records on disk, coins, the popups and their buttons.
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "common/results_fixture.hpp"
#include "common/temp_dir.hpp"
#include "platform/app/application.hpp"
#include "platform/storage/files.hpp"
#include "play/campaign_end.hpp"
#include "play/popups.hpp"

namespace sd::test {
namespace {

class ResultTest : public ResultsFixture {
protected:
  // The level's last enemy dies with score s; then `wait` seconds pass.
  void win(int s, float wait = 1.6f) {
    player().ScorePlayer = s;
    gc().ShowWin();
    seconds(wait);
  }
  int stars_shown() {
    int n = 0;
    for (const Ref<Entity>* star : {&gc().star1, &gc().star2, &gc().star3})
      if ((*star)->active()) ++n;
    return n;
  }
  void lose_ship() {
    Entity& boss = w.create("Boss");
    boss.tag = "Boss_1";
    boss.transform().set_position(ship_at());
    auto& c = boss.add<CircleCollider>();
    c.radius = 0.5f;
    c.is_trigger = true;
    frame(3);
    ASSERT_TRUE(gc().isShowGameOver);
  }
  static LevelList records(int n, int stars = -1) {
    return LevelList(static_cast<std::size_t>(n), LevelInfor(stars, 0));
  }
};

struct StarRow {
  int score;
  int stars;
};
class StarRule : public ResultTest, public ::testing::WithParamInterface<StarRow> {};

TEST_P(StarRule, AWinRatesTheScoreAndRecordsEverything) {
  const StarRow& row = GetParam();
  script(3, "0,0,0");
  pref("levelgame", 3);
  pref("MaxLevel", 3);
  pref("Money", 40);
  build();
  EXPECT_EQ(GamePlayController::stars_for_score(row.score), row.stars);
  win(row.score);
  EXPECT_TRUE(gc().isShowWin);
  EXPECT_EQ(disk_pref("MaxLevel"), 4);
  EXPECT_EQ(disk_pref("ScoreLevel3"), row.score);
  EXPECT_EQ(disk_pref("HighScore"), row.score);
  EXPECT_EQ(disk_pref("Money"), 40 + row.score / 2);
  EXPECT_EQ(stars_shown(), row.stars);
  EXPECT_EQ(gc().ScorePlayer->text, std::to_string(row.score));
  EXPECT_EQ(gc().HightScore->text, std::to_string(row.score));
  EXPECT_EQ(gc().Coin->text, std::to_string(row.score / 2));
  const auto list = list_on_disk();
  if (row.stars == 0) {
    EXPECT_FALSE(list) << "no stars and no list: nothing to write";
  } else {
    ASSERT_TRUE(list) << "a level without a record gets one";
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0], LevelInfor(-1, 0));
    EXPECT_EQ((*list)[1], LevelInfor(-1, 0));
    EXPECT_EQ((*list)[2], LevelInfor(row.stars, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Thresholds, StarRule,
                         ::testing::Values(StarRow{499, 0}, StarRow{500, 1}, StarRow{699, 1}, StarRow{700, 2},
                                           StarRow{1800, 2}, StarRow{1801, 3}));

TEST_F(ResultTest, CoinsAreHalfTheScoreRoundedDown) {
  script(1, "0,0,0");
  pref("Money", 7);
  build();
  win(1001);
  EXPECT_EQ(gc().coin, 500);
  EXPECT_EQ(disk_pref("Money"), 507);
  build();
  win(0);
  EXPECT_EQ(gc().coin, 0);
  EXPECT_EQ(disk_pref("Money"), 507);
}

TEST_F(ResultTest, LaterWinsSetTheStarsAgainButAWinBelowFiveHundredKeepsThem) {
  script(5, "0,0,0");
  pref("levelgame", 5);
  LevelList start = records(60);
  start[4].NumStar = 3;
  ReadWriteFile::SaveList(start, "score");
  build();
  win(600);
  LevelList expect = start;
  expect[4].NumStar = 1;
  EXPECT_EQ(list_on_disk(), expect) << "fewer stars lower the record";
  EXPECT_EQ(disk_pref("HighScore"), 600);
  build();
  win(300);
  EXPECT_EQ(list_on_disk(), expect) << "below 500 the record is kept";
  EXPECT_EQ(disk_pref("ScoreLevel5"), 300) << "always the latest winning score";
  EXPECT_EQ(disk_pref("HighScore"), 600);
  EXPECT_EQ(gc().HightScore->text, "600");
}

TEST_F(ResultTest, AShorterListGrowsToTheWonLevel) {
  script(45, "0,0,0");
  pref("levelgame", 45);
  ReadWriteFile::SaveList(records(40, 2), "score");
  build();
  win(2000);
  LevelList expect = records(40, 2);
  expect.resize(45);
  expect[44].NumStar = 3;
  EXPECT_EQ(list_on_disk(), expect);
}

// Every write of prefs.txt and score.sk, read from the temporary file just before it is renamed
// into place: the file's name and, for prefs.txt, its values.
struct Written {
  std::string file;
  PrefsMap values;
};
std::vector<Written>& writes_seen() {
  static std::vector<Written> seen;
  return seen;
}
void note_write(const std::string& temp) {
  const std::string name = std::filesystem::path(temp).filename().string();
  if (name == std::string(Prefs::kFileName) + ".tmp")
    writes_seen().push_back({Prefs::kFileName, parse_prefs(test::slurp(temp)).values});
  else if (name == "score.sk.tmp")
    writes_seen().push_back({"score.sk", {}});
}

// The last kill decides the win, and its records reach the disk in that frame: the unlock, the
// score, the high score, the coins and the last win's marker in one write of prefs.txt, then the
// stars in score.sk, in that order (a kill between them is mended at the next start).
TEST_F(ResultTest, TheWinsRecordsReachTheDiskAtTheLastKillPrefsFirst) {
  script(3, "0,0,0");
  pref("levelgame", 3);
  pref("Money", 40);
  build();
  writes_seen().clear();
  files::before_rename_hook = note_write;
  player().ScorePlayer = 1000;
  gc().ShowWin();
  frame();
  ASSERT_EQ(writes_seen().size(), 2u);
  EXPECT_EQ(writes_seen()[0].file, Prefs::kFileName);
  EXPECT_EQ(writes_seen()[0].values, (PrefsMap{{"HighScore", 1000},
                                               {"LastWinLevel", 3},
                                               {"LastWinStars", 2},
                                               {"MaxLevel", 4},
                                               {"Money", 540},
                                               {"ScoreLevel3", 1000},
                                               {"levelgame", 3}}));
  EXPECT_EQ(writes_seen()[1].file, "score.sk");
  seconds(4.f);
  files::before_rename_hook = nullptr;
  EXPECT_EQ(writes_seen().size(), 2u) << "nothing more to write when the popup opens";
  EXPECT_TRUE(gc().popUpWIn->active());
  EXPECT_EQ(gc().Coin->text, "500");
}

// A run that ends at any moment between the last kill and the popup (a quit, a kill, a reload)
// keeps the whole win.
class WinWindow : public ResultTest, public ::testing::WithParamInterface<int> {};

TEST_P(WinWindow, TheWinIsOnDiskAtEveryMomentBeforeThePopup) {
  script(2, "0,0,0");
  pref("levelgame", 2);
  pref("Money", 10);
  build();
  player().ScorePlayer = 900;
  gc().ShowWin();
  frame(GetParam());
  EXPECT_FALSE(gc().popUpWIn->active());
  EXPECT_EQ(disk_pref("MaxLevel"), 3);
  EXPECT_EQ(disk_pref("ScoreLevel2"), 900);
  EXPECT_EQ(disk_pref("HighScore"), 900);
  EXPECT_EQ(disk_pref("Money"), 460);
  const auto list = list_on_disk();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[1].NumStar, 2);
}

INSTANTIATE_TEST_SUITE_P(FramesAfterTheLastKill, WinWindow, ::testing::Values(1, 30, 80, 89, 150, 209));

// Stars picked up after the last kill count: the win is recorded again with the higher score,
// and only the difference is added to the coins.
TEST_F(ResultTest, StarsPickedUpAfterTheLastKillRaiseTheRecordedWin) {
  script(4, "0,0,0");
  pref("levelgame", 4);
  pref("Money", 100);
  build();
  player().ScorePlayer = 650;
  gc().ShowWin();
  frame();
  EXPECT_EQ(disk_pref("Money"), 425);
  EXPECT_EQ(list_on_disk()->at(3).NumStar, 1);
  player().ScorePlayer = 750;  // two score stars
  seconds(1.6f);
  EXPECT_EQ(disk_pref("ScoreLevel4"), 750);
  EXPECT_EQ(disk_pref("HighScore"), 750);
  EXPECT_EQ(disk_pref("Money"), 475);
  EXPECT_EQ(disk_pref("LastWinStars"), 2);
  EXPECT_EQ(list_on_disk()->at(3).NumStar, 2);
  EXPECT_EQ(gc().Coin->text, "375");
  EXPECT_EQ(stars_shown(), 2);
}

// prefs.txt is outside input: sums with what it holds stop at the integer limit.
TEST_F(ResultTest, CoinsAndTheUnlockStopAtTheLargestStoredValue) {
  script(1, "0,0,0");
  pref("Money", 2147483000);
  build();
  win(4000);
  EXPECT_EQ(disk_pref("Money"), INT32_MAX);
  gc().levelgame = INT32_MAX;
  gc().ShowWin();
  frame();
  EXPECT_EQ(disk_pref("MaxLevel"), INT32_MAX);
}

// The level was won at its last kill: a ship lost in the 1.5 s after it keeps the win's records,
// and the loss popup shows instead of the win popup.
TEST_F(ResultTest, TheShipLostSoonAfterTheLastKillKeepsTheWinButShowsTheLossPopup) {
  script(8, "0,0,0");
  pref("levelgame", 8);
  build();
  player().ScorePlayer = 1200;
  gc().ShowWin();
  frame();
  EXPECT_EQ(disk_pref("MaxLevel"), 9) << "raised at once, on disk at the end of the frame";
  seconds(1.f);
  lose_ship();
  seconds(4.f);
  EXPECT_FALSE(gc().isShowWin);
  EXPECT_EQ(disk_pref("ScoreLevel8"), 1200);
  EXPECT_EQ(disk_pref("HighScore"), 1200);
  EXPECT_EQ(disk_pref("Money"), 600);
  ASSERT_TRUE(list_on_disk());
  EXPECT_EQ(list_on_disk()->at(7).NumStar, 2);
  EXPECT_FALSE(gc().popUpWIn->active());
  EXPECT_TRUE(gc().popupLost->active());
}

TEST_F(ResultTest, TheWinPopupOpensThreeAndAHalfSecondsAfterTheLastKillAndGrows) {
  script(1, "0,0,0");
  build();
  ScriptedAdvertising& ads = ScriptedAdvertising::install(w);
  ads.show_banner();
  win(800, 3.4f);
  EXPECT_TRUE(gc().isShowWin);
  EXPECT_FALSE(gc().popUpWIn->active());
  EXPECT_TRUE(gc().youwon->active());
  seconds(0.2f);
  EXPECT_TRUE(gc().popUpWIn->active());
  EXPECT_FALSE(gc().youwon->active());
  EXPECT_FALSE(ads.banner_shown());
  EXPECT_EQ(ads.interstitials_shown(), 0) << "adverts before the popup are for Android only";
  const float early = gc().popUpWIn->transform().local_scale().x;
  EXPECT_LT(early, 1.f);
  EXPECT_GT(early, 0.4f);
  seconds(1.1f);
  EXPECT_EQ(gc().popUpWIn->transform().local_scale(), Vec3(1.f));
}

// The Android build's flow, played here for the life of the object.
class AsAndroid {
public:
  AsAndroid() { Application::set_android(true); }
  ~AsAndroid() { Application::set_android(was_); }
  AsAndroid(const AsAndroid&) = delete;
  AsAndroid& operator=(const AsAndroid&) = delete;

private:
  bool was_ = Application::is_android();
};

TEST_F(ResultTest, OnAndroidTheWinPopupOpensOneFrameAfterTheInterstitialCloses) {
  const AsAndroid android;
  script(1, "0,0,0");
  build();
  win(800, 3.6f);
  EXPECT_TRUE(gc().popUpWIn->active()) << "without an advertising service nothing is waited for";

  build();
  ScriptedAdvertising& ads = ScriptedAdvertising::install(w);
  ads.show_banner();
  win(800, 3.6f);
  EXPECT_EQ(ads.interstitials_shown(), 1);
  EXPECT_FALSE(ads.banner_shown());
  seconds(2.f);
  EXPECT_FALSE(gc().popUpWIn->active()) << "waits for the advert";
  EXPECT_TRUE(gc().youwon->active());
  ads.close_interstitial();
  frame();
  EXPECT_TRUE(gc().popUpWIn->active());
  EXPECT_FALSE(gc().youwon->active());
}

TEST_F(ResultTest, OnAndroidABulletLossShowsTheInterstitialFirst) {
  const AsAndroid android;
  script(1, "0,0,0");
  build();
  ScriptedAdvertising& ads = ScriptedAdvertising::install(w);
  gc().cur_Health = 30.f;
  bullet_at(ship_at());
  frame(3);
  ASSERT_TRUE(gc().isShowGameOver);
  EXPECT_EQ(ads.interstitials_shown(), 1);
  seconds(1.f);
  EXPECT_FALSE(gc().popupLost->active()) << "waits for the advert";
  ads.close_interstitial();
  frame();
  seconds(0.2f);  // then the usual 0.15 s
  EXPECT_TRUE(gc().popupLost->active());
}

TEST_F(ResultTest, NextLevelFromTwelveStoresThirteenAndLoadsItsScript) {
  script(12, "0,0,0");
  script(13, "1,1,1,1");
  pref("levelgame", 12);
  build();
  win(900, 4.f);
  ASSERT_TRUE(gc().popUpWIn->active());
  w.time().time_scale = 0.f;
  button("NextLevel").on_click.emit();
  EXPECT_EQ(w.time().time_scale, 1.f);
  EXPECT_EQ(gc().Trans->child_count(), 0u) << "every clone went back to the pool first";
  frame();
  EXPECT_EQ(disk_pref("levelgame"), 13);
  EXPECT_EQ(w.scene_name(), "Lever1");
  EXPECT_EQ(gc().levelgame, 13);
  EXPECT_EQ(gc().listInt, (std::vector<std::vector<int>>{{1, 1, 1, 1}}));
  EXPECT_FALSE(gc().isShowWin);
}

TEST_F(ResultTest, NextLevelAfterTheLastLevelOpensTheMap) {
  script(60, "0,0,0");
  pref("levelgame", 60);
  build();
  win(900, 4.f);
  button("NextLevel").on_click.emit();
  frame();
  EXPECT_EQ(w.scene_name(), "MapLevel");
  EXPECT_EQ(disk_pref("levelgame"), 60);
}

// Only a win of the last level leaves the campaign's ending due (for the map that opens next).
TEST_F(ResultTest, OnlyAWinOfTheLastLevelLeavesTheEndingDue) {
  script(59, "0,0,0");
  script(60, "0,0,0");
  for (const int level : {59, 60}) {
    SCOPED_TRACE(level);
    w.service<CampaignEnding>().due = false;
    pref("levelgame", level);
    build();
    win(900);
    EXPECT_EQ(w.service<CampaignEnding>().due, level == 60);
  }
}

TEST_F(ResultTest, RestartAfterALossReloadsTheSameLevelAtFullSpeed) {
  script(4, "2,2,2");
  pref("levelgame", 4);
  build();
  lose_ship();
  ASSERT_TRUE(gc().popupLost->active());
  w.time().time_scale = 0.f;
  w.find("PopupLost")->find_child("Panel")->find_child("Restart")->get<ui::Button>()->on_click.emit();
  EXPECT_EQ(w.time().time_scale, 1.f);
  frame();
  EXPECT_EQ(w.scene_name(), "Lever1");
  EXPECT_EQ(gc().levelgame, 4);
  EXPECT_FALSE(gc().isShowGameOver);
  EXPECT_EQ(gc().cur_Health, 100.f);
  ASSERT_NE(PlayerCs::Ins.get(), nullptr) << "a new ship";
  EXPECT_FALSE(gc().popupLost->active());
}

TEST_F(ResultTest, TheMapButtonOpensTheMapWhereTheHighestUnlockedLevelStarts) {
  script(1, "0,0,0");
  script(6, "3,3,3");
  pref("MaxLevel", 6);
  build();
  lose_ship();
  w.find("PopupLost")->find_child("Panel")->find_child("Map")->get<ui::Button>()->on_click.emit();
  frame();
  ASSERT_EQ(w.scene_name(), "MapLevel");
  w.find("6")->get<ui::Button>()->on_click.emit();
  frame();
  EXPECT_EQ(w.scene_name(), "Lever1");
  EXPECT_EQ(gc().levelgame, 6);
  EXPECT_EQ(disk_pref("levelgame"), 6);
}

// The popup component that flips game time (the level's pause button has the pause screen).
TEST_F(ResultTest, PopUpCsTogglesGameTime) {
  script(1, "0,0,0");
  build();
  PopUpCs& toggle = w.create("Toggle").add<PopUpCs>();
  frame();
  toggle.PauseScreen();
  EXPECT_TRUE(toggle.paused);
  EXPECT_EQ(w.time().time_scale, 0.f);
  toggle.PauseScreen();
  EXPECT_FALSE(toggle.paused);
  EXPECT_EQ(w.time().time_scale, 1.f);
}

}  // namespace
}  // namespace sd::test
