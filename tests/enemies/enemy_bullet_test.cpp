#include <gtest/gtest.h>

#include "enemies/enemy_bullet.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/camera.hpp"
#include "play/difficulty.hpp"
#include "play/gameplay_controller.hpp"
#include "player/health_bar.hpp"
#include "services/object_pool.hpp"

namespace sd {
namespace {

class EnemyBulletTest : public ::testing::Test {
protected:
  void SetUp() override {
    w.make_current();
    Camera& cam = w.create("Main Camera").add<Camera>();
    cam.aspect = 2.8f / 5.f;  // half-width 2.8
    w.create("GamePlayController").add<GamePlayController>();
    pool = &ObjectPool::Get();
    tpl = &w.create_template("Dan");
    tpl->tag = "DanEnemy";
    tpl->add<EnemyBullet>().speed = 2.f;
    pool->MakePool(tpl, 4);
  }
  Entity* shoot(Vec3 at, float angle) { return pool->Take(tpl, at, euler_z(angle)); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.frame(1.f / 60.f);
  }
  World w;
  ObjectPool* pool = nullptr;
  Entity* tpl = nullptr;
};

TEST_F(EnemyBulletTest, FliesAlongItsDownAxisAtItsSpeed) {
  struct Case {
    float angle;
    Vec3 dir;
  };
  for (const Case& c :
       {Case{0.f, {0, -1, 0}}, Case{90.f, {1, 0, 0}}, Case{-90.f, {-1, 0, 0}}, Case{180.f, {0, 1, 0}}}) {
    Entity* b = shoot({0.f, 2.f, 0.f}, c.angle);
    ASSERT_NE(b, nullptr);
    frames(30);  // 0.5 s
    const Vec3 want = Vec3{0.f, 2.f, 0.f} + c.dir;
    EXPECT_NEAR(b->transform().position().x, want.x, 1e-3f) << c.angle;
    EXPECT_NEAR(b->transform().position().y, want.y, 1e-3f) << c.angle;
    pool->GiveBack(*b);
  }
}

// A bullet flies at its speed times the difficulty's bullet_speed_scale as it was when the bullet
// was taken: a change of the rules meanwhile does not reach bullets in flight.
TEST_F(EnemyBulletTest, FliesAtItsSpeedTimesTheDifficultysScale) {
  for (const float scale : {0.85f, 1.f, 1.1f, 2.f}) {
    SCOPED_TRACE(scale);
    w.service<LevelDifficulty>().rules.bullet_speed_scale = scale;
    Entity* b = shoot({0.f, 2.f, 0.f}, 0.f);
    ASSERT_NE(b, nullptr);
    w.service<LevelDifficulty>().rules.bullet_speed_scale = 3.f;
    frames(30);  // 0.5 s at 2 units a second
    EXPECT_NEAR(b->transform().position().y, 2.f - scale, 1e-3f);
    pool->GiveBack(*b);
  }
}

TEST_F(EnemyBulletTest, GoesBackToThePoolOnceOutsideTheView) {
  Entity* right = shoot({2.71f, 0.f, 0.f}, 90.f);  // 2/60 of a unit per frame
  Entity* up = shoot({0.f, 4.9f, 0.f}, 180.f);
  frames(2);
  EXPECT_TRUE(right->active()) << "x 2.777 is still inside 2.8";
  frames(1);
  EXPECT_FALSE(right->active()) << "given back on the first frame beyond the edge";
  EXPECT_FALSE(pool->is_handed_out(*right));
  frames(1);
  EXPECT_FALSE(up->active());
}

TEST_F(EnemyBulletTest, TheLiveCountFollowsTakesGiveBacksAndDestruction) {
  const std::size_t& live = w.service<EnemyBulletCount>().live;
  EXPECT_EQ(live, 0u) << "the templates and the idle clones are not in play";
  Entity* a = shoot({0.f, 0.f, 0.f}, 0.f);
  Entity* b = shoot({1.f, 0.f, 0.f}, 0.f);
  Entity* c = shoot({-1.f, 0.f, 0.f}, 0.f);
  EXPECT_EQ(live, 3u);
  pool->GiveBack(*a);
  EXPECT_EQ(live, 2u);
  b->set_active(false);
  EXPECT_EQ(live, 1u) << "deactivated by other means";
  b->set_active(true);
  EXPECT_EQ(live, 2u);
  w.destroy(*c);
  frames(1);
  EXPECT_EQ(live, 1u) << "destroyed while in play";
  w.destroy(*b);
  frames(1);
  EXPECT_EQ(live, 0u);
}

TEST_F(EnemyBulletTest, StandsStillWhilePaused) {
  Entity* b = shoot({0.f, 4.99f, 0.f}, 180.f);
  w.time().time_scale = 0.f;
  frames(120);
  EXPECT_TRUE(b->active());
  EXPECT_NEAR(b->transform().position().y, 4.99f, 1e-5f);
}

TEST_F(EnemyBulletTest, DissolvesWithAnEffectAtTheWin) {
  Entity& fx = w.create_template("Dissolve");
  pool->MakePool(&fx, 0);
  w.create("Panel").add<healthBar>().ExplosionDinhDan = &fx;
  Entity* a = shoot({0.f, 1.f, 0.f}, 0.f);
  Entity* b = shoot({1.f, 1.f, 0.f}, 45.f);
  frames(1);
  GamePlayController::Instance->isShowWin = true;
  frames(1);
  EXPECT_FALSE(a->active());
  EXPECT_FALSE(b->active());
  int effects = 0;
  for (Transform* t : GamePlayController::Instance->Trans->children())
    if (t->entity().name == "Dissolve") ++effects;
  EXPECT_EQ(effects, 2) << "one effect at each bullet";
}

TEST_F(EnemyBulletTest, TheCleanUpAreaGivesBackOnlyTheStarsThatLeaveIt) {
  Entity& area = w.create("CleanOverScreen");
  auto& box = area.add<BoxCollider>();
  box.size = {2.f, 2.f};
  box.is_trigger = true;
  area.add<CleanOverScreen>();
  Entity& star_tpl = w.create_template("StarDiem");
  star_tpl.tag = "StarDiem";
  auto& sc = star_tpl.add<CircleCollider>();
  sc.radius = 0.1f;
  sc.is_trigger = true;
  pool->MakePool(&star_tpl, 2);
  tpl->add<CircleCollider>().is_trigger = true;
  tpl->get<EnemyBullet>()->speed = 0.f;

  Entity* leaving = pool->Take(&star_tpl, {0.f, 0.f, 0.f}, Quat{1.f, 0.f, 0.f, 0.f});
  Entity* staying = pool->Take(&star_tpl, {0.5f, 0.f, 0.f}, Quat{1.f, 0.f, 0.f, 0.f});
  Entity* bullet = shoot({-0.5f, 0.f, 0.f}, 0.f);
  ASSERT_TRUE(leaving && staying && bullet);
  frames(3);  // every one of them has entered
  leaving->transform().set_position({0.f, 1.5f, 0.f});
  bullet->transform().set_position({0.f, -1.5f, 0.f});
  frames(3);
  EXPECT_FALSE(leaving->active());
  EXPECT_FALSE(pool->is_handed_out(*leaving)) << "the star went back to the pool";
  EXPECT_TRUE(staying->active()) << "a star inside stays";
  EXPECT_TRUE(bullet->active()) << "an enemy bullet leaving the area is not touched";
  EXPECT_TRUE(pool->is_handed_out(*bullet));
}

}  // namespace
}  // namespace sd
