// The ship's guns as they are heard in the real level scene: every gun that fires shots, the
// spread emitter and the rockets at once, each as fast as it can, make no more than eight shot
// sounds a second, quieter than the other effects and each at a pitch of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/game_world.hpp"
#include "common/play_log.hpp"
#include "content/level_scene.hpp"
#include "platform/physics/physics.hpp"
#include "play/gameplay_controller.hpp"
#include "player/guns.hpp"
#include "player/player.hpp"
#include "player/rockets.hpp"
#include "services/sound.hpp"

namespace sd::test {
namespace {

class GunSoundTest : public GameWorldTest {
protected:
  void SetUp() override {
    GameWorldTest::SetUp();
    if (HasFatalFailure()) return;
    log = &PlayLog::install(w);
    content::register_level_support(w);
    // The ship is kept out of harm's way: only its guns are listened to.
    Physics& physics = Physics::of(w);
    physics.set_layers_collide(layers::Ship, layers::EnemyBullet, false);
    physics.set_layers_collide(layers::Ship, layers::Enemy, false);
    physics.set_layers_collide(layers::Ship, layers::Pickup, false);
    w.service<Prefs>().set_int("levelgame", 1);
    w.service<Prefs>().set_int("EL", 0);
    ASSERT_TRUE(w.load_scene(kLevelScene));
    frame();
  }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      w.frame(1.f / 60.f);
      count_new_projectiles();
    }
  }
  // Player projectiles that came into play since the last frame.
  void count_new_projectiles() {
    std::set<const Entity*> now;
    for (const Transform* t : GamePlayController::Instance->Trans->children()) {
      const Entity& e = t->entity();
      if (e.tag == "BulletPlayer" && e.active()) now.insert(&e);
    }
    for (const Entity* e : now)
      if (!in_play_.count(e)) ++fired;
    in_play_ = std::move(now);
  }

  PlayLog* log = nullptr;
  int fired = 0;

private:
  std::set<const Entity*> in_play_;
};

TEST_F(GunSoundTest, EveryGunFiringAtOnceIsHeardAtMostEightTimesASecond) {
  // Both guns that fire shots, each every frame, and the boss armament (rockets and the spread).
  GunController& guns = *GunController::Ins;
  for (std::size_t g : {0u, 1u}) {
    Entity& gun = *guns.Gun_player[g];
    gun.set_active(false);
    gun.get<Gun_PlayerCs>()->frequency = 1.f / 60.f;
    gun.set_active(true);
  }
  PlayerCs::Ins->bullet->set_active(true);
  frame(60);  // the rockets' first salvo is on its way
  const long long rockets_before = w.service<RocketCount>().fired;
  const std::size_t heard_before = log->starts.size();
  fired = 0;
  const double from = w.time().unscaled_time;
  frame(60);
  // Up to four shots a frame, the spread and the rockets, as far as the pools hold them: more
  // than ten times what is heard.
  EXPECT_GT(fired, 100);
  EXPECT_GT(w.service<RocketCount>().fired, rockets_before);

  std::vector<PlayLog::Start> shots;
  for (std::size_t i = heard_before; i < log->starts.size(); ++i)
    if (log->starts[i].clip == "Danplayer") shots.push_back(log->starts[i]);
  EXPECT_GE(shots.size(), 7u);
  EXPECT_LE(shots.size(), 8u);
  for (std::size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(shots[i].at, from);
    if (i > 0) {
      EXPECT_GE(shots[i].at - shots[i - 1].at, 0.125 - 1e-4);
    }
    EXPECT_EQ(shots[i].bus, Bus::Effects);
    EXPECT_FLOAT_EQ(shots[i].volume, SoundController::kShotGain);
    EXPECT_GE(shots[i].pitch, 1.f - SoundController::kShotPitchSpread);
    EXPECT_LE(shots[i].pitch, 1.f + SoundController::kShotPitchSpread);
  }
  const auto [low, high] =
      std::minmax_element(shots.begin(), shots.end(), [](const auto& a, const auto& b) { return a.pitch < b.pitch; });
  EXPECT_GT(high->pitch - low->pitch, 0.02f) << "the pitch varies from shot to shot";
  // The level's call at the start played at the full effects volume, above the shots'.
  ASSERT_EQ(log->count("Ready"), 1);
  EXPECT_GT(log->of("Ready")[0].volume, shots[0].volume);
}

// A gun at the rate the ship is tuned to, slower than the limit, is heard every time it fires:
// the first gun's volleys, one every 0.2 s.
TEST_F(GunSoundTest, TheFirstGunIsHeardAsItFires) {
  const Gun_PlayerCs& gun = *GunController::Ins->Gun_player[0]->get<Gun_PlayerCs>();
  ASSERT_TRUE(GunController::Ins->Gun_player[0]->active()) << "the ship starts with its first gun";
  ASSERT_GE(gun.frequency, 1.f / SoundController::kShotsPerSecond);
  const std::size_t before = static_cast<std::size_t>(log->count("Danplayer"));
  frame(120);
  const int volleys = static_cast<int>(2.f / gun.frequency);
  const int heard = log->count("Danplayer") - static_cast<int>(before);
  EXPECT_GE(heard, volleys - 1);
  EXPECT_LE(heard, volleys + 1);
}

}  // namespace
}  // namespace sd::test
