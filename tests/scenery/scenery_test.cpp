#include <gtest/gtest.h>

#include "platform/render/render.hpp"
#include "play/gameplay_controller.hpp"
#include "scenery/effects.hpp"
#include "scenery/scrolling_background.hpp"
#include "scenery/spinners.hpp"
#include "services/object_pool.hpp"

namespace sd {
namespace {

class SceneryTest : public ::testing::Test {
protected:
  void SetUp() override { w.make_current(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.frame(1.f / 60.f);
  }
  World w;
};

TEST_F(SceneryTest, ScrollsFollowTheGameClockAndSpinnersTheirRules) {
  Entity& bg = w.create("Bg");
  auto& q = bg.add<QuadRenderer>();
  q.set_material(Material::make());
  bg.add<ScrollingBackground1>().speed = 0.5f;
  Entity& planet = w.create("Planet");
  planet.add<earthxoay>().speed = 0.1f;
  Entity& deco = w.create("Deco");
  deco.add<rotate>().speed = 30;
  frames(60);
  EXPECT_NEAR(q.material().texture_offset.y, 0.5f, 1e-3f);
  EXPECT_NEAR(q.material().texture_offset.x, 0.f, 1e-6f);
  EXPECT_NEAR(planet.transform().euler_angles().z, 360.f - 6.f, 1e-2f) << "0.1 degrees a frame, clockwise";
  EXPECT_NEAR(deco.transform().euler_angles().z, 30.f, 1e-2f);

  w.time().time_scale = 0.f;
  frames(60);
  EXPECT_NEAR(q.material().texture_offset.y, 0.5f, 1e-3f) << "scrolls stand still while paused";
  EXPECT_NEAR(deco.transform().euler_angles().z, 30.f, 1e-2f);
  EXPECT_NEAR(planet.transform().euler_angles().z, 360.f - 12.f, 1e-2f) << "the planet ignores time";
}

TEST_F(SceneryTest, BackgroundPicksEachLookAboutAThirdOfTheTime) {
  auto m1 = Material::make(), m2 = Material::make(), m3 = Material::make();
  int counts[3] = {};
  for (int run = 0; run < 300; ++run) {
    Entity& bg = w.create("Bg");
    auto& q = bg.add<QuadRenderer>();
    auto& s = bg.add<ScrollingBackground>();
    s.mat1 = m1;
    s.mat2 = m2;
    s.mat3 = m3;
    frames(1);
    const Material* chosen = q.shared_material.get();
    // Compared by pointer; whatever is neither m1 nor m2 lands in the third count.
    counts[chosen == m1.get() ? 0 : chosen == m2.get() ? 1 : 2]++;
    w.destroy(bg);
  }
  // With 300 even, independent picks each count averages 100 with a standard deviation of about 8,
  // so limits 30 away leave more than three deviations for chance.
  for (int c : counts) {
    EXPECT_GT(c, 70);
    EXPECT_LT(c, 130);
  }
}

TEST_F(SceneryTest, CameraShakeRunsDownAndReturnsToRest) {
  Entity& cam = w.create("Camera");
  cam.transform().set_local_position({0.f, 0.f, -10.f});
  CameraShake& s = cam.add<CameraShake>();
  EXPECT_EQ(CameraShake::Ins.get(), &s);
  s.shake = 0.05f;
  frames(1);
  const Vec3 off = cam.transform().local_position() - Vec3{0.f, 0.f, -10.f};
  EXPECT_LE(glm::length(off), 0.7f + 1e-5f);
  EXPECT_GT(glm::length(off), 0.f);
  // With the frame above, this makes four frames, about 0.067 s against a 0.05 s shake. The fifth
  // leaves a frame for putting the camera back, which the exact comparison needs.
  frames(3);  // 0.05 s of frames
  frames(1);
  EXPECT_EQ(cam.transform().local_position(), Vec3(0.f, 0.f, -10.f));
  EXPECT_EQ(s.shake, 0.f);
  s.shake = -1.f;
  frames(1);
  EXPECT_EQ(s.shake, 0.f) << "a negative shake is still";
  // Paused, a shake does not run down.
  s.shake = 0.05f;
  w.time().time_scale = 0.f;
  frames(30);
  EXPECT_NEAR(s.shake, 0.05f, 1e-6f);
}

TEST_F(SceneryTest, APooledExplosionGoesBackOneSecondAfterEveryShowing) {
  w.create("GamePlayController").add<GamePlayController>();  // the parent of taken clones
  ObjectPool& pool = ObjectPool::Get();
  Entity& tpl = w.create_template("Explosion");
  tpl.add<explosions_script>();
  pool.MakePool(&tpl, 1);
  const Quat none{1.f, 0.f, 0.f, 0.f};

  Entity* first = pool.Take(&tpl, {0.f, 1.f, 0.f}, none);
  ASSERT_NE(first, nullptr);
  frames(57);
  EXPECT_TRUE(first->active()) << "shown for a second";
  frames(5);
  EXPECT_FALSE(first->active());
  EXPECT_FALSE(pool.is_handed_out(*first)) << "back in the pool after its first showing";

  Entity* second = pool.Take(&tpl, {1.f, 0.f, 0.f}, none);
  ASSERT_EQ(second, first) << "the same clone, shown again";
  frames(57);
  EXPECT_TRUE(second->active());
  frames(5);
  EXPECT_FALSE(second->active());
  EXPECT_FALSE(pool.is_handed_out(*second)) << "and back again after its second";

  // Given back early and shown again, it still gets a whole second: the earlier showing's return
  // does not cut the new one short.
  Entity* third = pool.Take(&tpl, {0.f, 0.f, 0.f}, none);
  frames(30);
  pool.GiveBack(*third);
  ASSERT_EQ(pool.Take(&tpl, {0.f, 0.f, 0.f}, none), third);
  frames(45);  // 1.25 s after the earlier showing began, 0.75 s into this one
  EXPECT_TRUE(third->active());
  frames(17);
  EXPECT_FALSE(third->active());
  EXPECT_EQ(pool.pooled_count(tpl), 1u) << "one clone served every showing";
}

}  // namespace
}  // namespace sd
