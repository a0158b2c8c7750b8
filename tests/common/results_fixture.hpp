// A level scene for the health, pickup and result tests: the real ship health panel, HUD,
// popups and pickup templates over a small scaffold (paths, quiet enemies, pool), on the game
// world of GameWorldTest, whose data folder also holds the level scripts a test writes, so that
// tests read the files on disk.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/game_world.hpp"
#include "content/level_hud.hpp"
#include "content/level_scene.hpp"
#include "content/level_templates.hpp"
#include "content/map_scene.hpp"
#include "content/pickups.hpp"
#include "enemies/enemy.hpp"
#include "enemies/enemy_bullet.hpp"
#include "platform/core/waypoint_path.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/animator.hpp"
#include "platform/render/camera.hpp"
#include "platform/storage/data_folder.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/resources.hpp"
#include "platform/ui/ui.hpp"
#include "play/gameplay_controller.hpp"
#include "play/spawn_enemy_path.hpp"
#include "player/fight_link.hpp"
#include "player/health_bar.hpp"
#include "player/player.hpp"
#include "player/ultimate.hpp"
#include "scenery/effects.hpp"
#include "services/object_pool.hpp"
#include "services/read_write_file.hpp"
#include "services/sound.hpp"

namespace sd::test {

// Three guns with a weapon level each, as the ship's gun controller keeps them.
class FakeGuns : public FightLink {
public:
  int level[3] = {0, 0, 0};
  int active = 0;
  bool present = true;  // false: the ship has no gun controller
  std::vector<std::pair<EnemyCs*, int>> hits;

  bool ChangeLeverGun() override {
    if (!present) return false;
    if (active >= 0 && active < 3 && level[active] < 2) ++level[active];
    return true;
  }
  bool ChangeLeverGunDown() override {
    if (!present) return false;
    if (active >= 0 && active < 3 && level[active] > 0) --level[active];
    return true;
  }
  bool ChangeGun(PlayerCs& p, int n) override {
    if (!present) return false;
    active = n;
    p.IdGun = n;
    return true;
  }
  void HieuHealth(EnemyCs& e, int damage) override {
    hits.emplace_back(&e, damage);
    FightLink::HieuHealth(e, damage);
  }
};

class ResultsFixture : public GameWorldTest {
protected:
  void SetUp() override {
    GameWorldTest::SetUp();
    if (HasFatalFailure()) return;
    w.service<Resources>().choose(dir.path());  // the scripts `script` writes, not the shipped ones
    guns = &w.set_service<FightLink>(std::make_unique<FakeGuns>());
    content::register_map_scene(w);
    w.register_scene(kLevelScene, [this](World& wd) { author(wd); });
  }
  void script(int number, const std::string& text) {
    std::ofstream(dir.file("level" + std::to_string(number) + ".txt")) << text;
  }
  void pref(const std::string& key, int value) { w.service<Prefs>().set_int(key, value); }

  // Loads the level scene and runs its first frame.
  void build() {
    w.load_scene(kLevelScene);
    frame();
  }

  void author(World& wd) {
    Entity& cam = wd.create("Main Camera");
    cam.add<Camera>();
    cam.add<CameraShake>();
    Entity& groups = wd.create("PathsEnemy");
    const int sizes[6] = {3, 3, 4, 4, 8, 8};
    for (int g = 0; g < 6; ++g) {
      Entity& ge = wd.create("Group" + std::to_string(g), &groups.transform());
      for (int p = 0; p < sizes[g]; ++p) {
        const float x = -2.f + 0.5f * static_cast<float>(p);
        wd.create("Path", &ge.transform()).add<WaypointPath>(std::vector<Vec3>{{x, 5.f, 0.f}, {x, 3.f, 0.f}});
      }
    }
    Entity& autos = wd.create("PathsEnemyAuto");
    for (int i = 0; i < 2; ++i)
      wd.create("Auto", &autos.transform()).add<WaypointPath>(std::vector<Vec3>{{1, 3, 0}, {-1, 2, 0}, {0, 3, 0}});
    Entity& boss = wd.create("PathBoss");
    wd.create("Loop", &boss.transform())
        .add<WaypointPath>(std::vector<Vec3>{{0, 3, 0}, {1, 2, 0}, {-1, 2, 0}, {0, 3, 0}});
    wd.create("thanhmauBoss").set_active(false);

    wd.create("SoundController").add<SoundController>();
    Entity& fx = wd.create("EffectController");
    EffectController& ec = fx.add<EffectController>();
    ec.EatItem = &wd.create_template("EatItem");
    ec.Hoimau = &wd.create_template("Hoimau");
    ec.Triettieudan = &wd.create_template("Triettieudan");
    hitTpl = &wd.create_template("ExplosionDinhDan");

    Entity& ship = wd.create("Player");
    ship.tag = "Player";
    ship.layer = layers::Ship;
    ship.transform().set_position({0.f, -3.4f, 0.f});
    auto& body = ship.add<CircleCollider>();
    body.radius = 0.3f;
    body.is_trigger = true;
    PlayerCs& pc = ship.add<PlayerCs>();
    pc.bullet = &wd.create("bullet", &ship.transform());
    pc.bullet->set_active(false);
    content::LevelTemplates kit;
    kit.ExplosionDinhDan = hitTpl;
    content::make_hud_templates(wd, kit);
    content::make_pickup_templates(wd, kit);
    healthBar& hb = content::build_ship_health(wd, ship, kit);

    Entity& gce = wd.create("GamePlayController");
    GamePlayController& gc = gce.add<GamePlayController>();
    gc.thanhmauBoss = wd.find("thanhmauBoss");
    content::build_level_hud(wd, hb, gc, kit);

    danTpl = &wd.create_template("Dan");
    danTpl->tag = "DanEnemy";
    danTpl->layer = layers::EnemyBullet;
    danTpl->add<EnemyBullet>().speed = 0.f;  // stays where it is put
    auto& dc = danTpl->add<CircleCollider>();
    dc.radius = 0.07f;
    dc.is_trigger = true;
    Entity& death = wd.create_template("ExplosionEnemy");
    for (int i = 0; i < 22; ++i) {
      Entity& t = wd.create_template("Enemy" + std::to_string(i));
      t.tag = "enemyShip";
      t.layer = layers::Enemy;
      auto& c = t.add<CircleCollider>();
      c.radius = 0.3f;
      c.is_trigger = true;
      EnemyCs& e = t.add<EnemyCs>();
      e.ScoreValue = 100;
      e.ExplosionEnemy = &death;
      gc.ListEnemyPrefab.push_back(&t);
    }
    Entity& sp = wd.create("Spawner");
    sp.transform().set_position({0.f, 6.f, 0.f});
    sp.add<SpawnEnemyPath>();
    ObjectPool& pool = wd.create("ObjectPool").add<ObjectPool>();
    pool.preload.push_back({danTpl, 4});
    for (Entity* e : {hitTpl, ec.EatItem.get(), ec.Hoimau.get(), ec.Triettieudan.get()}) pool.preload.push_back({e, 2});
    for (auto& t : gc.ListEnemyPrefab) pool.preload.push_back({t, 0});
    gc.ItemDan = kit.ItemDan;
    gc.StarDiem = kit.StarDiem;
    gc.TangMau = kit.TangMau;
    for (auto& t : kit.ItemDan) pool.preload.push_back({t, 2});
    pool.preload.push_back({kit.StarDiem, 12});
    pool.preload.push_back({kit.TangMau, 2});
  }

  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) w.frame(1.f / 60.f);
  }
  void seconds(float s) { frame(static_cast<int>(std::lround(s * 60.f))); }

  GamePlayController& gc() { return *GamePlayController::Instance; }
  healthBar& hb() { return *healthBar::Instance; }
  PlayerCs& player() { return *PlayerCs::Ins; }
  ObjectPool& pool() { return ObjectPool::Get(); }
  Entity& ship() { return player().entity(); }
  Vec3 ship_at() { return ship().transform().position(); }

  // An enemy bullet from the pool, placed at `at`.
  Entity& bullet_at(Vec3 at) {
    Entity* b = pool().Take(danTpl, at, Quat{1.f, 0.f, 0.f, 0.f});
    EXPECT_NE(b, nullptr);
    return *b;
  }
  // An enemy of template 0 from the pool, placed at `at` after its entry began.
  EnemyCs& enemy_at(Vec3 at) {
    Entity* e = pool().Take(gc().ListEnemyPrefab[0].get(), at, Quat{1.f, 0.f, 0.f, 0.f});
    EXPECT_NE(e, nullptr);
    w.tweens().kill(e->transform());
    e->transform().set_position(at);
    return *e->get<EnemyCs>();
  }

  ui::Button& button(const char* name) {
    Entity* e = w.find(name);
    EXPECT_NE(e, nullptr) << name;
    return *e->get<ui::Button>();
  }
  // The health bar's fill amount, as the HUD shows it.
  float bar_fill() {
    Entity* fill = w.find("Fill");
    EXPECT_NE(fill, nullptr);
    return fill ? fill->get<ui::Image>()->fill_amount() : -1.f;
  }

  // What the files on disk hold.
  PrefsMap prefs_on_disk() { return parse_prefs(read(dir.file(Prefs::kFileName))).values; }
  std::optional<int> disk_pref(const std::string& key) {
    const PrefsMap m = prefs_on_disk();
    if (auto it = m.find(key); it != m.end()) return it->second;
    return std::nullopt;
  }
  std::optional<LevelList> list_on_disk() {
    const ListFileRead r = ReadWriteFile::Inspect(dir.file("score.sk"));
    if (r.status != ListFileRead::Status::List) return std::nullopt;
    return r.records;
  }
  static std::string read(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }

  FakeGuns* guns = nullptr;
  Entity* danTpl = nullptr;
  Entity* hitTpl = nullptr;
};

}  // namespace sd::test
