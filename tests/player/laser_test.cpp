// The laser beam: the ray test and its first hit, the layer mask, the hit and melt effects, the
// glow, the growth without a hit, damage as a rate, the texture scroll and the one-shot calls.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "enemies/enemy.hpp"
#include "platform/render/animator.hpp"
#include "platform/render/render.hpp"
#include "platform/storage/prefs.hpp"
#include "play/spawn_enemy_path.hpp"
#include "player/health_bar.hpp"
#include "player/laser_beam.hpp"
#include "services/sound.hpp"
#include "ship_fixture.hpp"

namespace sd::test {
namespace {

// The layer of the enemies and, as a single bit, the beam's whole hit mask. Bodies on other layers
// let the beam through.
constexpr int kEnemyLayer = 9;
constexpr float kDt = 1.f / 60.f;

class LaserTest : public ::testing::Test {
protected:
  void SetUp() override {
    w.make_current();
    w.service<Prefs>().open_in_memory();
    w.create("Main Camera").add<Camera>();
    w.create("GamePlayController").add<GamePlayController>();
    w.create("Spawner").add<SpawnEnemyPath>();
    w.create("SoundController").add<SoundController>();
    w.create("healthBar").add<healthBar>();
    w.create("Player").add<PlayerCs>();
    ObjectPool& pool = ObjectPool::Get();
    hitTpl = &w.create_template("Sparks");
    // The sparks' look: a loop of three pictures, 20 a second, pooled as the level pools them.
    auto sparks = std::make_shared<AnimatorController>();
    AnimationState loop{.name = "loop"};
    for (const char* name : {"spark0", "spark1", "spark2"})
      loop.frames.push_back(std::make_shared<Sprite>(Sprite{name}));
    loop.frame_rate = 20.f;
    sparks->states.push_back(std::move(loop));
    hitTpl->add<SpriteRenderer>().sprite = sparks->states.front().frames.front();
    hitTpl->add<Animator>().controller = sparks;
    pool.MakePool(hitTpl, 1);
    meltTpl = &w.create_template("Flare");
    boomTpl = &w.create_template("Boom");

    laser = &w.create("Laser");
    laser->transform().set_position({0.f, -3.f, 0.f});
    line = &laser->add<LineRenderer>();
    auto controller = std::make_shared<AnimatorController>();
    controller->parameters = {"startLaser"};
    animator = &laser->add<Animator>();
    animator->controller = controller;
    Entity& muzzle = w.create("Muzzle", &laser->transform());
    muzzle.transform().set_local_position({0.f, 0.1f, 0.f});
    glow = &w.create("Glow", &laser->transform());
    glow->transform().set_local_scale({2.f, 1.f, 1.f});
    beam = &laser->add<LaserBeam>();
    beam->rayBeginPos = &muzzle.transform();
    beam->enemyHitLayer = 1u << kEnemyLayer;
    beam->maxLaserSize = 10.f;
    beam->laserGlowMultiplier = 3.f;
    beam->laserHitEmitter = hitTpl;
    beam->laserMeltEmitter = meltTpl;
    beam->laserDamage = 5;
    beam->rayDuration = 1.f;
    beam->laserGlow = &glow->transform();
  }

  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      w.service<Input>().begin_frame();
      w.frame(kDt);
    }
  }
  // A body on `layer` with `tag`, radius 0.3, at `at`.
  Entity& body(const char* tag, int layer, Vec3 at) {
    Entity& e = w.create(tag);
    e.tag = tag;
    e.layer = layer;
    e.transform().set_position(at);
    auto& c = e.add<CircleCollider>();
    c.radius = 0.3f;
    c.is_trigger = true;
    return e;
  }
  // A pooled enemy, as the spawner hands them out.
  EnemyCs& enemy(Vec3 at, float health = 70.f) {
    if (!enemyTpl) {
      enemyTpl = &w.create_template("Enemy");
      enemyTpl->tag = "enemyShip";
      enemyTpl->layer = kEnemyLayer;
      auto& c = enemyTpl->add<CircleCollider>();
      c.radius = 0.3f;
      c.is_trigger = true;
      enemyTpl->add<EnemyCs>().ExplosionEnemy = boomTpl;
      ObjectPool::Get().MakePool(enemyTpl, 4);
    }
    EnemyCs* c = ObjectPool::Get().Take<EnemyCs>(enemyTpl, at, Quat{1.f, 0.f, 0.f, 0.f});
    c->healthEnemy = c->max_healthEnemy = health;
    return *c;
  }
  Vec3 tip() const { return line->get_position(1); }
  std::size_t live(const char* name) const {
    std::size_t n = 0;
    for (Entity* e : w.entities())
      if (e && e->name == name && e->active_in_tree() && !e->pending_destroy()) ++n;
    return n;
  }

  World w;
  Entity* hitTpl = nullptr;
  Entity* meltTpl = nullptr;
  Entity* boomTpl = nullptr;
  Entity* enemyTpl = nullptr;
  Entity* laser = nullptr;
  Entity* glow = nullptr;
  LineRenderer* line = nullptr;
  Animator* animator = nullptr;
  LaserBeam* beam = nullptr;
};

TEST_F(LaserTest, StartingHidesTheGlowAndTheLine) {
  beam->rayBeginPos = nullptr;  // without a muzzle the beam step ends before it shows anything
  frame(1);
  EXPECT_EQ(beam->lineRenderer.get(), line);
  EXPECT_EQ(beam->theAnimator.get(), animator);
  EXPECT_EQ(line->draw_order, 5);
  EXPECT_FALSE(line->enabled());
  EXPECT_FALSE(glow->active());
  EXPECT_EQ(live("Flare"), 0u);
}

TEST_F(LaserTest, TheBeamStopsAtTheFirstEnemyAndDamagesOnlyIt) {
  EnemyCs& low = enemy({0.f, 1.f, 0.f});
  EnemyCs& high = enemy({0.f, 3.f, 0.f});
  frame(2);
  EXPECT_TRUE(line->enabled());
  EXPECT_NEAR(line->get_position(0).y, -2.9f, 1e-5f);
  EXPECT_NEAR(tip().x, 0.f, 1e-4f);
  EXPECT_NEAR(tip().y, 0.7f, 1e-3f) << "the lower enemy's edge";
  EXPECT_LT(low.healthEnemy, 70.f);
  EXPECT_EQ(high.healthEnemy, 70.f);
  EXPECT_TRUE(glow->active());
  EXPECT_NEAR(glow->transform().local_scale().y, 3.6f * LaserBeam::kGlowPerUnitOfHit, 1e-2f);
  EXPECT_EQ(glow->transform().local_scale().x, 2.f) << "the glow keeps its width";
  ASSERT_NE(beam->hitParticle.get(), nullptr);
  EXPECT_NEAR(beam->hitParticle->transform().position().y, 0.7f, 1e-3f);
  EXPECT_EQ(live("Sparks"), 1u);
}

TEST_F(LaserTest, OnlyTheHitLayersStopTheBeam) {
  // Both bodies stand on the beam's line and nearer than the enemy, on layers 10 and 12, whose
  // bits are not in the mask.
  body("DanEnemy", 10, {0.f, 0.f, 0.f});
  body("ItemBullet", 12, {0.f, 0.5f, 0.f});
  EnemyCs& e = enemy({0.f, 2.f, 0.f});
  frame(2);
  EXPECT_NEAR(tip().y, 1.7f, 1e-3f) << "through the bullet and the pickup to the enemy";
  EXPECT_LT(e.healthEnemy, 70.f);
}

TEST_F(LaserTest, AnythingElseOnTheHitLayersStopsTheBeamButTakesNoDamage) {
  Entity& rock = body("Untagged", kEnemyLayer, {0.f, 1.f, 0.f});
  EnemyCs& behind = enemy({0.f, 3.f, 0.f});
  EnemyCs& own = rock.add<EnemyCs>();  // an enemy component under another tag is not damaged
  own.healthEnemy = 70.f;
  frame(2);
  EXPECT_NEAR(tip().y, 0.7f, 1e-3f);
  // The sparks belong to the hit and not to the damage, so a body that takes none gives them too.
  EXPECT_EQ(live("Sparks"), 1u);
  EXPECT_EQ(own.healthEnemy, 70.f);
  EXPECT_EQ(behind.healthEnemy, 70.f);
}

// The sparks go back to the pool the frame the beam loses its target, the next hit takes the same
// clone again, and it shows what a fresh one shows: its loop from the first picture on.
TEST_F(LaserTest, LosingTheTargetGivesTheSparksBackAndTheNextHitTakesThemAgain) {
  EnemyCs& e = enemy({0.f, 1.f, 0.f});
  auto pictures = [&](int frames) {
    std::vector<std::string> seen;
    for (int i = 0; i < frames; ++i) {
      frame(1);
      const Entity* sparks = beam->hitParticle.get();
      const SpriteRenderer* r = sparks ? sparks->get<SpriteRenderer>() : nullptr;
      seen.push_back(r && r->sprite ? r->sprite->name : "none");
    }
    return seen;
  };
  const std::vector<std::string> first = pictures(12);
  const Entity* taken = beam->hitParticle.get();
  ASSERT_NE(taken, nullptr);
  const ObjectId first_id = taken->id();
  EXPECT_TRUE(ObjectPool::Get().is_handed_out(*taken));
  EXPECT_EQ(first.front(), "spark0");
  EXPECT_NE(std::count(first.begin(), first.end(), "spark1"), 0) << "the loop runs";
  const std::size_t entities = w.entity_count();

  e.transform().set_position({2.f, 1.f, 0.f});  // out of the beam
  frame(2);
  EXPECT_EQ(beam->hitParticle.get(), nullptr);
  EXPECT_EQ(live("Sparks"), 0u);
  EXPECT_EQ(ObjectPool::Get().pooled_count(*hitTpl), 1u) << "back in the pool, not destroyed";

  frame(7);  // an idle stretch of another length than the first showing
  e.transform().set_position({0.f, 1.f, 0.f});
  const std::vector<std::string> again = pictures(12);
  ASSERT_NE(beam->hitParticle.get(), nullptr);
  EXPECT_EQ(beam->hitParticle->id(), first_id) << "the pooled clone, taken again";
  EXPECT_EQ(again, first) << "the same pictures in the same frames as the first showing";
  EXPECT_EQ(live("Sparks"), 1u);
  EXPECT_EQ(w.entity_count(), entities) << "no entity made for the second hit";
  EXPECT_EQ(ObjectPool::Get().plain_takes(), 0u);
}

// Switching the beam off while it hits gives the sparks back; sparks the level already took back
// (every clone given back, as a restart does) are let go, not given back a second time.
TEST_F(LaserTest, SparksTakenBackByTheLevelAreLetGo) {
  enemy({0.f, 1.f, 0.f});
  frame(2);
  Entity* sparks = beam->hitParticle.get();
  ASSERT_NE(sparks, nullptr);
  const ObjectId id = sparks->id();
  ObjectPool::Get().GiveBack(*sparks);
  laser->set_active(false);
  frame(1);
  EXPECT_EQ(beam->hitParticle.get(), nullptr);
  EXPECT_EQ(ObjectPool::Get().pooled_count(*hitTpl), 1u);
  laser->set_active(true);
  frame(2);
  ASSERT_NE(beam->hitParticle.get(), nullptr);
  EXPECT_EQ(beam->hitParticle->id(), id) << "the idle clone is still whole and is taken again";
  EXPECT_TRUE(beam->hitParticle->active());
}

TEST_F(LaserTest, TheHitEffectFollowsTheHitPoint) {
  EnemyCs& e = enemy({0.f, 1.f, 0.f});
  frame(2);
  const ObjectId id = beam->hitParticle->id();
  // Still in the beam, though off its centre. The circle's lower edge at x = 0 is 2 - sqrt(0.09 -
  // 0.01), about 1.72, which is why the check asks for more than 1.5.
  e.transform().set_position({0.1f, 2.f, 0.f});
  frame(2);
  EXPECT_EQ(beam->hitParticle->id(), id) << "moved, not made again";
  EXPECT_GT(beam->hitParticle->transform().position().y, 1.5f);
}

TEST_F(LaserTest, TheDamageIsARate) {
  EnemyCs& e = enemy({0.f, 1.f, 0.f});
  frame(1);  // the first beam step: the collider joins the world at this frame's step
  const float start = e.healthEnemy;
  // Each frame takes 10 x 5 / 60, about 0.83, which makes 50 in a second. An enemy of 70 survives
  // that, so no death cuts the measurement short.
  frame(60);
  EXPECT_NEAR(start - e.healthEnemy, 10.f * 5.f, 1e-2f) << "10 x damage per second of contact";
}

TEST_F(LaserTest, TheLaserKillsOneFrameAfterTheHealthReachesZero) {
  frame(20);  // the beam grows to full length first
  EnemyCs& e = enemy({0.f, 1.f, 0.f}, 1.f);
  frame(1);  // 1 - 50/60 > 0
  ASSERT_GT(e.healthEnemy, 0.f);
  frame(1);
  EXPECT_LE(e.healthEnemy, 0.f);
  EXPECT_FALSE(e.IsDie);
  frame(1);
  EXPECT_TRUE(e.IsDie);
  EXPECT_FALSE(e.entity().active());
  frame(1);
  EXPECT_NEAR(tip().y, 7.f, 1e-3f) << "nothing in the way now: back to full length at once";
  EXPECT_EQ(beam->hitParticle.get(), nullptr);
}

TEST_F(LaserTest, WithoutAHitTheBeamGrowsOverAThirdOfItsTimeAndStays) {
  // The beam runs from the muzzle (-2.9) to 10 above the laser entity (7), 9.9 in all.
  frame(1);
  // The growth clock advances twice a frame (line, then glow), so the line sees dt, 3 dt, ...
  EXPECT_NEAR(tip().y - (-2.9f), 9.9f * 3.f * kDt, 1e-4f);
  EXPECT_NEAR(beam->endPos.x, 0.f, 1e-6f);
  // The laser entity at -3 plus maxLaserSize of 10.
  EXPECT_NEAR(beam->endPos.y, 7.f, 1e-5f) << "from the laser entity, not the muzzle";
  // Five frames in all, in which the line has seen 1, 3, 5, 7 and 9 dt. The share covered is 3 x 9
  // / 60 = 0.45, or 4.455 of the 9.9 units.
  frame(4);
  EXPECT_NEAR(tip().y - (-2.9f), 9.9f * 3.f * 9.f * kDt, 1e-3f);
  // The eleventh frame sees 21 / 60 = 0.35 s, the first reading past the third of a second.
  frame(6);  // 21 dt > 1/3
  EXPECT_NEAR(tip().y, 7.f, 1e-4f) << "full length";
  frame(60);
  EXPECT_NEAR(tip().y, 7.f, 1e-4f);
  EXPECT_EQ(beam->currentLerpTime, beam->lerpTime) << "capped";
  // The height of the beam's end, 7, plus maxLaserSize times laserGlowMultiplier.
  const float glow_target = 7.f + 10.f * 3.f;
  EXPECT_NEAR(glow->transform().local_scale().y, glow_target, 1e-3f);
  EXPECT_EQ(glow->transform().local_scale().z, 0.f);
}

TEST_F(LaserTest, TheMuzzleFlareIsMadeOnceAndRidesWithTheLaser) {
  frame(3);
  EXPECT_EQ(live("Flare"), 1u);
  Entity* flare = beam->meltParticle.get();
  ASSERT_NE(flare, nullptr);
  EXPECT_EQ(flare->parent(), laser);
  // Moves the laser after the flare was made. The flare comes along as a child, to the muzzle's
  // new place at -2 + 0.1 = -1.9.
  laser->transform().set_position({1.f, -2.f, 0.f});
  frame(3);
  EXPECT_EQ(live("Flare"), 1u);
  EXPECT_NEAR(flare->transform().position().x, 1.f, 1e-5f);
  EXPECT_NEAR(flare->transform().position().y, -1.9f, 1e-5f);
}

TEST_F(LaserTest, SwitchingTheLaserOffRemovesOnlyTheHitEffect) {
  enemy({0.f, 1.f, 0.f});
  frame(2);
  ASSERT_EQ(live("Sparks"), 1u);
  const Vec3 stretched = glow->transform().local_scale();
  Entity* flare = beam->meltParticle.get();
  ASSERT_NE(flare, nullptr);
  laser->set_active(false);
  frame(1);
  EXPECT_EQ(live("Sparks"), 0u);
  // The flare and the glow stay with the laser as they were: shown, and the glow stretched.
  EXPECT_EQ(beam->meltParticle.get(), flare);
  EXPECT_EQ(flare->parent(), laser);
  EXPECT_TRUE(flare->active());
  EXPECT_EQ(glow->parent(), laser);
  EXPECT_TRUE(glow->active());
  EXPECT_EQ(glow->transform().local_scale(), stretched);
  // Switched on again, the beam goes on with them: no second flare, and a new hit effect.
  laser->set_active(true);
  frame(2);
  EXPECT_EQ(live("Flare"), 1u);
  EXPECT_EQ(beam->meltParticle.get(), flare);
  EXPECT_EQ(live("Sparks"), 1u);
}

TEST_F(LaserTest, TheTextureScrollsWithTheClockAlsoAtAStandstill) {
  frame(1);
  const Vec2 a = line->material().texture_offset;
  frame(1);
  const Vec2 b = line->material().texture_offset;
  EXPECT_NE(a, b);
  const double t = w.time().time;
  EXPECT_NEAR(b.x, t - std::floor(t), 1e-5);
  EXPECT_NEAR(b.y, 6.0 * t - std::floor(6.0 * t), 1e-4);
}

TEST_F(LaserTest, FiringByTheSecondaryButtonWaitsForItsCoolDown) {
  frame(1);
  beam->FireLaser();
  EXPECT_TRUE(beam->canFire) << "no press: nothing";
  // Pressed and used between two frames, because frame() opens a new input frame before the world
  // steps.
  w.service<Input>().press_mouse(1);
  beam->FireLaser();
  EXPECT_FALSE(beam->canFire);
  EXPECT_TRUE(animator->get_bool("startLaser"));
  // The wait is 1 + 2 = 3 s, or 180 frames. After 178 it must still hold, and after 181 it must be
  // over.
  frame(60 * 3 - 2);  // rayDuration + 2 seconds
  EXPECT_FALSE(beam->canFire);
  frame(3);
  EXPECT_TRUE(beam->canFire);
}

TEST_F(LaserTest, TheTimedShotEndsAfterItsDuration) {
  frame(1);
  // Set by hand, so that the last check sees the end of the shot clear it and does not pass on a
  // flag that was never set.
  animator->set_bool("startLaser", true);
  beam->actvieLaser();
  EXPECT_TRUE(beam->laserOn);
  // The shot lasts rayDuration, 60 frames; the other two are slack for the timer.
  frame(62);
  EXPECT_FALSE(beam->laserOn);
  EXPECT_FALSE(animator->get_bool("startLaser"));
}

TEST_F(LaserTest, TurningTheLaserOffShrinksItThenHidesIt) {
  frame(20);  // full length: 9.9 units
  // The growth has left the clock at its cap. From zero, one call advances it by one dt, and the
  // line is drawn at its length times the clock: 9.9 / 60 = 0.165 units above the muzzle.
  beam->currentLerpTime = 0.f;
  beam->turnOfLaser();
  EXPECT_NEAR(beam->length, 9.9f, 1e-3f);
  EXPECT_NEAR(tip().y, -2.9f + 9.9f * kDt, 1e-3f) << "pulled back towards the muzzle";
  // Shortens the line to 0.3 units by hand to reach the end of the shrinking without calling it
  // frame after frame. With no world frame in between, the beam step cannot lengthen the line
  // again.
  line->set_position(1, line->get_position(0) + Vec3{0.f, 0.3f, 0.f});
  beam->turnOfLaser();
  EXPECT_FALSE(line->enabled());
  EXPECT_EQ(beam->currentLerpTime, 0.f);
}

}  // namespace
}  // namespace sd::test
