// Contact handlers that give clones back to the object pool during their own event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/physics.hpp"
#include "play/gameplay_controller.hpp"
#include "services/object_pool.hpp"

namespace sd {
namespace {

// On touching an entity tagged `tag`, gives that entity back (or itself, with `self`).
class GiveBackOnTouch : public ComponentOf<GiveBackOnTouch> {
public:
  std::string tag;
  bool self = false;
  std::vector<std::string>* log = nullptr;
  void on_overlap_begin(Collider& other) override {
    if (log) log->push_back(entity().name + " enter " + other.entity().name);
    if (other.entity().tag != tag) return;
    ObjectPool::Get().GiveBack(self ? entity() : other.entity());
  }
  void on_overlap_end(Collider& other) override {
    if (log) log->push_back(entity().name + " exit " + other.entity().name);
  }
};

class PoolContactTest : public ::testing::Test {
protected:
  void SetUp() override {
    world.make_current();
    world.create("GamePlayController").add<GamePlayController>();
    pool = &world.create("ObjectPool").add<ObjectPool>();
    bullet = &world.create_template("Bullet");
    bullet->tag = "DanEnemy";
    bullet->add<CircleCollider>().is_trigger = true;
    // Both sides give the bullet back on contact, as the ship and the bullet's own component
    // might: whichever hears it first does, and the other must then hear nothing.
    GiveBackOnTouch& own = bullet->add<GiveBackOnTouch>();
    // The template's fields are filled in before MakePool, so that the clones made there carry
    // them.
    own.log = &log;
    own.tag = "Player";
    own.self = true;
    pool->MakePool(bullet, 4);
    Entity& ship = world.create("Ship");
    ship.tag = "Player";
    ship.add<CircleCollider>().is_trigger = true;
    shipper = &ship.add<GiveBackOnTouch>();
    shipper->log = &log;
    shipper->tag = "DanEnemy";
  }
  void step() { world.frame(Physics::kStep); }
  World world;
  ObjectPool* pool = nullptr;
  Entity* bullet = nullptr;
  GiveBackOnTouch* shipper = nullptr;
  std::vector<std::string> log;
};

TEST_F(PoolContactTest, BulletIsGivenBackOnceWhicheverSideHearsTheContactFirst) {
  Entity* b = pool->Take(bullet, {0.f, 0.1f, 0.f}, Quat{1, 0, 0, 0});
  ASSERT_TRUE(b);
  step();
  EXPECT_EQ(log.size(), 1u) << ::testing::PrintToString(log);
  for (int i = 0; i < 3; ++i) step();
  EXPECT_EQ(pool->pooled_count(*bullet), 4u) << "back in the pool, not destroyed by a second give-back";
  EXPECT_FALSE(b->active());
  EXPECT_EQ(log.size(), 1u) << "no exit after a give-back";
}

TEST_F(PoolContactTest, ABulletThatGivesItselfBackIsTakenAgainAndEntersAnew) {
  Entity& tpl = world.create_template("SelfReturning");
  tpl.add<CircleCollider>().is_trigger = true;
  GiveBackOnTouch& g = tpl.add<GiveBackOnTouch>();
  g.tag = "Player";
  g.self = true;
  g.log = &log;
  // With a pool of one, the second take can only return the same clone or miss and make a new one,
  // which the comparison below would catch.
  pool->MakePool(&tpl, 1);
  Entity* first = pool->Take(&tpl, {0.f, 0.f, 0.f}, Quat{1, 0, 0, 0});
  step();
  EXPECT_EQ(pool->pooled_count(tpl), 1u);
  Entity* again = pool->Take(&tpl, {0.f, 0.f, 0.f}, Quat{1, 0, 0, 0});
  EXPECT_EQ(again, first) << "the same clone, reused";
  step();
  std::size_t enters = 0;
  // The ship may hear the contact first and log it too, without giving anything back since this
  // template is not tagged DanEnemy. So only the clone's own lines are counted, one for each take.
  for (auto& l : log)
    if (l == "SelfReturning enter Ship") ++enters;
  EXPECT_EQ(enters, 2u) << ::testing::PrintToString(log);
  for (auto& l : log) EXPECT_EQ(l.find("exit"), std::string::npos) << l;
}

TEST_F(PoolContactTest, TakeAndGiveBackWithinOneFrameNeverReachesTheWorld) {
  Physics& physics = Physics::of(world);
  step();
  // Counted after a step, so that the shapes from the set-up are already included.
  const std::size_t shapes = physics.shape_count();
  for (int i = 0; i < 3; ++i) {
    Entity* b = pool->Take(bullet, {5.f, 5.f, 0.f}, Quat{1, 0, 0, 0});
    ASSERT_TRUE(b);
    pool->GiveBack(*b);
  }
  // Compared before the next step, so a shape added by a take and left behind by its give-back
  // would show here.
  EXPECT_EQ(physics.shape_count(), shapes);
  step();
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace sd
