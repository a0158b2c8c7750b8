#include <gtest/gtest.h>

#include <cmath>

#include "platform/emitter/bullet_emitter.hpp"

namespace sd {
namespace {

struct Made {
  Vec3 pos;
  float angle;
  float speed;
};

class EmitterTest : public ::testing::Test {
protected:
  void SetUp() override {
    w.make_current();
    BulletEmitter::spawner = [this](Entity& tpl, Vec3 p, const Quat& r, float speed) -> Entity* {
      Entity& e = w.clone(tpl, nullptr, p, r);
      float a = e.transform().euler_angles().z;
      if (a > 180.f) a -= 360.f;
      made.push_back({p, a, speed});
      return &e;
    };
    bullet = &w.create_template("Bullet");
    Entity& g = w.create("Group");
    g.transform().set_position({0.f, 2.f, 0.f});
    em = &g.add<BulletEmitter>();
    em->target_tag = "Player";
    em->bullet_tag = "DanEnemy";
  }
  void TearDown() override { BulletEmitter::spawner = nullptr; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.frame(1.f / 60.f);
  }
  BulletPattern pattern(BulletPattern::Kind k, int count, float angle, float arc) {
    BulletPattern p;
    p.kind = k;
    p.bullet = bullet;
    p.count = count;
    p.angle = angle;
    p.arc = arc;
    return p;
  }

  World w;
  Entity* bullet = nullptr;
  BulletEmitter* em = nullptr;
  std::vector<Made> made;
};

TEST_F(EmitterTest, FanSpreadsEvenlyAndTagsItsBullets) {
  em->patterns = {pattern(BulletPattern::Kind::Fan, 5, 0.f, 60.f)};
  em->patterns[0].speed = 3.5f;
  em->begin();
  ASSERT_EQ(made.size(), 5u);
  const float want[] = {-30, -15, 0, 15, 30};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(made[i].angle, want[i], 1e-3f);
    EXPECT_EQ(made[i].speed, 3.5f);
  }
  EXPECT_EQ(w.first_tagged("DanEnemy") != nullptr, true);
  EXPECT_EQ(em->bullets_fired(), 5);
}

TEST_F(EmitterTest, RingCoversTheCircle) {
  em->patterns = {pattern(BulletPattern::Kind::Ring, 8, 10.f, 0.f)};
  em->begin();
  ASSERT_EQ(made.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    float want = 10.f + 45.f * static_cast<float>(i);
    if (want > 180.f) want -= 360.f;
    EXPECT_NEAR(made[i].angle, want, 1e-3f);
  }
}

TEST_F(EmitterTest, AimedPatternPointsAtTheTargetAtFiringTime) {
  Entity& ship = w.create("Ship");
  ship.tag = "Player";
  ship.transform().set_position({2.f, 0.f, 0.f});  // down and to the right of (0, 2)
  em->patterns = {pattern(BulletPattern::Kind::Aimed, 1, 0.f, 0.f)};
  em->begin();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_NEAR(made[0].angle, 45.f, 1e-3f);
  // A bullet rotated a flies along (sin a, -cos a): towards the ship.
  const float a = glm::radians(made[0].angle);
  const Vec3 dir{std::sin(a), -std::cos(a), 0.f};
  EXPECT_NEAR(glm::dot(dir, glm::normalize(ship.transform().position() - Vec3{0, 2, 0})), 1.f, 1e-5f);
}

TEST_F(EmitterTest, SpiralRepeatsAndBeginWhileRunningIsIgnored) {
  BulletPattern p = pattern(BulletPattern::Kind::Spiral, 4, 0.f, 0.f);
  p.step = 30.f;
  p.shot_delay = 0.1f;
  em->patterns = {p};
  em->begin();
  EXPECT_TRUE(em->running());
  em->begin();  // ignored
  EXPECT_EQ(made.size(), 1u);
  frames(30);
  ASSERT_EQ(made.size(), 4u);
  EXPECT_NEAR(made[3].angle, 90.f, 1e-3f);
  EXPECT_FALSE(em->running());
  em->begin();
  EXPECT_EQ(made.size(), 5u) << "begun again once done";
}

TEST_F(EmitterTest, StopAndDeactivationEndTheSequence) {
  BulletPattern p = pattern(BulletPattern::Kind::Fan, 1, 0.f, 0.f);
  p.repeats = 10;
  p.shot_delay = 0.1f;
  em->patterns = {p};
  em->begin();
  frames(7);
  em->stop();
  const std::size_t n = made.size();
  frames(60);
  EXPECT_EQ(made.size(), n);
  em->begin();
  em->entity().set_active(false);
  frames(60);
  EXPECT_FALSE(em->running());
  em->entity().set_active(true);
  em->begin();
  EXPECT_TRUE(em->running());
}

TEST_F(EmitterTest, MissingBulletTemplateFiresNothing) {
  em->patterns = {pattern(BulletPattern::Kind::Ring, 6, 0.f, 0.f)};
  em->patterns[0].bullet = nullptr;
  em->begin();
  frames(5);
  EXPECT_TRUE(made.empty());
}

}  // namespace
}  // namespace sd
