// A small scene around the player's ship for headless tests: the camera, the gameplay
// controller (the parent of pooled clones), the pool, and a ship with its gun controller, a
// spread gun, a single-shot gun and a laser gun with three laser entities. Shot templates
// count their showings; input is filled directly into the Input service before each frame.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/input/input.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/camera.hpp"
#include "play/gameplay_controller.hpp"
#include "player/guns.hpp"
#include "player/player.hpp"
#include "player/shots.hpp"
#include "services/object_pool.hpp"

namespace sd::test {

// Records every showing of the shot it sits on.
class ShotLog : public ComponentOf<ShotLog> {
public:
  struct Entry {
    const Entity* shot;
    int level;
    Vec3 position;
    float angle;  // degrees about z, in (-180, 180]
    long long frame;
  };
  static inline std::vector<Entry>* log = nullptr;
  int level = 0;
  void on_activate() override {
    if (!log) return;
    float a = transform().euler_angles().z;
    if (a > 180.f) a -= 360.f;
    log->push_back({&entity(), level, transform().position(), a, world().time().frame_count});
  }
};

class ShipFixture : public ::testing::Test {
protected:
  void SetUp() override {
    w.make_current();
    ShotLog::log = &shots;
  }
  void TearDown() override { ShotLog::log = nullptr; }

  // Builds the scene (with `extra` authoring more into it) and runs its first frame.
  void build(std::function<void(World&)> extra = {}) {
    w.register_scene("Ship", [this, extra = std::move(extra)](World& wd) {
      author(wd);
      if (extra) extra(wd);
    });
    w.load_scene("Ship");
    frame();
  }

  void author(World& wd) {
    wd.create("Main Camera").add<Camera>();
    wd.create("GamePlayController").add<GamePlayController>();
    wd.create("ObjectPool").add<ObjectPool>();
    Entity& s = wd.create("Player");
    s.tag = "Player";
    s.transform().set_position(start);
    player = &s.add<PlayerCs>();
    player->speed = speed;
    guns = &s.add<GunController>();
    for (int g = 0; g < 3; ++g) {
      Entity& ge = wd.create("Gun_" + std::to_string(g), &s.transform());
      ge.transform().set_local_position({0.f, 0.4f, 0.f});
      ge.set_active(false);
      gunEntity[g] = &ge;
      if (with_slots > g) guns->Gun_player.emplace_back(&ge);
    }
    gun1 = &gunEntity[0]->add<Gun1>();
    gun2 = &gunEntity[1]->add<Gun2>();
    gun3 = &gunEntity[2]->add<Gun3>();
    gun1->frequency = 0.25f;
    gun2->frequency = 0.4f;
    for (int l = 0; l < 3; ++l) {
      shotTpl[0][l] = &shot(wd, "Spread", l);
      shotTpl[1][l] = &shot(wd, "Single", l);
      gun1->Bullet.emplace_back(shotTpl[0][l]);
      gun2->Bullet.emplace_back(shotTpl[1][l]);
      Entity& laser = wd.create("Laser_" + std::to_string(l), &gunEntity[2]->transform());
      laser.set_active(l == 0);
      laserEntity[l] = &laser;
      gun3->Laser.emplace_back(&laser);
    }
  }

  Entity& shot(World& wd, const char* name, int level) {
    Entity& t = wd.create_template(std::string(name) + std::to_string(level));
    t.tag = "BulletPlayer";
    t.add<BullPlay1Cs>().speed = 0.f;  // stays where it was fired
    t.add<ShotLog>().level = level;
    return t;
  }

  // One frame; `fill` adds this frame's input after the frame's flags are cleared.
  void frame(int n = 1, const std::function<void(Input&)>& fill = {}) {
    for (int i = 0; i < n; ++i) {
      Input& in = w.service<Input>();
      in.begin_frame();
      if (fill) fill(in);
      w.frame(1.f / 60.f);
    }
  }

  Vec2 pixels(Vec2 world) const { return Camera::main()->world_to_screen({world.x, world.y, 0.f}); }
  Vec3 ship_pos() const { return player->transform().position(); }
  int shots_since(long long frame_from) const {
    int n = 0;
    for (const auto& e : shots)
      if (e.frame >= frame_from) ++n;
    return n;
  }
  long long now() const { return w.time().frame_count; }

  World w;
  Vec3 start{0.f, -3.f, 0.f};
  float speed = 24.f;
  int with_slots = 3;  // how many gun slots the controller is given
  std::vector<ShotLog::Entry> shots;
  PlayerCs* player = nullptr;
  GunController* guns = nullptr;
  Entity* gunEntity[3] = {};
  Gun1* gun1 = nullptr;
  Gun2* gun2 = nullptr;
  Gun3* gun3 = nullptr;
  Entity* shotTpl[2][3] = {};
  Entity* laserEntity[3] = {};
};

}  // namespace sd::test
