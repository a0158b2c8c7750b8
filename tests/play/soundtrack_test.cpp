// The soundtrack as the player meets it, in a world that plays the game's own scenes: the menu's
// theme runs on into the map, a level plays the theme of its decade on its Backgound source, a
// boss brings the boss theme within moments and takes it away when it goes, and a win or a loss
// ends the theme with its stinger.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/game_world.hpp"
#include "common/play_log.hpp"
#include "content/content.hpp"
#include "content/level_scene.hpp"
#include "content/soundtrack_songs.hpp"
#include "pilot/autopilot.hpp"
#include "platform/app/app.hpp"
#include "platform/input/input.hpp"
#include "platform/storage/prefs.hpp"
#include "play/gameplay_controller.hpp"
#include "play/level_music.hpp"
#include "services/sound.hpp"
#include "services/soundtrack.hpp"
#include "words/pref_keys.hpp"
#include "words/scenes.hpp"
#include "words/tags.hpp"

namespace sd::test {
namespace {

TEST(LevelTheme, EachDecadeOfTwentyLevelsHasItsTheme) {
  const struct {
    int level;
    Theme theme;
  } cases[] = {{1, Theme::Level1},  {20, Theme::Level1}, {21, Theme::Level2}, {40, Theme::Level2},
               {41, Theme::Level3}, {60, Theme::Level3}, {99, Theme::Level3}};
  for (const auto& c : cases) EXPECT_EQ(level_theme(c.level), c.theme) << c.level;
}

class SoundtrackTest : public GameWorldTest {
protected:
  void SetUp() override {
    GameWorldTest::SetUp();
    if (HasFatalFailure()) return;
    content::register_level_support(w);
    content::install_soundtrack(w);
  }
  void start_level(int level, bool endless = false) {
    w.service<Prefs>().set_int(keys::levelgame.name, level);
    w.service<Prefs>().set_int(keys::EL.name, endless ? 1 : 0);
    ASSERT_TRUE(w.load_scene(kLevelScene));
    frames(2);
  }
  // Frames as the run loop makes them: the hooks first (the autopilot plays there).
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      w.service<Input>().begin_frame();
      for (auto& hook : w.service<FrameHooks>().before_frame) hook(w);
      w.frame(1.f / 60.f);
    }
  }
  bool wait_for(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.f) && !done(); ++i) frames(1);
    return done();
  }
  Soundtrack& music() { return w.service<Soundtrack>(); }
  // The clip the theme's source plays now ("" when it plays nothing).
  std::string heard() {
    const AudioSource* s = music().source();
    return s && s->is_playing() && s->clip ? s->clip->name : std::string();
  }
};

TEST_F(SoundtrackTest, EveryThemeHasItsSong) {
  for (int t = 1; t < kThemeCount; ++t) {
    const ClipRef& clip = music().clips[static_cast<std::size_t>(t)];
    ASSERT_TRUE(clip) << content::theme_song(t);
    ASSERT_TRUE(clip->song) << content::theme_song(t);
    EXPECT_GT(clip->length, 1.f) << content::theme_song(t);
    EXPECT_EQ(clip->name, content::theme_song(t));
  }
}

TEST_F(SoundtrackTest, TheMenuThemeRunsOnFromTheMenuToTheMapAndBackAndALevelTakesOver) {
  PlayLog& log = PlayLog::install(w);
  content::register_scenes(w);
  for (const char* scene : {kMenuScene, kMapScene, kMenuScene}) {
    ASSERT_TRUE(w.load_scene(scene));
    frames(3);
    EXPECT_EQ(heard(), "menu") << scene;
    EXPECT_EQ(music().source()->bus, Bus::Music);
  }
  EXPECT_EQ(log.count("menu"), 1);  // started once, not again with each scene
  const AudioSource* menu_source = music().source();
  start_level(3);
  EXPECT_EQ(heard(), "level_1");
  EXPECT_FALSE(menu_source->is_playing());
  EXPECT_EQ(log.of("level_1").back().volume, music_volume(w));
}

TEST_F(SoundtrackTest, ALevelPlaysItsDecadesThemeOnItsBackgroundSource) {
  const struct {
    int level;
    bool endless;
    const char* song;
  } cases[] = {{1, false, "level_1"}, {25, false, "level_2"}, {60, false, "level_3"}, {1, true, "endless"}};
  for (const auto& c : cases) {
    start_level(c.level, c.endless);
    EXPECT_EQ(heard(), c.song) << c.level;
    const SoundController* sounds = SoundController::Instance.get();
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(music().source(), sounds->Backgound.get());
    EXPECT_EQ(music().source()->bus, Bus::Music);
    EXPECT_TRUE(music().source()->loop);
  }
}

TEST_F(SoundtrackTest, TheBossThemeTakesOverWhenTheBossArrivesAndTheStingerEndsTheLevel) {
  pilot::Autopilot& pilot = pilot::install_autopilot(w);
  pilot.set_role(pilot::Role::Player);
  start_level(8);
  EXPECT_EQ(heard(), "level_1");
  const bool came = wait_for([&] { return w.first_tagged(tags::Boss) != nullptr; }, 120.f);
  ASSERT_TRUE(came) << "no boss came by frame " << w.time().frame_count << "; the game over: "
                    << (GamePlayController::Instance && GamePlayController::Instance->isShowGameOver);
  EXPECT_TRUE(wait_for([&] { return heard() == "boss"; }, 1.5f)) << heard();
  const GamePlayController& gc = *GamePlayController::Instance;
  ASSERT_TRUE(wait_for([&] { return gc.isShowWin || gc.isShowGameOver; }, 240.f));
  EXPECT_EQ(music().theme(), Theme::None);
  EXPECT_EQ(heard(), "");
  const AudioSource* sting = music().stinger();
  ASSERT_NE(sting, nullptr);
  EXPECT_TRUE(sting->is_playing());
  EXPECT_EQ(sting->clip->name, gc.isShowWin ? "win" : "loss");
}

}  // namespace
}  // namespace sd::test
