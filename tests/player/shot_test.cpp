// Player shots: straight flight along the shot's own up axis and the top-edge give-back; the
// spinning shot's rise, spin and bullet cancelling; the carried shot; the short pooled flash.
#include <cmath>

#include "enemies/enemy_bullet.hpp"
#include "scenery/effects.hpp"
#include "ship_fixture.hpp"

namespace sd::test {
namespace {

// Counts the showings of the effect it sits on.
class ShowCount : public ComponentOf<ShowCount> {
public:
  static inline int shown = 0;
  void on_activate() override { ++shown; }
};

class ShotTest : public ::testing::Test {
protected:
  void SetUp() override {
    w.make_current();
    ShowCount::shown = 0;
    w.create("Main Camera").add<Camera>();
    w.create("GamePlayController").add<GamePlayController>();
    pool = &ObjectPool::Get();
    Entity& fx = w.create("EffectController");
    cancelFx = &w.create_template("Triettieudan");
    cancelFx->add<ShowCount>();
    fx.add<EffectController>().Triettieudan = cancelFx;
    pool->MakePool(cancelFx, 4);

    straight = &w.create_template("Straight");
    straight->tag = "BulletPlayer";
    straight->add<BullPlay1Cs>().speed = 6.f;
    pool->MakePool(straight, 4);

    spinner = &w.create_template("Spinner");
    spinner->tag = "BulletPlayer";
    auto& body = spinner->add<Body>();
    body.set_kinematic(true);
    spinner->add<CircleCollider>().is_trigger = true;
    spinner->get<CircleCollider>()->radius = 0.15f;
    spinner->add<BullPlay2CS>().speed = 50.f;  // not used by the spinning shot
    pool->MakePool(spinner, 4);

    enemyBullet = &w.create_template("Dan");
    enemyBullet->tag = "DanEnemy";
    enemyBullet->add<EnemyBullet>().speed = 0.f;
    enemyBullet->add<CircleCollider>().is_trigger = true;
    enemyBullet->get<CircleCollider>()->radius = 0.07f;
    pool->MakePool(enemyBullet, 8);
  }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) w.frame(1.f / 60.f);
  }
  Entity* take(Entity* tpl, Vec3 at, float deg = 0.f) { return pool->Take(tpl, at, euler_z(deg)); }

  World w;
  ObjectPool* pool = nullptr;
  Entity* cancelFx = nullptr;
  Entity* straight = nullptr;
  Entity* spinner = nullptr;
  Entity* enemyBullet = nullptr;
};

TEST_F(ShotTest, AStraightShotFliesAlongItsOwnUpAxis) {
  Entity* s = take(straight, {0.f, 0.f, 0.f}, -10.f);
  frame(10);
  // Ten frames at 6 units per second make 1 unit, so the shot should be near (0.17, 0.98).
  const float d = 6.f * 10.f / 60.f;
  const float rad = 10.f * 3.14159265f / 180.f;
  EXPECT_NEAR(s->transform().position().x, d * std::sin(rad), 1e-4f) << "rotated -10: climbs to the right";
  EXPECT_NEAR(s->transform().position().y, d * std::cos(rad), 1e-4f);
}

TEST_F(ShotTest, AStraightShotGoesBackOnlyOnceAboveTheTop) {
  Entity* s = take(straight, {0.f, 5.f, 0.f});
  s->get<BullPlay1Cs>()->speed = 0.f;
  frame(3);
  EXPECT_TRUE(s->active()) << "exactly at the top edge it stays";
  EXPECT_TRUE(pool->is_handed_out(*s));
  s->transform().set_position({0.f, 5.0001f, 0.f});
  frame();
  EXPECT_FALSE(s->active());
  EXPECT_FALSE(pool->is_handed_out(*s)) << "back in the pool, not destroyed";
  EXPECT_FALSE(s->pending_destroy());
}

TEST_F(ShotTest, AShotLeavingSidewaysFliesOn) {
  Entity* s = take(straight, {4.f, 0.f, 0.f});
  Entity* low = take(straight, {0.f, -6.f, 0.f}, 180.f);
  frame(30);
  EXPECT_TRUE(s->active());
  EXPECT_TRUE(low->active()) << "only the top edge counts";
}

struct SpinCase {
  int level;
  float degrees_per_second;
};

TEST_F(ShotTest, TheSpinGrowsWithTheLevel) {
  const SpinCase cases[] = {{0, 600.f}, {1, 800.f}, {2, 1000.f}, {5, 1000.f}, {-1, 1000.f}};
  for (const SpinCase& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(BullPlay2CS::spin_for(c.level), c.degrees_per_second);
    Entity* s = take(spinner, {0.f, -4.f, 0.f});
    s->get<BullPlay2CS>()->Lv = c.level;
    frame();
    EXPECT_FLOAT_EQ(s->get<Body>()->angular_velocity(), c.degrees_per_second);
    pool->GiveBack(*s);
  }
}

TEST_F(ShotTest, ASpinningShotRisesAtFiveWhateverItsSpeedOrRotation) {
  Entity* s = take(spinner, {0.f, -4.f, 0.f}, 70.f);
  frame(10);
  const float y0 = s->transform().position().y;
  frame(60);
  EXPECT_NEAR(s->transform().position().y - y0, 5.f, 0.11f);
  EXPECT_NEAR(s->transform().position().x, 0.f, 1e-4f);
  frame(60);  // about 5.5 by now
  EXPECT_FALSE(s->active()) << "given back above the view";
}

TEST_F(ShotTest, ASpinningShotCancelsEveryEnemyBulletItTouches) {
  Entity* s = take(spinner, {0.f, -1.f, 0.f});
  Entity* b[3];
  for (int i = 0; i < 3; ++i) b[i] = take(enemyBullet, {0.f, 0.5f + 1.f * static_cast<float>(i), 0.f}, 180.f);
  const std::size_t idle_before = pool->pooled_count(*enemyBullet);
  frame(60);
  for (Entity* e : b) {
    EXPECT_FALSE(e->active());
    EXPECT_FALSE(pool->is_handed_out(*e)) << "back in the pool, to be handed out again";
  }
  EXPECT_EQ(pool->pooled_count(*enemyBullet), idle_before + 3);
  EXPECT_EQ(ShowCount::shown, 3) << "one cancel effect per bullet";
  EXPECT_TRUE(s->active()) << "the spinning shot flies on";
}

TEST_F(ShotTest, ACancelledBulletIsReusedInsteadOfANewClone) {
  Entity* s = take(spinner, {0.f, 0.f, 0.f});
  Entity* b = take(enemyBullet, {0.f, 0.3f, 0.f}, 180.f);
  frame(10);
  ASSERT_FALSE(b->active());
  s->set_active(false);
  const std::size_t entities = w.entity_count();
  for (int i = 0; i < 8; ++i) take(enemyBullet, {2.f, 0.f, 0.f}, 180.f);  // the whole pool of 8
  EXPECT_TRUE(b->active()) << "the cancelled bullet came back into use";
  EXPECT_EQ(w.entity_count(), entities) << "no clone was made";
}

TEST_F(ShotTest, ASpinningShotIgnoresWhatIsNotAnEnemyBullet) {
  Entity& other = w.create("Star");
  other.tag = "StarDiem";
  other.transform().set_position({0.f, 0.3f, 0.f});
  other.add<CircleCollider>().is_trigger = true;
  take(spinner, {0.f, 0.f, 0.f});
  frame(10);
  EXPECT_TRUE(other.active());
  EXPECT_EQ(ShowCount::shown, 0);
}

TEST_F(ShotTest, ASpinningShotWithoutABodyStillGoesBackAboveTheView) {
  Entity& bare = w.create_template("Bare");
  bare.add<BullPlay2CS>();
  pool->MakePool(&bare, 1);
  Entity* s = take(&bare, {0.f, 6.f, 0.f});
  frame();
  EXPECT_FALSE(s->active());
}

TEST_F(ShotTest, ACarriedShotDoesNotMoveOnItsOwn) {
  Entity& tpl = w.create_template("Carried");
  auto& c = tpl.add<BullPlay3Cs>();
  // At this speed a shot that moved would be 4.5 units away after 30 frames, so the exact
  // comparison below shows that speed is ignored.
  c.speed = 9.f;
  c.scoreDan = 4;
  Entity* s = take(&tpl, {1.f, 1.f, 0.f});
  frame(30);
  EXPECT_EQ(s->transform().position(), Vec3(1.f, 1.f, 0.f));
  EXPECT_EQ(s->get<Bullet_Player>()->scoreDan, 4);
}

TEST_F(ShotTest, TheShortFlashGoesBackAfterEachShowing) {
  Entity& tpl = w.create_template("Flash");
  tpl.add<laserGreenShot>();
  pool->MakePool(&tpl, 1);
  for (int showing = 0; showing < 3; ++showing) {
    SCOPED_TRACE(showing);
    Entity* f = take(&tpl, {0.f, 0.f, 0.f});
    frame(17);  // 0.283 s
    EXPECT_TRUE(f->active());
    frame(2);
    EXPECT_FALSE(f->active());
    EXPECT_FALSE(pool->is_handed_out(*f));
  }
}

}  // namespace
}  // namespace sd::test
