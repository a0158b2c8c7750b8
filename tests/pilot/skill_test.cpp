// The pilot's skill models in a small level of their own: a ship, the camera and, when the test
// sends it, one bullet coming straight at the ship. The pilot's hook runs before every frame as
// the run loop runs it, and the test reads the steering finger (the pointer) it moves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "content/level_scene.hpp"
#include "pilot/autopilot.hpp"
#include "platform/app/app.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/camera.hpp"
#include "platform/storage/resources.hpp"
#include "words/scenes.hpp"

namespace sd::pilot {
namespace {

constexpr float kDt = 1.f / 60.f;
constexpr Vec2 kShip{0.f, -3.2f};

class SkillRig {
public:
  SkillRig(const SkillModel& model, std::uint64_t pilot_seed) {
    w.make_current();
    w.service<Resources>().choose(STARDRIFT_SOURCE_ASSETS);
    w.register_scene(kLevelScene, [](World& wd) {
      Entity& cam = wd.create("Main Camera");
      cam.transform().set_position({0.f, 0.f, -10.f});
      cam.add<Camera>();
      Entity& ship = wd.create("Player");
      ship.tag = "Player";
      ship.layer = layers::Ship;
      ship.add<CircleCollider>().radius = 0.2f;
      ship.transform().set_position({kShip.x, kShip.y, 0.f});
    });
    EXPECT_TRUE(w.load_scene(kLevelScene));
    w.random().seed_with(7);
    pilot = &install_autopilot(w);
    pilot->set_skill(model, pilot_seed);
    pilot->set_role(Role::Player);
  }

  // A bullet that stays where it is, `x` units beside the ship: never in its way unless it goes
  // there.
  void park_bullet(float x) {
    Entity& shot = w.create("parked");
    shot.layer = layers::EnemyBullet;
    shot.add<CircleCollider>().radius = 0.1f;
    shot.transform().set_position({kShip.x + x, kShip.y, 0.f});
  }

  // The bullet comes down the ship's lane at 2.5 units a second, 0.56 s away.
  void send_bullet() {
    Entity& shot = w.create("dan");
    shot.layer = layers::EnemyBullet;
    shot.add<CircleCollider>().radius = 0.1f;
    shot.transform().set_position({kShip.x, -1.8f, 0.f});
    sent = true;
  }

  // One frame; returns the pointer's place in world units.
  Vec2 frame() {
    Input& in = w.service<Input>();
    in.begin_frame();
    for (auto& hook : w.service<FrameHooks>().before_frame) hook(w);
    if (Entity* bullet = sent ? w.find("dan") : nullptr) {  // until the world is done with it
      const Vec3 p = bullet->transform().position();
      bullet->transform().set_position({p.x, p.y - 2.5f * kDt, 0.f});
    }
    w.frame(kDt);
    const Vec3 p = Camera::main()->screen_to_world(in.mouse_position());
    return {p.x, p.y};
  }

  World w;
  Autopilot* pilot = nullptr;
  bool sent = false;
};

// The shipped model `name`.
SkillModel shipped(const char* name) {
  World w;
  w.make_current();
  w.service<Resources>().choose(STARDRIFT_SOURCE_ASSETS);
  return skill_model(load_pilot_tuning(w), name);
}

// Frames from the bullet's arrival until the finger first moves (-1: it never did in 2 s), with
// a bullet parked `parked` units to the right of the ship (0: none).
int frames_until_it_moves(const SkillModel& model, float parked = 0.f) {
  SkillRig rig(model, 1);
  Vec2 rest{0.f};
  for (int i = 0; i < 30; ++i) rest = rig.frame();  // the finger goes down and stays
  if (parked != 0.f) rig.park_bullet(parked);
  rig.send_bullet();
  for (int i = 1; i <= 120; ++i)
    if (glm::length(rig.frame() - rest) > 0.01f) return i;
  return -1;
}

// Only the delay differs from the expert: the same horizon, no noise, no wrong moves.
SkillModel only_late(const SkillModel& model, const SkillModel& expert) {
  SkillModel m = expert;
  m.name = model.name;
  m.reaction = model.reaction;
  return m;
}

TEST(SkillModelTest, TheShippedModelsAreOrderedFromCasualToExpert) {
  const SkillModel casual = shipped("casual"), steady = shipped("steady"), expert = shipped("expert");
  EXPECT_NEAR(casual.reaction, 0.4f, 0.05f);
  EXPECT_LE(casual.finger_speed, 5.f);
  EXPECT_FALSE(casual.pickups);
  EXPECT_EQ(casual.items, ItemUse::Never);
  EXPECT_NEAR(steady.reaction, 0.25f, 0.05f);
  EXPECT_GE(steady.finger_speed, 6.f);
  EXPECT_LE(steady.finger_speed, 8.f);
  EXPECT_EQ(steady.items, ItemUse::Crowded);
  // The expert is the autopilot as it always played: no delay, no limit, no noise.
  const PilotTuning defaults;
  EXPECT_EQ(expert.reaction, 0.f);
  EXPECT_EQ(expert.finger_speed, 0.f);
  EXPECT_EQ(expert.horizon, defaults.horizon);
  EXPECT_EQ(expert.aim_noise + expert.dodge_noise + expert.mistakes, 0.f);
  EXPECT_TRUE(expert.pickups);
  EXPECT_EQ(expert.items, ItemUse::Always);
}

TEST(SkillModelTest, ALatePilotDodgesAboutItsDelayAfterTheExpert) {
  const SkillModel expert = shipped("expert");
  const int at_once = frames_until_it_moves(expert);
  EXPECT_GE(at_once, 1);
  EXPECT_LE(at_once, 2) << "the expert moves in the frame it sees the bullet, or the next";
  for (const char* name : {"steady", "casual"}) {
    const SkillModel late = only_late(shipped(name), expert);
    const int delay = static_cast<int>(std::lround(late.reaction * 60.f));
    const int frames = frames_until_it_moves(late);
    EXPECT_GE(frames, delay) << name;
    EXPECT_LE(frames, delay + 3) << name;
  }
}

// A pilot that heeds only the nearest bullet watches the parked one, 1 unit away, until the one
// coming down its lane (1.4 units away at first, 2.5 units a second) is the nearer.
TEST(SkillModelTest, APilotOfLittleAttentionHeedsOnlyTheNearestBullets) {
  SkillModel model = shipped("expert");
  const int heeding_all = frames_until_it_moves(model, 1.f);
  model.attention = 1;
  const int heeding_one = frames_until_it_moves(model, 1.f);
  ASSERT_GE(heeding_all, 1);
  EXPECT_LE(heeding_all, 2);
  EXPECT_GE(heeding_one, 9) << "the lane bullet is the nearer after about 10 frames";
  EXPECT_LE(heeding_one, 14);
  model.attention = 2;
  EXPECT_EQ(frames_until_it_moves(model, 1.f), heeding_all) << "room for both: it heeds both";
}

// Heeding few bullets does not hide a full screen: the crowd that calls for the items counts
// every bullet near the ship, for a late pilot as for the expert.
TEST(SkillModelTest, APilotOfLittleAttentionStillSeesACrowdedScreen) {
  for (const char* name : {"expert", "steady"}) {
    SkillModel model = shipped(name);
    model.attention = 1;
    SkillRig rig(model, 1);
    for (int i = 0; i < 30; ++i) rig.frame();
    for (float x : {-1.5f, -1.f, -0.6f, 0.6f, 1.f, 1.5f}) rig.park_bullet(x);
    rig.park_bullet(4.f);  // beyond the crowd's reach
    for (int i = 0; i < 30; ++i) rig.frame();
    ASSERT_LT(rig.pilot->tuning.crowd_radius, 4.f);
    EXPECT_EQ(rig.pilot->crowd_seen(), 6) << name;
  }
}

TEST(SkillModelTest, TheFingerNeverOutrunsItsSpeedLimit) {
  // The fastest the finger moves in a frame, and how far it goes, over the second after the
  // bullet comes (one world at a time: the camera is the world's).
  struct Moves {
    float fastest = 0.f, moved = 0.f;
  };
  auto moves = [](const SkillModel& model) {
    SkillRig rig(model, 1);
    Vec2 at{0.f};
    for (int i = 0; i < 30; ++i) at = rig.frame();  // the finger goes down and stays
    rig.send_bullet();
    Moves m;
    for (int i = 0; i < 60; ++i) {
      const Vec2 next = rig.frame();
      m.fastest = std::max(m.fastest, glm::length(next - at));
      m.moved += glm::length(next - at);
      at = next;
    }
    return m;
  };
  SkillModel model = shipped("expert");
  const Moves unlimited = moves(model);
  model.finger_speed = 5.f;
  const Moves limited = moves(model);
  const float most = 5.f * kDt;
  EXPECT_GT(unlimited.fastest, most * 1.5f) << "the dodge asks for a faster finger than the limit";
  EXPECT_LE(limited.fastest, most * 1.001f);
  EXPECT_GT(limited.moved, 0.3f) << "the limited finger still dodges";
}

// The casual model's noise and wrong moves come from the pilot's own random source: the world's
// draws after a noisy run are those of a world nobody else drew from, while two pilot seeds
// steer differently.
TEST(SkillModelTest, ThePilotsNoiseLeavesTheWorldsRandomDrawsAlone) {
  const SkillModel casual = shipped("casual");
  ASSERT_GT(casual.dodge_noise, 0.f);
  std::vector<std::vector<Vec2>> paths;
  for (const std::uint64_t seed : {1u, 2u}) {
    SkillRig rig(casual, seed);
    rig.send_bullet();
    std::vector<Vec2> path;
    path.reserve(240);
    for (int i = 0; i < 240; ++i) path.push_back(rig.frame());
    paths.push_back(path);
    Random untouched(7);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rig.w.random().value(), untouched.value()) << "pilot seed " << seed;
  }
  EXPECT_NE(paths[0], paths[1]) << "the pilot's own seed moves its noise";
}

}  // namespace
}  // namespace sd::pilot
