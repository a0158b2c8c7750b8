// A small scene for the ship's boss-time arsenal: the camera, the gameplay controller (the parent
// of pooled clones), the pool, the ship's PlayerCs (whose status and id the spread emitter reads)
// and, switched off, a launcher and a spread emitter. Projectile templates log every take.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/camera.hpp"
#include "platform/storage/prefs.hpp"
#include "play/gameplay_controller.hpp"
#include "player/dan_controler.hpp"
#include "player/player.hpp"
#include "player/rockets.hpp"
#include "player/shots.hpp"
#include "player/spread_emitter.hpp"
#include "services/object_pool.hpp"

namespace sd::test {

// Records every take of the template it sits on: which template, where and how turned.
class TakeLog : public ComponentOf<TakeLog> {
public:
  struct Entry {
    int kind;
    Entity* clone;
    Vec3 position;
    Quat rotation;
    long long frame;
  };
  static inline std::vector<Entry>* log = nullptr;
  int kind = 0;
  void on_activate() override {
    if (log)
      log->push_back({kind, &entity(), transform().position(), transform().rotation(), world().time().frame_count});
  }
};

class ArsenalFixture : public ::testing::Test {
protected:
  void SetUp() override {
    w.make_current();
    TakeLog::log = &taken;
    w.service<Prefs>().open_in_memory();
    w.create("Main Camera").add<Camera>();
    gc = &w.create("GamePlayController").add<GamePlayController>();
    pool = &ObjectPool::Get();
    Entity& ship = w.create("Player");
    ship.tag = "Player";
    player = &ship.add<PlayerCs>();

    for (int k = 0; k < 4; ++k) kinds.push_back(&shot_template("Kind" + std::to_string(k), k));
    rocketTpl = &w.create_template("Rocket");
    rocketTpl->tag = "BulletPlayer";
    rocketTpl->add<BullPlay3Cs>().scoreDan = 20;
    DanControler& dan = rocketTpl->add<DanControler>();
    dan.speed = 6.f;
    dan.scoreDan = 20;
    dan._typeDan = DanControler::TypeDan::Dan4;
    rocketTpl->add<ReturnOutsideView>();
    rocketTpl->add<TakeLog>().kind = 9;
    pool->MakePool(rocketTpl, 6);

    Entity& l = w.create("Launcher");
    l.transform().set_position({0.5f, -3.f, 0.f});
    l.set_active(false);
    launcher = &l.add<DanRocket>();
    launcher->rocket = rocketTpl;

    Entity& e = w.create("Emitter");
    e.transform().set_position({0.f, -3.f, 0.f});
    e.set_active(false);
    emitter = &e.add<BulletPlayer>();
    for (int k = 0; k < 3; ++k) emitter->bullet_player.emplace_back(kinds[static_cast<std::size_t>(k)]);
    frame();
  }
  void TearDown() override { TakeLog::log = nullptr; }

  // A straight shot that stands still where it is fired, with the damage holder every player
  // projectile carries.
  Entity& shot_template(const std::string& name, int kind) {
    Entity& t = w.create_template(name);
    t.tag = "BulletPlayer";
    t.add<BullPlay1Cs>().speed = 0.f;
    t.add<TakeLog>().kind = kind;
    DanControler& dan = t.add<DanControler>();
    dan.speed = 0.f;
    pool->MakePool(&t, 8);
    return t;
  }

  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) w.frame(1.f / 60.f);
  }
  long long now() const { return w.time().frame_count; }
  std::vector<TakeLog::Entry> taken_of(int kind) const {
    std::vector<TakeLog::Entry> out;
    for (const auto& e : taken)
      if (e.kind == kind) out.push_back(e);
    return out;
  }

  World w;
  std::vector<TakeLog::Entry> taken;
  GamePlayController* gc = nullptr;
  ObjectPool* pool = nullptr;
  PlayerCs* player = nullptr;
  std::vector<Entity*> kinds;  // shot templates of kinds 0 to 3 (the emitter holds 0 to 2)
  Entity* rocketTpl = nullptr;
  DanRocket* launcher = nullptr;
  BulletPlayer* emitter = nullptr;
};

}  // namespace sd::test
