// A small level scene around one authored boss: the controller with its hit effect, the level's
// boss bar under "MauBoss" (each part of it optional), the ship's score and its label, three
// bullet templates and the pool, and a boss template to place.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "boss/boss.hpp"
#include "enemies/enemy_bullet.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/camera.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/ui/ui.hpp"
#include "play/gameplay_controller.hpp"
#include "player/dan_controler.hpp"
#include "player/health_bar.hpp"
#include "player/player.hpp"
#include "services/object_pool.hpp"

namespace sd::test {

// Logs the template name and the game time of every showing of the entity it sits on.
class Born : public ComponentOf<Born> {
public:
  struct Entry {
    std::string name;
    double time;
  };
  static inline std::vector<Entry>* log = nullptr;
  void on_activate() override {
    if (log) log->push_back({entity().name, world().time().time});
  }
};

// What the scene is given of the level's boss bar.
struct BossBarParts {
  bool entity = true;      // gc.thanhmauBoss
  bool holder = true;      // "MauBoss"
  bool fill_child = true;  // its child "healthBarBoss"
  bool fill_image = true;  // with a filled image
  bool active = true;
  float fill = 1.f;
};

class BossFixture : public ::testing::Test {
protected:
  using Bar = BossBarParts;

  void SetUp() override {
    w.make_current();
    w.service<Prefs>().open_in_memory();
    DanControler::Instance = nullptr;  // no projectile made yet in this world
    Born::log = &born;
  }
  void TearDown() override { Born::log = nullptr; }

  void build(Bar b = Bar{}) {
    w.register_scene("Lever1", [this, b](World& wd) { author(wd, b); });
    w.load_scene("Lever1");
    frame();
  }

  void author(World& wd, const Bar& b) {
    wd.create("Main Camera").add<Camera>();
    Entity* parent_of_bar = nullptr;
    if (b.holder) parent_of_bar = holder = &wd.create("MauBoss");
    if (b.entity) {
      bar = &wd.create("thanhmauBoss", parent_of_bar ? &parent_of_bar->transform() : nullptr);
      if (b.fill_child) {
        Entity& fill = wd.create("healthBarBoss", &bar->transform());
        if (b.fill_image) {
          barFill = &fill.add<ui::Image>();
          barFill->fit = ui::ImageFit::Fill;
          barFill->set_fill_amount(b.fill);
        }
      }
      bar->set_active(b.active);
    }
    Entity& ship = wd.create("Player");
    ship.tag = "Player";
    ship.add<PlayerCs>();
    healthBar& panel = wd.create("healthBar").add<healthBar>();
    scoreLabel = &wd.create("Score").add<ui::Text>();
    panel.ScorePlayer = scoreLabel;

    GamePlayController& gc = wd.create("GamePlayController").add<GamePlayController>();
    gc.thanhmauBoss = bar;
    hitTpl = &wd.create_template("Hit");
    hitTpl->add<Born>();
    gc.ExplosionDan = hitTpl;
    for (int i = 0; i < 3; ++i) {
      Entity& d = wd.create_template("Dan" + std::to_string(i));
      d.tag = "DanEnemy";
      d.add<EnemyBullet>().speed = 2.f;
      d.add<Born>();
      dan[i] = &d;
    }
    shotTpl = &wd.create_template("Shot");
    shotTpl->tag = "BulletPlayer";
    auto& sc = shotTpl->add<CircleCollider>();
    sc.radius = 0.05f;
    sc.is_trigger = true;

    ObjectPool& pool = wd.create("ObjectPool").add<ObjectPool>();
    for (Entity* t : {hitTpl, dan[0], dan[1], dan[2], shotTpl}) pool.preload.push_back({t, 0});

    bossTpl = &wd.create_template("Boss");
    bossTpl->tag = "Boss_1";
    auto& body = bossTpl->add<CircleCollider>();
    body.radius = 0.6f;
    body.is_trigger = true;
    BossCs& boss = bossTpl->add<BossCs>();
    boss.ScoreValue = 500;
    boss.DanEnemy = dan[0];
    boss.DanEnemy1 = dan[1];
    boss.DanEnemy2 = dan[2];
  }

  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) w.frame(1.f / 60.f);
  }
  void seconds(float s) { frame(static_cast<int>(std::lround(s * 60.f))); }

  // Places a boss from the template and runs the frame in which it sets itself up. The handle
  // reads null once the boss is destroyed.
  Ref<BossCs> place(Vec3 at = {0.3f, 2.5f, 0.f}, float degrees = 0.f) {
    Entity& e = w.clone(*bossTpl, GamePlayController::Instance->Trans.get(), at, euler_z(degrees));
    frame();
    setup_time = w.time().time;  // the clock of the frame whose start step set it up
    return e.get<BossCs>();
  }
  // The newest projectile, whose damage every hit on the boss costs.
  void projectile(int damage) { w.create("Projectile").add<DanControler>().scoreDan = damage; }
  // A player shot placed on the boss; its contact comes with the next physics step.
  Entity* shoot(const Ref<BossCs>& boss, const char* tag = "BulletPlayer") {
    Entity* s = ObjectPool::Get().Take(shotTpl, boss->transform().position(), Quat{1.f, 0.f, 0.f, 0.f});
    s->tag = tag;
    return s;
  }
  // Two frames hold at least one physics step.
  void step() { frame(2); }

  // Active clones under the controller named `name` (templates give their clones their names).
  std::vector<Entity*> live(const std::string& name) {
    std::vector<Entity*> out;
    for (Transform* t : GamePlayController::Instance->Trans->children())
      if (t->entity().active_in_tree() && t->entity().name == name) out.push_back(&t->entity());
    return out;
  }
  std::size_t hits_shown() const {
    std::size_t n = 0;
    for (const Born::Entry& e : born) n += e.name == "Hit";
    return n;
  }
  int score() const { return PlayerCs::Ins->ScorePlayer; }
  const BossTally& tally() { return w.service<BossTally>(); }
  // Every bullet handed out goes back, so a test can fire many volleys.
  void clear_bullets() {
    for (int i = 0; i < 3; ++i)
      for (Entity* e : live(dan[i]->name)) ObjectPool::Get().GiveBack(*e);
  }

  World w;
  std::vector<Born::Entry> born;
  Entity* holder = nullptr;
  Entity* bar = nullptr;
  ui::Image* barFill = nullptr;
  ui::Text* scoreLabel = nullptr;
  Entity* hitTpl = nullptr;
  Entity* dan[3] = {};
  Entity* shotTpl = nullptr;
  Entity* bossTpl = nullptr;
  double setup_time = 0.0;
};

}  // namespace sd::test
