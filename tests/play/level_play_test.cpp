// The real level scene, played headless by a pilot that drags the ship under the lowest enemy
// with the mouse, the way a player's finger would (at most 0.12 units a frame). The ship is
// kept out of reach of bullets, rams and pickups so that only the offence of the first gun is
// measured: the authored guns must clear the first level's waves in about a minute.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "content/level_scene.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/camera.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/resources.hpp"
#include "play/gameplay_controller.hpp"
#include "play/spawn_enemy_path.hpp"
#include "player/guns.hpp"
#include "player/player.hpp"

namespace sd::test {
namespace {

class LevelPlayTest : public ::testing::Test {
protected:
  void SetUp() override {
    w.make_current();
    w.service<Prefs>().open_in_memory();
    w.service<Resources>().choose(STARDRIFT_SOURCE_ASSETS);
    content::register_level_support(w);
    Physics& physics = Physics::of(w);
    physics.set_layers_collide(layers::Ship, layers::EnemyBullet, false);
    physics.set_layers_collide(layers::Ship, layers::Enemy, false);
    physics.set_layers_collide(layers::Ship, layers::Pickup, false);
  }

  void play(int level) {
    w.service<Prefs>().set_int("levelgame", level);
    w.service<Prefs>().set_int("EL", 0);
    ASSERT_TRUE(w.load_scene(kLevelScene));
    pointer = {360.f, 1100.f};
    step([this](Input& in) {
      in.move_mouse(pointer);
      in.press_mouse(0);
    });
  }

  void step(const std::function<void(Input&)>& fill) {
    Input& in = w.service<Input>();
    in.begin_frame();
    fill(in);
    w.frame(1.f / 60.f);
  }

  // The lowest enemy in the view, if any.
  const Entity* lowest_enemy() const {
    const GamePlayController* gc = GamePlayController::Instance.get();
    if (!gc || !gc->Trans) return nullptr;
    const Entity* best = nullptr;
    for (const Transform* t : gc->Trans->children()) {
      const Entity& e = t->entity();
      if (!e.active() || e.tag != "enemyShip" || t->position().y > 4.6f) continue;
      if (!best || t->position().y < best->transform().position().y) best = &e;
    }
    return best;
  }

  // One frame of piloting: the pointer moves the drag target towards the x of the lowest enemy.
  void pilot_frame() {
    const PlayerCs* ship = PlayerCs::Ins.get();
    const Entity* target = lowest_enemy();
    if (ship && target) {
      const float want = target->transform().position().x - ship->PlayerPos.x;
      pointer.x += std::clamp(want, -0.12f, 0.12f) * 128.f;
    }
    step([this](Input& in) { in.move_mouse(pointer); });
  }

  // Plays until the script's enemies are all dead or `seconds` have passed; the seconds taken.
  float clear(float seconds) {
    const double t0 = w.time().time;
    const int frames = static_cast<int>(seconds * 60.f);
    for (int i = 0; i < frames && SpawnEnemyPath::Ins && SpawnEnemyPath::Ins->tong > 0; ++i) pilot_frame();
    return static_cast<float>(w.time().time - t0);
  }

  World w;
  Vec2 pointer{0.f};
};

TEST_F(LevelPlayTest, TheFirstLevelIsClearedInAboutAMinuteWithTheFirstGun) {
  play(1);
  const float taken = clear(120.f);
  const SpawnEnemyPath& spawner = *SpawnEnemyPath::Ins;
  EXPECT_EQ(spawner.tong, 0) << "enemies left after " << taken << " s";
  // A pilot that never misses takes less than half the time a player does.
  EXPECT_LE(taken, 45.f);
  EXPECT_GE(taken, 15.f) << "not a walk-over either";
  EXPECT_EQ(w.service<Prefs>().get_int("MaxLevel", 0), 2) << "the last death won the level";
  EXPECT_EQ(PlayerCs::Ins->IdGun, 0);
  EXPECT_GT(PlayerCs::Ins->ScorePlayer, 0);
}

TEST_F(LevelPlayTest, ShotsAndLaserKillTheEnemiesTheyReach) {
  play(2);
  // The laser at its top level, by the level-up key and a gun switch through the controller.
  ASSERT_TRUE(PlayerCs::Ins->ChangeGun2());
  for (int i = 0; i < 2; ++i) GunController::Ins->ChangeLeverGun();
  const int tong = SpawnEnemyPath::Ins->tong;
  clear(20.f);
  EXPECT_LT(SpawnEnemyPath::Ins->tong, tong);
  EXPECT_GE(SpawnEnemyPath::Ins->_indexTurnEnemy, 2) << "waves advance as enemies die";
}

}  // namespace
}  // namespace sd::test
