// The authored boss in the real level scene: which levels bring it and when, its bar on screen,
// its sweep in the upper third, the ship's armament switched on, and its leaving at a win; the
// warning it comes in with, as a boss-class enemy of a script does.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "boss/boss.hpp"
#include "boss/boss_flight.hpp"
#include "common/play_log.hpp"
#include "common/temp_dir.hpp"
#include "content/level_scene.hpp"
#include "enemies/enemy.hpp"
#include "platform/app/app.hpp"
#include "platform/render/camera.hpp"
#include "platform/storage/data_folder.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/resources.hpp"
#include "platform/ui/ui.hpp"
#include "play/gameplay_controller.hpp"
#include "play/spawn_enemy_path.hpp"
#include "player/player.hpp"

namespace sd::test {
namespace {

class BossLevelTest : public ::testing::Test {
protected:
  void start(int level, int endless = 0) {
    w.make_current();
    log = &PlayLog::install(w);
    w.service<DataFolder>().choose(dir.path());  // the win saves its record there
    ASSERT_TRUE(w.service<DataFolder>().prepare());
    w.service<Prefs>().open_in_memory();
    w.service<Resources>().choose(STARDRIFT_SOURCE_ASSETS);
    content::register_level_support(w);
    w.service<Prefs>().set_int("levelgame", level);
    w.service<Prefs>().set_int("EL", endless);
    ASSERT_TRUE(w.load_scene(kLevelScene));
    frame();
  }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) w.frame(1.f / 60.f);
  }
  bool wait_for(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.f) && !done(); ++i) frame();
    return done();
  }
  // Every enemy in play dies (each goes back to the pool, out of the list being read, so the
  // list is read first); the spawner sends the next wave on its next test.
  static void kill_enemies() {
    std::vector<Ref<EnemyCs>> enemies;
    for (Transform* t : GamePlayController::Instance->Trans->children())
      if (auto* e = t->entity().get<EnemyCs>(); e && t->entity().active_in_tree()) enemies.emplace_back(e);
    for (const Ref<EnemyCs>& e : enemies)
      if (e) e->EnemyDie();
  }
  void kill_wave() {
    kill_enemies();
    frame();
  }
  BossCs* boss() const { return w.find_component<BossCs>(); }
  std::string report() { return w.service<RunReport>().build(w).str(); }

  TempDir dir;
  World w;
  PlayLog* log = nullptr;
};

TEST_F(BossLevelTest, LevelEightBringsItsBossAfterTwoWavesWithItsBarOverIt) {
  start(8);
  EXPECT_NE(report().find("\"boss\": null"), std::string::npos);
  for (int wave = 0; wave < 2; ++wave) {
    ASSERT_TRUE(wait_for([] { return SpawnEnemyPath::Ins->dem > 0; }, 3.f));
    kill_wave();
  }
  ASSERT_TRUE(wait_for([] { return SpawnEnemyPath::Ins->_indexTurnEnemy == 3; }, 3.f)) << "the third wave is sent";
  EXPECT_FALSE(wait_for([this] { return boss() != nullptr; }, 1.9f)) << "not before the delay";
  ASSERT_TRUE(wait_for([this] { return boss() != nullptr; }, 0.3f));
  frame();  // its first frame
  BossCs& b = *boss();
  EXPECT_EQ(b.entity().tag, "Boss_1");
  EXPECT_EQ(b.entity().layer, layers::Enemy);
  EXPECT_EQ(b.max_HealthBoss, 12000.f);
  EXPECT_TRUE(b.DanEnemy && b.DanEnemy1 && b.DanEnemy2);
  EXPECT_TRUE(PlayerCs::Ins->bullet->active()) << "the ship's boss armament comes on";
  EXPECT_NE(report().find("\"bosses_seen\": 1"), std::string::npos);

  // In its loop it stays in the upper third and sweeps across the view. The ship's rockets and
  // spread would end the fight before a whole loop: give it the health to be watched for one.
  ASSERT_TRUE(wait_for([&] { return b.volleys() >= 2; }, 3.f));
  b.health_Boss = 1e9f;
  frame(120);
  float lowest = 10.f, highest = -10.f, left = 10.f, right = -10.f;
  for (int i = 0; i < 14 * 60; ++i) {
    frame();
    if (!boss()) break;
    const Vec3 p = b.transform().position();
    lowest = std::min(lowest, p.y), highest = std::max(highest, p.y);
    left = std::min(left, p.x), right = std::max(right, p.x);
  }
  ASSERT_NE(boss(), nullptr) << "it flew the whole loop";
  EXPECT_GT(lowest - 0.75f, 10.f / 6.f) << "its body stays in the upper third";
  EXPECT_LT(highest + BossCs::kBarOffset.y, 4.1f) << "its bar stays under the top panel";
  EXPECT_LT(left, -1.f);
  EXPECT_GT(right, 1.f);

  // Its own bar shows on screen centred 0.7 above it, at 0.4 of the shared bar's width; the
  // shared bar stays hidden.
  ASSERT_NE(b.mauboss.get(), nullptr);
  EXPECT_TRUE(b.mauboss->entity().active_in_tree());
  const Entity& shared = *GamePlayController::Instance->thanhmauBoss;
  EXPECT_FALSE(shared.active());
  const float half = 0.2f * shared.get<ui::LayoutBox>()->size().x;  // world units
  EXPECT_NEAR(half, 0.875f, 1e-4f);
  const auto corners = b.mauboss->entity().get<ui::LayoutBox>()->pixel_corners();
  const Camera& cam = *Camera::main();
  const Vec3 at = b.transform().position();
  const Vec2 want_left = cam.world_to_screen(at + Vec3{-half, 0.7f, 0.f});
  const Vec2 want_right = cam.world_to_screen(at + Vec3{half, 0.7f, 0.f});
  EXPECT_NEAR(glm::distance((corners[0] + corners[1]) * 0.5f, want_left), 0.f, 1.5f);
  EXPECT_NEAR(glm::distance((corners[2] + corners[3]) * 0.5f, want_right), 0.f, 1.5f);

  const std::string r = report();
  EXPECT_NE(r.find("\"max\": 12000"), std::string::npos) << r;
  EXPECT_NE(r.find("\"volleys\": " + std::to_string(b.volleys())), std::string::npos) << r;
}

TEST_F(BossLevelTest, AtAWinTheBossLeavesTheViewAndGoes) {
  start(8);
  for (int wave = 0; wave < 3; ++wave) {
    ASSERT_TRUE(wait_for([] { return SpawnEnemyPath::Ins->dem > 0; }, 3.f));
    kill_wave();
  }
  ASSERT_TRUE(wait_for([this] { return boss() != nullptr; }, 4.f));
  const Ref<BossCs> b = boss();
  while (!GamePlayController::Instance->isShowWin) {
    ASSERT_TRUE(wait_for([] { return SpawnEnemyPath::Ins->dem > 0 || GamePlayController::Instance->isShowWin; }, 3.f));
    kill_wave();
  }
  ASSERT_TRUE(b) << "still there at the win";
  frame(30);
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->entity().get<BossFlight>()->leaving());
  EXPECT_FALSE(b->calls_pending("SpawnDanEnemy2")) << "no more volleys";
  EXPECT_TRUE(wait_for([&] { return !b; }, 2.5f)) << "off the top and gone";
  const std::string r = report();
  EXPECT_NE(r.find("\"boss\": null"), std::string::npos) << r;
  EXPECT_NE(r.find("\"bosses_killed\": 0"), std::string::npos) << r;
}

// Levels that are not in the plan, and endless mode, place no boss.
TEST_F(BossLevelTest, OtherLevelsAndEndlessModeBringNone) {
  for (const auto& [level, endless] : {std::pair{9, 0}, std::pair{8, 1}}) {
    SCOPED_TRACE(testing::Message() << "level " << level << " endless " << endless);
    World fresh;
    fresh.make_current();
    fresh.service<DataFolder>().choose(dir.path());
    ASSERT_TRUE(fresh.service<DataFolder>().prepare());
    fresh.service<Prefs>().open_in_memory();
    fresh.service<Resources>().choose(STARDRIFT_SOURCE_ASSETS);
    content::register_level_support(fresh);
    fresh.service<Prefs>().set_int("levelgame", level);
    fresh.service<Prefs>().set_int("EL", endless);
    ASSERT_TRUE(fresh.load_scene(kLevelScene));
    int waves = 0;
    for (int i = 0; i < 60 * 15; ++i) {
      const int alive_before = SpawnEnemyPath::Ins ? SpawnEnemyPath::Ins->dem : 0;
      fresh.frame(1.f / 60.f);
      waves += alive_before == 0 && SpawnEnemyPath::Ins->dem > 0;
      if (i % 30 == 0) kill_enemies();
      ASSERT_EQ(fresh.find_component<BossCs>(), nullptr) << "frame " << i;
    }
    EXPECT_GE(waves, 4) << "the waves went by";
  }
}

// The boss is announced by the warning as it comes in, once, and nothing of the waves before it
// sounds the warning.
TEST_F(BossLevelTest, TheBossComesInWithTheWarning) {
  start(8);
  for (int wave = 0; wave < 2; ++wave) {
    ASSERT_TRUE(wait_for([] { return SpawnEnemyPath::Ins->dem > 0; }, 3.f));
    kill_wave();
  }
  ASSERT_TRUE(wait_for([this] { return boss() != nullptr; }, 4.5f));
  EXPECT_EQ(log->count("BossWarning"), 0) << "not before it is there";
  frame();  // its first frame
  ASSERT_EQ(log->count("BossWarning"), 1);
  EXPECT_EQ(log->of("BossWarning")[0].bus, Bus::Effects);
  frame(180);
  EXPECT_EQ(log->count("BossWarning"), 1);
}

// Level 5 ends with a boss-class enemy of its script: it comes in with the same warning.
TEST_F(BossLevelTest, ABossClassEnemyOfTheScriptComesInWithTheWarning) {
  start(5);
  auto boss_class_in_play = [] {
    for (Transform* t : GamePlayController::Instance->Trans->children())
      if (const auto* e = t->entity().get<EnemyCs>(); e && t->entity().active_in_tree() && e->boss_class()) return true;
    return false;
  };
  const auto before_it = static_cast<int>(GamePlayController::Instance->listInt.size()) - 1;
  ASSERT_GE(before_it, 1);
  for (int wave = 0; wave < before_it; ++wave) {
    ASSERT_TRUE(wait_for([] { return SpawnEnemyPath::Ins->dem > 0; }, 3.f));
    EXPECT_FALSE(boss_class_in_play()) << "wave " << wave;
    EXPECT_EQ(log->count("BossWarning"), 0) << "wave " << wave;
    kill_wave();
  }
  ASSERT_TRUE(wait_for(boss_class_in_play, 3.f));
  EXPECT_EQ(log->count("BossWarning"), 1);
  frame(180);
  EXPECT_EQ(log->count("BossWarning"), 1);
}

}  // namespace
}  // namespace sd::test
