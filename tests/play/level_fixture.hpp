// A small level scene for headless scenario tests: paths, templates, the spawner and the pool,
// with scripts from a temporary asset folder.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "common/temp_dir.hpp"
#include "enemies/enemy.hpp"
#include "enemies/enemy_bullet.hpp"
#include "platform/core/waypoint_path.hpp"
#include "platform/render/camera.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/resources.hpp"
#include "platform/ui/ui.hpp"
#include "play/gameplay_controller.hpp"
#include "play/spawn_enemy_path.hpp"
#include "player/health_bar.hpp"
#include "player/player.hpp"
#include "services/object_pool.hpp"
#include "services/sound.hpp"

namespace sd::test {

class LevelFixture : public ::testing::Test {
protected:
  void SetUp() override {
    w.make_current();
    w.service<Prefs>().open_in_memory();
  }

  void script(int number, const std::string& text) {
    std::ofstream(dir.file("level" + std::to_string(number) + ".txt")) << text;
  }
  void pref(const char* key, int value) { w.service<Prefs>().set_int(key, value); }

  // Builds the scene and runs its first frame.
  void build(bool with_paths = true) {
    w.service<Resources>().choose(dir.path());
    w.register_scene("Lever1", [this, with_paths](World& wd) { author(wd, with_paths); });
    w.load_scene("Lever1");
    frame();
  }

  void author(World& wd, bool with_paths) {
    wd.create("Main Camera").add<Camera>();
    if (with_paths) {
      Entity& groups = wd.create("PathsEnemy");
      const int sizes[6] = {3, 3, 4, 4, 8, 8};
      for (int g = 0; g < 6; ++g) {
        Entity& ge = wd.create("Group" + std::to_string(g), &groups.transform());
        for (int p = 0; p < sizes[g]; ++p) {
          // Every path of every group ends at a point of its own.
          const float x = -2.f + 0.5f * static_cast<float>(p) + 0.1f * static_cast<float>(g);
          wd.create("Path", &ge.transform()).add<WaypointPath>(std::vector<Vec3>{{x, 5.f, 0.f}, {x, 3.f, 0.f}});
        }
      }
      Entity& autos = wd.create("PathsEnemyAuto");
      for (int i = 0; i < 2; ++i)
        wd.create("Auto", &autos.transform()).add<WaypointPath>(std::vector<Vec3>{{1, 1, 0}, {-1, 0, 0}, {0, 2, 0}});
      Entity& boss = wd.create("PathBoss");
      wd.create("Loop", &boss.transform())
          .add<WaypointPath>(std::vector<Vec3>{{0, 3, 0}, {1, 2, 0}, {-1, 2, 0}, {0, 3, 0}});
    }
    bar = &wd.create("thanhmauBoss");
    barFill = &wd.create("healthBarBoss", &bar->transform()).add<ui::Image>();
    barFill->fit = ui::ImageFit::Fill;
    bar->set_active(false);
    wd.create("SoundController").add<SoundController>();
    wd.create("healthBar").add<healthBar>();
    Entity& ship = wd.create("Ship");
    ship.tag = "Player";
    PlayerCs& pc = ship.add<PlayerCs>();
    shipBullet = &wd.create("bullet", &ship.transform());
    shipBullet->set_active(false);
    pc.bullet = shipBullet;

    Entity& gce = wd.create("GamePlayController");
    GamePlayController& gc = gce.add<GamePlayController>();
    gc.thanhmauBoss = bar;
    hitTpl = &wd.create_template("ExplosionDan");
    gc.ExplosionDan = hitTpl;
    boomTpl = &wd.create_template("ExplosionEnemy");
    danTpl = &wd.create_template("Dan");
    danTpl->tag = "DanEnemy";
    danTpl->add<EnemyBullet>();
    for (int i = 0; i < 22; ++i) {
      Entity& t = wd.create_template("Enemy" + std::to_string(i));
      t.tag = "enemyShip";
      EnemyCs& e = t.add<EnemyCs>();
      e.DanEnemy = {danTpl, danTpl, danTpl};
      e.ExplosionEnemy = boomTpl;
      gc.ListEnemyPrefab.push_back(&t);
    }
    Entity& sp = wd.create("Spawner");
    sp.transform().set_position({0.f, 6.f, 0.f});
    sp.add<SpawnEnemyPath>();
    ObjectPool& pool = wd.create("ObjectPool").add<ObjectPool>();
    pool.preload.push_back({danTpl, 0});
    pool.preload.push_back({hitTpl, 0});
    for (auto& t : gc.ListEnemyPrefab) pool.preload.push_back({t, 0});
  }

  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) w.frame(1.f / 60.f);
  }
  GamePlayController& gc() { return *GamePlayController::Instance; }
  SpawnEnemyPath& spawner() { return *SpawnEnemyPath::Ins; }
  std::vector<EnemyCs*> live_enemies() {
    std::vector<EnemyCs*> out;
    for (Transform* t : gc().Trans->children())
      if (auto* e = t->entity().get<EnemyCs>(); e && t->entity().active_in_tree()) out.push_back(e);
    return out;
  }
  void kill_all() {
    for (EnemyCs* e : live_enemies()) e->EnemyDie();
  }

  TempDir dir;  // the asset folder of the scripts, a folder of its own (tests run in parallel)
  World w;      // after the folder: the world goes first, then its folder
  Entity* bar = nullptr;
  Entity* shipBullet = nullptr;
  Entity* danTpl = nullptr;
  Entity* hitTpl = nullptr;   // the hit effect a shot leaves on an enemy
  Entity* boomTpl = nullptr;  // the explosion of an enemy's death
  ui::Image* barFill = nullptr;
};

}  // namespace sd::test
