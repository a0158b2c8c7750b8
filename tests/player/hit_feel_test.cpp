// What the ship's hit does beyond the health: the picture's jolt (with the screen-shake setting,
// never moving the camera the drags read) and the pulse asked of the phone or the controller
// (with the vibration setting), played through real contacts in the level scene.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/results_fixture.hpp"
#include "platform/input/haptics.hpp"
#include "words/pref_keys.hpp"

namespace sd::test {
namespace {

// Stands in for a backend's device: keeps every pulse that reaches it.
class DeviceLog : public Haptics {
public:
  std::vector<Pulse> played;

protected:
  void play(const Pulse& p) override { played.push_back(p); }
};

class HitFeelTest : public ResultsFixture {
protected:
  void SetUp() override {
    ResultsFixture::SetUp();
    device = &w.set_service<Haptics>(std::make_unique<DeviceLog>());
  }
  Camera& camera() { return *w.find("Main Camera")->get<Camera>(); }
  CameraShake& shaker() { return *CameraShake::Ins; }

  // The largest picture offset seen over the next `frames` frames.
  float largest_offset(int frames) {
    float most = 0.f;
    for (int i = 0; i < frames; ++i) {
      frame();
      most = std::max(most, glm::length(camera().picture_offset));
    }
    return most;
  }

  DeviceLog* device = nullptr;
};

TEST_F(HitFeelTest, ABulletHitJoltsAndPulsesAsTheSettingsSay) {
  const struct { int shake, vibration; } cases[] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("ScreenShake " + std::to_string(c.shake) + ", Vibration " + std::to_string(c.vibration));
    device->played.clear();
    pref(keys::ScreenShake.name.data(), c.shake);
    pref(keys::Vibration.name.data(), c.vibration);
    script(1, "0,0,0");
    build();
    const std::int64_t asked = w.service<Haptics>().pulses();
    const Vec3 rest = camera().transform().local_position();
    bullet_at(ship_at());
    frame();
    ASSERT_EQ(gc().cur_Health, 65.f) << "the bullet hit";
    const float most = largest_offset(6);
    if (c.shake) {
      EXPECT_GT(most, 0.05f) << "the picture jolts";
      EXPECT_LE(most, shaker().joltAmount + 1e-5f);
    } else {
      EXPECT_EQ(most, 0.f) << "the setting keeps the picture still";
      EXPECT_EQ(camera().transform().local_position(), rest) << "and the camera";
    }
    frame(static_cast<int>(shaker().joltTime * 60.f) + 2);
    EXPECT_EQ(camera().picture_offset, Vec2(0.f)) << "the jolt dies away to nothing";
    EXPECT_EQ(camera().transform().local_position(), rest);

    if (c.vibration) {
      ASSERT_EQ(device->played.size(), 1u) << "one pulse for one hit";
      EXPECT_EQ(device->played[0].milliseconds, healthBar::kHitPulse.milliseconds);
      EXPECT_FLOAT_EQ(device->played[0].strength, healthBar::kHitPulse.strength);
      EXPECT_EQ(w.service<Haptics>().pulses(), asked + 1);
    } else {
      EXPECT_TRUE(device->played.empty()) << "the setting asks for no pulse";
      EXPECT_EQ(w.service<Haptics>().pulses(), asked);
    }
  }
}

// The jolt moves only the picture: a point of the view maps to the same world point during it,
// so a drag that began before the hit goes on where it was.
TEST_F(HitFeelTest, TheJoltLeavesTheViewToWorldMappingAlone) {
  script(1, "0,0,0");
  build();
  const Vec3 before = camera().screen_to_world({360.f, 900.f});
  shaker().shake = 0.f;  // the old random shake does move the camera: keep it out of this
  shaker().Jolt();
  frame(2);
  ASSERT_NE(camera().picture_offset, Vec2(0.f));
  EXPECT_EQ(camera().screen_to_world({360.f, 900.f}), before);
}

// A ram knocks like a bullet; the boss's fatal touch asks for the long full pulse.
TEST_F(HitFeelTest, ARamAndTheBossTouchPulseTheirOwnWay) {
  script(1, "0,0,0");
  build();
  enemy_at(ship_at());
  frame(2);
  ASSERT_EQ(device->played.size(), 1u);
  EXPECT_EQ(device->played.back().milliseconds, healthBar::kHitPulse.milliseconds);

  Entity& boss = w.create("Boss");
  boss.tag = "Boss_1";
  boss.layer = layers::Enemy;
  auto& body = boss.add<CircleCollider>();
  body.radius = 0.3f;
  body.is_trigger = true;
  boss.transform().set_position(ship_at());
  frame(2);
  ASSERT_EQ(device->played.size(), 2u);
  EXPECT_EQ(device->played.back().milliseconds, healthBar::kDeathPulse.milliseconds);
  EXPECT_FLOAT_EQ(device->played.back().strength, 1.f);
}

// The pause stops a jolt with the shake: at time scale 0 it would never run down.
TEST_F(HitFeelTest, StillEndsTheJoltAndTheShake) {
  script(1, "0,0,0");
  build();
  shaker().shake = 0.05f;
  shaker().Jolt();
  frame();
  ASSERT_NE(camera().picture_offset, Vec2(0.f));
  shaker().Still();
  EXPECT_EQ(shaker().jolt, 0.f);
  EXPECT_EQ(shaker().shake, 0.f);
  EXPECT_EQ(camera().picture_offset, Vec2(0.f));
}

// What a pulse request becomes before it reaches a device.
TEST(HapticsTest, APulseIsHeldToItsRangeAndOneOfNoStrengthIsNone) {
  const struct {
    int ms;
    float strength;
    bool counted;
    int want_ms;
    float want_strength;
  } cases[] = {
      {70, 0.7f, true, 70, 0.7f},         {0, 0.5f, true, 1, 0.5f}, {-40, 0.5f, true, 1, 0.5f},
      {5000, 2.f, true, 1000, 1.f},       {70, 0.f, false, 0, 0.f}, {70, -1.f, false, 0, 0.f},
      {70, std::nanf(""), false, 0, 0.f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ms) + " ms at " + std::to_string(c.strength));
    DeviceLog h;
    h.pulse(c.ms, c.strength);
    EXPECT_EQ(h.pulses(), c.counted ? 1 : 0);
    ASSERT_EQ(h.played.size(), c.counted ? 1u : 0u);
    if (!c.counted) continue;
    EXPECT_EQ(h.played[0].milliseconds, c.want_ms);
    EXPECT_FLOAT_EQ(h.played[0].strength, c.want_strength);
    EXPECT_EQ(h.last().milliseconds, c.want_ms);
  }
}

}  // namespace
}  // namespace sd::test
