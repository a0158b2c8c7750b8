#include <gtest/gtest.h>

#include <set>

#include "play/gameplay_controller.hpp"
#include "services/object_pool.hpp"

namespace sd {
namespace {

class Hooks : public ComponentOf<Hooks> {
public:
  int enables = 0, starts = 0, disables = 0;
  void on_activate() override { ++enables; }
  void start() override { ++starts; }
  void on_deactivate() override { ++disables; }
};

class PoolTest : public ::testing::Test {
protected:
  void SetUp() override {
    world.make_current();
    // Called at each load of the level, so every load makes a new controller and another pool
    // component. The captured fixture is what carries bullet from one load to the next.
    world.register_scene("Level", [this](World& w) {
      // The template is made once per run, the first time the scene needs it; later loads bind
      // to the same one.
      if (!bullet) {
        bullet = &w.create_template("Bullet");
        bullet->add<Hooks>();
      }
      Entity& gc = w.create("GamePlayController");
      gc.add<GamePlayController>();
      Entity& p = w.create("Pool");
      ObjectPool& pool = p.add<ObjectPool>();
      // The counts of 3 for bullet in the tests below come from this entry.
      pool.preload.push_back({bullet, 3});
    });
    world.register_scene("Menu", [](World& w) { w.create("Menu"); });
    world.load_scene("Level");
    // Tests start after this frame, when both instances are set and the preload is done.
    frame();
  }
  void frame() { world.frame(1.f / 60.f); }
  ObjectPool& pool() { return *ObjectPool::Instance; }
  // Dereferences the instance unchecked, so it must not be called once the Menu scene is loaded,
  // which leaves no controller.
  Transform& controller() { return *GamePlayController::Instance->Trans; }

  World world;
  Entity* bullet = nullptr;
};

TEST_F(PoolTest, PreloadMakesInactiveClonesThenAFourthTakeMakesANewOne) {
  ASSERT_TRUE(ObjectPool::Instance);
  EXPECT_TRUE(pool().preloaded);
  EXPECT_EQ(pool().pooled_count(*bullet), 3u);
  ASSERT_EQ(pool().entity().child_count(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(pool().entity().child(i)->active());
  EXPECT_TRUE(bullet->active()) << "the template keeps its own active state";

  std::vector<Entity*> out;
  out.reserve(4);
  for (int i = 0; i < 4; ++i) out.push_back(pool().Take(bullet, {float(i), 1.f, 0.f}, euler_z(30.f)));
  for (Entity* e : out) {
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->parent(), &controller().entity());
    EXPECT_TRUE(e->active_in_tree());
    EXPECT_TRUE(pool().is_handed_out(*e));
  }
  EXPECT_EQ(out[3]->transform().local_position(), Vec3(3.f, 1.f, 0.f));
  EXPECT_NEAR(out[0]->transform().euler_angles().z, 30.f, 1e-3f);
  EXPECT_EQ(pool().pooled_count(*bullet), 0u);
  EXPECT_EQ(pool().entity().child_count(), 0u);
}

// Clones owed to a pool are made a few per frame, idle and without their hooks; the clones a
// take made on a miss count towards the size, so the pool ends at the size asked, not above.
TEST_F(PoolTest, BackgroundClonesComeAFewPerFrameUpToTheSizeAskedMissesIncluded) {
  Entity& shard = world.create_template("Shard");
  Hooks& hooks = shard.add<Hooks>();
  const int later = 2 * ObjectPool::kClonesPerFrame + 5;
  pool().MakePool(&shard, 2, later);
  EXPECT_EQ(pool().pooled_count(shard), 2u) << "the first part at once";
  EXPECT_EQ(pool().owed_clones(), static_cast<std::size_t>(later));
  Entity* missed[3] = {};
  for (Entity*& e : missed) e = pool().Take(&shard, {0.f, 0.f, 0.f}, euler_z(0.f));
  EXPECT_EQ(pool().pooled_count(shard), 0u);
  EXPECT_EQ(pool().owed_clones(), static_cast<std::size_t>(later - 1)) << "the third take was a miss: a clone made";
  frame();
  EXPECT_EQ(pool().pooled_count(shard), static_cast<std::size_t>(ObjectPool::kClonesPerFrame));
  for (Entity* e : missed) pool().GiveBack(*e);
  frame();
  frame();
  frame();
  EXPECT_EQ(pool().owed_clones(), 0u);
  EXPECT_EQ(pool().pooled_count(shard), static_cast<std::size_t>(2 + later)) << "every clone made, none more";
  EXPECT_EQ(hooks.enables, 0) << "the template runs no hooks";
  int started = 0;
  for (std::size_t i = 0; i < pool().entity().child_count(); ++i) {
    const Entity* idle = pool().entity().child(i);
    EXPECT_FALSE(idle->active());
    if (const Hooks* h = idle->get<Hooks>(); h && idle->name == "Shard") started += h->starts;
  }
  EXPECT_EQ(started, 3) << "only the three handed out ever started";
}

TEST_F(PoolTest, ActivationOnEveryTakeStartOnlyOnce) {
  Entity* e = pool().Take(bullet);
  frame();
  pool().GiveBack(*e);
  Entity* again = pool().Take(bullet);
  frame();
  Hooks* h = e->get<Hooks>();
  // The same clone comes back after the two untouched ones, so take until it does.
  while (again != e) {
    // Clones passed over here stay handed out, so the takes work down to e. If e were not in the
    // pool, each further take would make a new clone and the loop would never end.
    again = pool().Take(bullet);
    frame();
  }
  // Two takes and one give-back of the same clone give 2 enables and 1 disable, while start is not
  // repeated on the second take.
  EXPECT_EQ(h->enables, 2);
  EXPECT_EQ(h->disables, 1);
  EXPECT_EQ(h->starts, 1);
}

TEST_F(PoolTest, GiveBackTwiceAddsOnceThenDestroys) {
  Entity* a = pool().Take(bullet);
  Ref<Entity> ra = a;
  pool().GiveBack(*a);
  EXPECT_FALSE(a->active());
  EXPECT_EQ(a->parent(), &pool().entity());
  EXPECT_EQ(pool().pooled_count(*bullet), 3u);
  pool().GiveBack(*a);  // not handed out any more: destroyed
  frame();
  EXPECT_FALSE(ra);
  EXPECT_EQ(pool().pooled_count(*bullet), 2u) << "the destroyed entry no longer counts";
  // Three takes: two pooled clones, then a new one; the dead entry is skipped.
  for (int i = 0; i < 3; ++i) {
    Entity* e = pool().Take(bullet);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->active_in_tree());
  }
}

TEST_F(PoolTest, GivingBackAPlainCloneDestroysIt) {
  Entity& other = world.create_template("Spark");  // no pool for it
  // A template without a pool is still served: the clone gets the usual parent but is not recorded
  // as handed out, and a give-back of such a clone destroys it.
  Entity* plain = pool().Take(&other);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->parent(), &controller().entity());
  EXPECT_FALSE(pool().is_handed_out(*plain));
  Ref<Entity> r = plain;
  pool().GiveBack(*plain);
  frame();
  EXPECT_FALSE(r);
}

TEST_F(PoolTest, ParentArgumentIsIgnored) {
  Entity& elsewhere = world.create("Elsewhere");
  // Going under the controller whatever parent is passed means the clone still ends with the level
  // scene.
  Entity* e = pool().Take(bullet, {0, 0, 0}, Quat{1, 0, 0, 0}, &elsewhere.transform());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->parent(), &controller().entity());
}

TEST_F(PoolTest, TakeWithoutControllerEndsTheOperation) {
  world.load_scene("Menu");
  frame();
  EXPECT_FALSE(GamePlayController::Instance);
  // Without a controller there is no parent for the clone, so the result is null and callers must
  // allow for it. The pool itself is still there, having outlived the level.
  EXPECT_EQ(pool().Take(bullet), nullptr);
  EXPECT_EQ(pool().Take(nullptr), nullptr);
}

TEST_F(PoolTest, PoolSurvivesSceneChangesAndSkipsClonesThatEndedWithTheScene) {
  Entity* out = pool().Take(bullet);
  Ref<Entity> handed = out;
  world.load_scene("Level");  // the level again: a new controller; the old one's children go
  frame();
  EXPECT_FALSE(handed) << "handed-out clones end with the level scene";
  ASSERT_TRUE(ObjectPool::Instance);
  // Three preloaded less the one that ended with the scene: loading the level again does not top
  // the pool up.
  EXPECT_EQ(pool().pooled_count(*bullet), 2u);
  // The scene built a second pool component: it destroyed itself.
  frame();
  int pools = 0;
  for (Entity* e : world.entities())
    if (e && e->get<ObjectPool>()) ++pools;
  EXPECT_EQ(pools, 1);
  Entity* again = pool().Take(bullet);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->parent(), &controller().entity());
}

TEST_F(PoolTest, LaterLoadsTakeTheIdleClonesOfTheFirstLoadAndLeaveNothingBehind) {
  std::set<const Entity*> made;
  for (std::size_t i = 0; i < pool().entity().child_count(); ++i) made.insert(pool().entity().child(i));
  // Taken once, after the first load. It can only stay equal if each later load removes as many
  // entities as it makes, the surplus pool's entity included.
  const std::size_t entities = world.entity_count();
  for (int load = 0; load < 3; ++load) {
    Entity* e = pool().Take(bullet);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(made.count(e)) << "load " << load << " took a clone the first load did not make";
    pool().GiveBack(*e);  // as the level gives everything back before it is left
    // The give-back has to come before the load: it puts the clone back under the pool, which
    // survives, and not under the controller, which does not.
    world.load_scene("Level");
    frame();
    EXPECT_EQ(world.entity_count(), entities) << "after load " << load + 2;
    EXPECT_EQ(pool().pooled_count(*bullet), 3u);
  }
}

TEST(PoolHandOverTest, AScenesPreloadReachesThePoolAnotherSceneMade) {
  World w;
  w.make_current();
  Entity* tpl = nullptr;
  w.register_scene("Menu", [](World& wd) {
    wd.create("Menu");
    ObjectPool::Get();  // a pool with nothing to preload, made before any level
  });
  w.register_scene("Level", [&](World& wd) {
    if (!tpl) tpl = &wd.create_template("Star");
    wd.create("GamePlayController").add<GamePlayController>();
    // When the menu's pool is already the instance, this component's entry {tpl, 2} ends up in
    // that pool's list and the component goes away.
    wd.create("Pool").add<ObjectPool>().preload.push_back({tpl, 2});
  });
  w.load_scene("Menu");
  w.frame(1.f / 60.f);
  // Held across the load, so it would turn false if the level's pool replaced the menu's.
  const Ref<ObjectPool> first = ObjectPool::Instance;
  ASSERT_TRUE(first);
  w.load_scene("Level");
  w.frame(1.f / 60.f);
  EXPECT_EQ(ObjectPool::Instance.get(), first.get()) << "the first pool stays the instance";
  ASSERT_TRUE(first->has_pool(*tpl));
  EXPECT_EQ(first->pooled_count(*tpl), 2u);
  ASSERT_EQ(first->preload.size(), 1u);
  int pools = 0;
  for (Entity* e : w.entities())
    if (e && e->get<ObjectPool>()) ++pools;
  EXPECT_EQ(pools, 1) << "the level's own pool went";

  // Loading the level again adds nothing: its entry is listed and its pool is made.
  const std::size_t entities = w.entity_count();
  w.load_scene("Level");
  w.frame(1.f / 60.f);
  EXPECT_EQ(first->preload.size(), 1u);
  EXPECT_EQ(first->pooled_count(*tpl), 2u);
  EXPECT_EQ(w.entity_count(), entities);
}

TEST(PoolGetTest, MakesAPoolWhenThereIsNone) {
  World w;
  w.make_current();
  // Get takes no World, so the one to use has to be made current first.
  ObjectPool& p = ObjectPool::Get();
  EXPECT_EQ(&p, ObjectPool::Instance.get());
  EXPECT_EQ(p.transform().position(), Vec3(0.f));
  EXPECT_EQ(&ObjectPool::Get(), &p);
  EXPECT_TRUE(p.preload.empty());
}

}  // namespace
}  // namespace sd
