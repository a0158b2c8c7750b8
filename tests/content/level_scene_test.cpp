// The real level scene with the real ship and guns: pickups change guns and levels through the
// ship's contacts, a bullet costs the active gun a level, heals reach the ship's collector, the
// ultimate kills through the enemies' own damage, and the run report follows the result.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/game_world.hpp"
#include "content/level_scene.hpp"
#include "enemies/enemy.hpp"
#include "platform/app/app.hpp"
#include "platform/physics/physics.hpp"
#include "platform/storage/data_folder.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/resources.hpp"
#include "platform/ui/ui.hpp"
#include "play/gameplay_controller.hpp"
#include "play/spawn_enemy_path.hpp"
#include "player/guns.hpp"
#include "player/health_bar.hpp"
#include "player/player.hpp"
#include "services/object_pool.hpp"

namespace sd::test {
namespace {

class LevelSceneTest : public GameWorldTest {
protected:
  void SetUp() override {
    GameWorldTest::SetUp();
    if (HasFatalFailure()) return;
    content::register_level_support(w);
  }

  void play(int level) {
    w.service<Prefs>().set_int("levelgame", level);
    w.service<Prefs>().set_int("EL", 0);
    ASSERT_TRUE(w.load_scene(kLevelScene));
    frame();
  }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) w.frame(1.f / 60.f);
  }

  GamePlayController& gc() { return *GamePlayController::Instance; }
  PlayerCs& ship() { return *PlayerCs::Ins; }
  Vec3 ship_at() { return ship().transform().position(); }
  int level_of(int gun) {
    return GunController::Ins->Gun_player[static_cast<std::size_t>(gun)]->get_in_children<Gun_PlayerCs>()->LvBull;
  }
  bool active(int gun) { return GunController::Ins->Gun_player[static_cast<std::size_t>(gun)]->active(); }

  // Drops a template's clone onto the ship and lets the contacts happen.
  Ref<Entity> onto_ship(const Ref<Entity>& tpl) {
    Ref<Entity> e = ObjectPool::Get().Take(tpl.get(), ship_at(), Quat{1.f, 0.f, 0.f, 0.f});
    EXPECT_TRUE(e);
    frame(3);
    return e;
  }
  std::string report() { return w.service<RunReport>().build(w).str(); }
};

TEST_F(LevelSceneTest, WeaponPickupsClimbTheRealLadder) {
  play(1);
  ASSERT_NE(GunController::Ins.get(), nullptr);
  EXPECT_EQ(ship().IdGun, 0);
  EXPECT_EQ(level_of(0), 0);

  EXPECT_FALSE(onto_ship(gc().ItemDan[0])) << "collected and destroyed";
  EXPECT_EQ(level_of(0), 1) << "the active gun is raised";

  onto_ship(gc().ItemDan[2]);
  EXPECT_EQ(ship().IdGun, 2);
  EXPECT_TRUE(active(2));
  EXPECT_FALSE(active(0));
  EXPECT_EQ(level_of(2), 0) << "switched at the level it kept";

  onto_ship(gc().ItemDan[3]);
  EXPECT_EQ(level_of(2), 1) << "the level-up pickup raises the active gun";

  onto_ship(gc().ItemDan[0]);
  EXPECT_EQ(ship().IdGun, 0);
  EXPECT_EQ(level_of(0), 1) << "gun 0 kept its level while inactive";
}

TEST_F(LevelSceneTest, ABulletOnTheShipCostsTheActiveGunALevel) {
  play(1);
  GunController::Ins->ChangeLeverGun();
  GunController::Ins->ChangeLeverGun();
  ASSERT_EQ(level_of(0), 2);
  const Ref<Entity> bullet = gc().ListEnemyPrefab[13]->get<EnemyCs>()->DanEnemy[0];
  ASSERT_TRUE(bullet);
  onto_ship(bullet);
  EXPECT_EQ(gc().cur_Health, 65.f);
  EXPECT_EQ(level_of(0), 1);
  EXPECT_FALSE(healthBar::Instance->ship_collider()->enabled()) << "the invulnerability began";
}

TEST_F(LevelSceneTest, StarsAndHealsReachTheShip) {
  play(1);
  onto_ship(gc().StarDiem);
  EXPECT_EQ(ship().ScorePlayer, 20);
  EXPECT_EQ(healthBar::Instance->ScorePlayer->text, "20");
  gc().cur_Health = 40.f;
  onto_ship(gc().TangMau);
  EXPECT_EQ(gc().cur_Health, 60.f);
}

TEST_F(LevelSceneTest, TheUltimateKillsTheFirstWaveThroughTheEnemiesOwnDamage) {
  w.service<Prefs>().set_int("Itemulti", 1);
  play(1);
  frame(30);
  const int before = SpawnEnemyPath::Ins->tong;
  w.find("Ultimate")->get<ui::Button>()->on_click.emit();
  frame(40);  // the blast's wave spreads over the view
  EXPECT_EQ(SpawnEnemyPath::Ins->tong, before - 3) << "the three enemies of the first wave";
  EXPECT_EQ(ship().ScorePlayer, 3 * 80) << "three enemies of 80 points";
  EXPECT_EQ(w.service<Prefs>().get_int("Itemulti", -1), 0);
}

TEST_F(LevelSceneTest, TheReportFollowsTheResultAndTheOpenPopup) {
  play(1);
  EXPECT_NE(report().find("\"result\": \"running\""), std::string::npos);
  EXPECT_NE(report().find("\"popup\": null"), std::string::npos);
  ship().ScorePlayer = 480;
  gc().cur_Health = 30.f;
  const Ref<Entity> bullet = gc().ListEnemyPrefab[13]->get<EnemyCs>()->DanEnemy[0];
  onto_ship(bullet);
  frame(15);
  const std::string r = report();
  EXPECT_NE(r.find("\"result\": \"lost\""), std::string::npos) << r;
  EXPECT_NE(r.find("\"popup\": \"PopupLost\""), std::string::npos) << r;
  EXPECT_NE(r.find("\"score\": 480"), std::string::npos) << "kept after the ship is gone: " << r;
  EXPECT_NE(r.find("\"health\": -5"), std::string::npos) << r;
}

// The boss-class enemies' health bar, once shown, covers none of the HUD's top row: the health
// bar, the level (or the endless mode and wave), the score and the pause button.
TEST_F(LevelSceneTest, TheBossBarLiesClearOfTheHudInBothModes) {
  struct Box {
    float x0, y0, x1, y1;
  };
  auto box_of = [](const Entity& e) {
    const auto c = e.get<ui::LayoutBox>()->pixel_corners();
    return Box{std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x), std::max(c[0].y, c[2].y)};
  };
  for (const bool endless : {false, true}) {
    SCOPED_TRACE(endless ? "endless" : "normal");
    w.service<Prefs>().set_int("levelgame", 5);
    w.service<Prefs>().set_int("EL", endless ? 1 : 0);
    ASSERT_TRUE(w.load_scene(kLevelScene));
    frame();
    Entity* bar = gc().thanhmauBoss.get();
    ASSERT_NE(bar, nullptr);
    bar->set_active(true);
    const Box boss = box_of(*bar);
    int checked = 0;
    for (const char* name : {"HealthBar", "LevelCaption", "Level", "ModeCaption", "ScoreCaption", "Score", "Pause"}) {
      const Entity* e = w.find(name);
      if (!e) continue;
      ++checked;
      const Box b = box_of(*e);
      const bool apart = b.x1 <= boss.x0 || boss.x1 <= b.x0 || b.y1 <= boss.y0 || boss.y1 <= b.y0;
      EXPECT_TRUE(apart) << name << " overlaps the boss bar";
    }
    EXPECT_EQ(checked, endless ? 7 : 6);
  }
}

}  // namespace
}  // namespace sd::test
