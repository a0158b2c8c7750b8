// The real level scene's call at its start: heard once as a level begins, again when it is
// played again, and not for a level that cannot be played (the map opens instead).
#include <gtest/gtest.h>

#include "common/game_world.hpp"
#include "common/play_log.hpp"
#include "content/level_scene.hpp"
#include "platform/storage/prefs.hpp"
#include "services/sound.hpp"
#include "words/scenes.hpp"

namespace sd::test {
namespace {

class LevelSoundTest : public GameWorldTest {
protected:
  void SetUp() override {
    GameWorldTest::SetUp();
    if (HasFatalFailure()) return;
    log = &PlayLog::install(w);
    content::register_level_support(w);
  }
  void open_level(int level, int endless = 0) {
    w.service<Prefs>().set_int("levelgame", level);
    w.service<Prefs>().set_int("EL", endless);
    ASSERT_TRUE(w.load_scene(kLevelScene));
    frame();
  }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) w.frame(1.f / 60.f);
  }
  PlayLog* log = nullptr;
};

TEST_F(LevelSoundTest, ALevelBeginsWithItsCallOnce) {
  const struct { int level, endless; } cases[] = {{1, 0}, {12, 0}, {1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + (c.endless ? " endless" : ""));
    log->starts.clear();
    open_level(c.level, c.endless);
    ASSERT_EQ(log->count("Ready"), 1);
    EXPECT_EQ(log->starts.front().clip, "Ready") << "the first sound of the level";
    EXPECT_EQ(log->starts.front().bus, Bus::Effects);
    EXPECT_FLOAT_EQ(log->starts.front().volume, effects_volume(w));
    frame(120);
    EXPECT_EQ(log->count("Ready"), 1) << "and only at the start";
  }
}

TEST_F(LevelSoundTest, TheCallPlaysAtTheEffectsVolume) {
  w.service<Prefs>().set_int("SfxVolume", 25);
  open_level(2);
  ASSERT_EQ(log->count("Ready"), 1);
  EXPECT_FLOAT_EQ(log->of("Ready")[0].volume, 0.25f);
}

TEST_F(LevelSoundTest, ALevelThatCannotBePlayedMakesNoCall) {
  w.service<Prefs>().set_int("levelgame", 999);
  w.service<Prefs>().set_int("EL", 0);
  ASSERT_TRUE(w.load_scene(kLevelScene));
  frame(3);
  EXPECT_EQ(w.scene_name(), kMapScene);
  EXPECT_EQ(log->count("Ready"), 0);
}

}  // namespace
}  // namespace sd::test
