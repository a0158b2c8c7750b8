// Physics: trigger contacts for every pair the game needs, handlers that change the world
// during their own event, bodies, the fixed step, ray tests and shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/world.hpp"
#include "platform/physics/physics.hpp"

namespace sd {
namespace {

// Logs "<self> enter|exit <other>" and runs an optional action in the handler.
class Recorder : public ComponentOf<Recorder> {
public:
  std::vector<std::string>* log = nullptr;
  std::function<void(Recorder&, Collider&, bool enter)> action;
  void on_overlap_begin(Collider& o) override { note(o, true); }
  void on_overlap_end(Collider& o) override { note(o, false); }

private:
  void note(Collider& o, bool enter) {
    if (log) log->push_back(entity().name + (enter ? " enter " : " exit ") + o.entity().name);
    if (action) action(*this, o, enter);
  }
};

class Mover : public ComponentOf<Mover> {
public:
  Vec3 velocity{0.f};
  void update() override { transform().translate(velocity * world().time().delta_time, true); }
};

class PhysicsTest : public ::testing::Test {
protected:
  void SetUp() override { world.make_current(); }
  Physics& physics() { return Physics::of(world); }
  // One frame of exactly one physics step.
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.frame(Physics::kStep);
  }
  Recorder& recorder(Entity& e) {
    Recorder& r = e.add<Recorder>();
    r.log = &log;
    return r;
  }
  Entity& circle(const std::string& name, Vec2 at, float radius = 0.25f, bool trigger = true) {
    Entity& e = world.create(name);
    e.transform().set_position({at.x, at.y, 0.f});
    CircleCollider& c = e.add<CircleCollider>();
    c.radius = radius;
    c.is_trigger = trigger;
    recorder(e);
    return e;
  }
  std::vector<std::string> lines_of(const std::string& who) const {
    std::vector<std::string> out;
    for (auto& l : log)
      if (l.rfind(who + " ", 0) == 0) out.push_back(l);
    return out;
  }
  World world;
  std::vector<std::string> log;
};

// ---------------------------------------------------------------------------------------------
// Every pair of the game: one side stands at the origin, the other comes from above by its own
// means of motion and goes on through; each side hears one enter and one exit.

enum class Geo { Circle, Box, Polygon };
enum class BodyKind { None, Kinematic, Dynamic };
enum class Motion { Code, Tween, Velocity, Gravity, Force };

struct Side {
  const char* name;
  const char* tag;
  Geo geo;
  BodyKind body = BodyKind::None;
  bool child = false;  // a child of a carrier entity that has no collider of its own
  Vec2 box_size{0.5f, 0.5f};
};

struct PairCase {
  const char* label;
  Side still;
  Side mover;
  Motion motion;
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.label; }

class GamePairTest : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {
protected:
  Entity& make(const Side& s, Vec2 at) {
    Transform* parent = nullptr;
    if (s.child) {
      Entity& carrier = world.create(std::string(s.name) + "Carrier");
      carrier.transform().set_position({at.x, at.y - 1.f, 0.f});
      parent = &carrier.transform();
    }
    Entity& e = world.create(s.name, parent);
    e.tag = s.tag;
    e.transform().set_position({at.x, at.y, 0.f});
    switch (s.geo) {
      case Geo::Circle: e.add<CircleCollider>().radius = 0.25f; break;
      case Geo::Box: e.add<BoxCollider>().size = s.box_size; break;
      case Geo::Polygon:
        e.add<PolygonCollider>().points = {{0.f, 0.35f}, {0.3f, 0.1f}, {0.2f, -0.3f}, {-0.2f, -0.3f}, {-0.3f, 0.1f}};
        break;
    }
    for (auto& c : e.components())
      if (auto* col = dynamic_cast<Collider*>(c.get())) col->is_trigger = true;
    if (s.body != BodyKind::None) e.add<Body>().set_kinematic(s.body == BodyKind::Kinematic);
    recorder(e);
    return e;
  }
};

TEST_P(GamePairTest, EachSideHearsOneEnterThenOneExit) {
  const PairCase& pc = GetParam();
  make(pc.still, {0.f, 0.f});
  Entity& m = make(pc.mover, {0.f, 2.5f});
  Body* rb = m.get<Body>();
  switch (pc.motion) {
    case Motion::Code: m.add<Mover>().velocity = {0.f, -3.f, 0.f}; break;
    case Motion::Tween: world.tweens().move(m.transform(), {0.f, -2.5f, 0.f}, 1.5f).ease(Ease::Linear); break;
    case Motion::Velocity:
      ASSERT_TRUE(rb);
      rb->set_velocity({0.f, -3.f});
      break;
    case Motion::Gravity: ASSERT_TRUE(rb); break;
    case Motion::Force:
      ASSERT_TRUE(rb);
      rb->set_gravity_scale(0.f);
      rb->add_force({0.f, -3.f / Physics::kStep});  // mass 1: -3 units per second after one step
      break;
  }
  for (int i = 0; i < 120; ++i) world.frame(1.f / 60.f);
  ASSERT_LT(m.transform().position().y, -1.f) << "the mover went through";
  const std::string s = pc.still.name, v = pc.mover.name;
  EXPECT_EQ(lines_of(s), (std::vector<std::string>{s + " enter " + v, s + " exit " + v}));
  EXPECT_EQ(lines_of(v), (std::vector<std::string>{v + " enter " + s, v + " exit " + s}));
}

const Side kShip{"Ship", "Player", Geo::Circle};
const Side kEnemyBullet{"EnemyBullet", "DanEnemy", Geo::Circle};
const Side kShot{"Shot", "BulletPlayer", Geo::Box, BodyKind::None, false, {0.1f, 0.4f}};

INSTANTIATE_TEST_SUITE_P(
    Pairs, GamePairTest,
    ::testing::Values(
        PairCase{"EnemyBulletHitsShip", kShip, kEnemyBullet, Motion::Code},
        PairCase{"EnemyBulletHitsShield",
                 {"Shield", "Untagged", Geo::Circle, BodyKind::None, true},
                 kEnemyBullet,
                 Motion::Code},
        PairCase{"KinematicSpinningShotMeetsEnemyBullet",
                 kEnemyBullet,
                 {"SpinShot", "BulletPlayer", Geo::Circle, BodyKind::Kinematic},
                 Motion::Velocity},
        PairCase{"DynamicSpinningShotMeetsEnemyBullet",
                 kEnemyBullet,
                 {"SpinShot", "BulletPlayer", Geo::Circle, BodyKind::Dynamic},
                 Motion::Force},
        PairCase{"PlayerShotHitsEnemy", {"Enemy", "enemyShip", Geo::Box}, kShot, Motion::Code},
        PairCase{"EnemyOnItsPathMeetsPlayerShot", kShot, {"Enemy", "enemyShip", Geo::Polygon}, Motion::Tween},
        PairCase{"PlayerShotHitsBoss", {"Boss", "Boss_1", Geo::Polygon}, kShot, Motion::Code},
        PairCase{
            "WeaponPickupFallsOntoShip", kShip, {"Pickup", "ItemBullet", Geo::Box, BodyKind::Dynamic}, Motion::Gravity},
        PairCase{"HealPickupFallsOntoEatCollider",
                 {"Eat", "Eat", Geo::Circle, BodyKind::None, true},
                 {"Heal", "Untagged", Geo::Circle, BodyKind::Dynamic},
                 Motion::Gravity},
        PairCase{"PushedStarPassesShip", kShip, {"Star", "StarDiem", Geo::Circle, BodyKind::Dynamic}, Motion::Force},
        PairCase{"StarFallsThroughCleanUpArea",
                 {"CleanArea", "Untagged", Geo::Box, BodyKind::None, false, {2.f, 2.f}},
                 {"Star", "StarDiem", Geo::Circle, BodyKind::Dynamic},
                 Motion::Gravity},
        PairCase{"EnemyBodyRamsShip", kShip, {"Enemy", "enemyShip", Geo::Polygon}, Motion::Tween}),
    [](const ::testing::TestParamInfo<PairCase>& i) { return std::string(i.param.label); });

// ---------------------------------------------------------------------------------------------
// Delivery

TEST_F(PhysicsTest, StartingInsideReportsEnterAtTheFirstStepAndOnlyOnce) {
  circle("A", {0.f, 0.f});
  circle("B", {0.1f, 0.f});
  steps(1);
  EXPECT_EQ(lines_of("A"), std::vector<std::string>{"A enter B"});
  EXPECT_EQ(lines_of("B"), std::vector<std::string>{"B enter A"});
  steps(20);
  EXPECT_EQ(log.size(), 2u) << "a lasting overlap is not reported again";
}

TEST_F(PhysicsTest, EveryActiveEnabledComponentOfBothEntitiesGetsTheHook) {
  Entity& a = circle("A", {0.f, 0.f});
  recorder(a);                     // a second handler on A
  recorder(a).set_enabled(false);  // a disabled one hears nothing
  circle("B", {0.f, 0.1f});
  steps(1);
  EXPECT_EQ(lines_of("A"), (std::vector<std::string>{"A enter B", "A enter B"}));
  EXPECT_EQ(lines_of("B"), std::vector<std::string>{"B enter A"});
}

TEST_F(PhysicsTest, SolidShapesReportNoTriggerEvents) {
  circle("A", {0.f, 0.f}, 0.25f, false);
  circle("B", {0.f, 0.1f}, 0.25f, false);
  steps(3);
  EXPECT_TRUE(log.empty());
}

TEST_F(PhysicsTest, TriggerAgainstSolidShapeReports) {
  circle("Area", {0.f, 0.f}, 0.5f, true);
  Entity& rock = circle("Rock", {0.f, 0.f}, 0.25f, false);
  rock.add<Body>();
  steps(1);
  EXPECT_EQ(lines_of("Area"), std::vector<std::string>{"Area enter Rock"});
  EXPECT_EQ(lines_of("Rock"), std::vector<std::string>{"Rock enter Area"});
}

TEST_F(PhysicsTest, DisabledColliderReportsNothingAndHasNoShape) {
  Entity& a = circle("A", {0.f, 0.f});
  a.get<CircleCollider>()->set_enabled(false);
  circle("B", {0.f, 0.1f});
  EXPECT_EQ(physics().shape_count(), 1u);
  steps(5);
  EXPECT_TRUE(log.empty());
}

TEST_F(PhysicsTest, LeavingTheWorldEndsContactsSilentlyAndComingBackEntersAnew) {
  struct Case {
    const char* how;
    std::function<void(Entity&)> leave, come_back;
  };
  const std::vector<Case> cases{
      {"collider disabled", [](Entity& e) { e.get<CircleCollider>()->set_enabled(false); },
       [](Entity& e) { e.get<CircleCollider>()->set_enabled(true); }},
      {"entity deactivated", [](Entity& e) { e.set_active(false); }, [](Entity& e) { e.set_active(true); }},
      {"parent deactivated", [](Entity& e) { e.parent()->set_active(false); },
       [](Entity& e) { e.parent()->set_active(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    World w;
    w.make_current();
    std::vector<std::string> lg;
    auto make = [&](const char* name, Transform* parent) -> Entity& {
      Entity& e = w.create(name, parent);
      e.add<CircleCollider>().is_trigger = true;
      e.add<Recorder>().log = &lg;
      return e;
    };
    make("A", nullptr);
    Entity& holder = w.create("Holder");
    Entity& b = make("B", &holder.transform());
    w.frame(Physics::kStep);
    ASSERT_EQ(lg.size(), 2u);
    lg.clear();
    c.leave(b);
    for (int i = 0; i < 5; ++i) w.frame(Physics::kStep);
    EXPECT_TRUE(lg.empty()) << "no exit when a shape leaves the world";
    c.come_back(b);
    w.frame(Physics::kStep);
    std::sort(lg.begin(), lg.end());  // which side hears it first is Box2D's choice
    EXPECT_EQ(lg, (std::vector<std::string>{"A enter B", "B enter A"}));
  }
}

TEST_F(PhysicsTest, DestroyedEntityGetsNoFurtherEventsAndItsPartnerNoExit) {
  Entity& a = circle("A", {0.f, 0.f});
  circle("B", {0.f, 0.1f});
  steps(1);
  ASSERT_EQ(log.size(), 2u);
  world.destroy(a);
  steps(3);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(physics().shape_count(), 1u);
  EXPECT_EQ(physics().body_count(), 1u);
}

// A handler changes the world during its own event: deactivating, destroying or re-parenting
// itself or the other side is safe, and a side that has left the world hears nothing more.
struct HandlerCase {
  const char* label;
  std::function<void(Recorder& self, Collider& other)> act;
  bool partner_hears_enter;  // the other entity still gets its enter of the same contact
  std::size_t shapes_after;  // shapes left in the world once the frame is over
};

void PrintTo(const HandlerCase& c, std::ostream* os) { *os << c.label; }

class HandlerChangesWorldTest : public PhysicsTest, public ::testing::WithParamInterface<HandlerCase> {};

TEST_P(HandlerChangesWorldTest, IsSafeAndLaterEventsFollowTheChange) {
  const HandlerCase& hc = GetParam();
  Entity& first = circle("First", {0.f, 0.f});
  Entity& second = circle("Second", {0.f, 0.1f});
  Entity& elsewhere = world.create("Elsewhere");  // far from both
  elsewhere.transform().set_position({5.f, 5.f, 0.f});
  // Whichever side hears the contact first acts; the other just records.
  bool acted = false;
  for (Entity* e : {&first, &second}) {
    e->get<Recorder>()->action = [&](Recorder& self, Collider& other, bool enter) {
      if (!enter || acted) return;
      acted = true;
      hc.act(self, other);
    };
  }
  world.frame(Physics::kStep);
  ASSERT_TRUE(acted);
  EXPECT_EQ(log.size(), hc.partner_hears_enter ? 2u : 1u) << ::testing::PrintToString(log);
  for (int i = 0; i < 5; ++i) world.frame(Physics::kStep);
  EXPECT_EQ(physics().shape_count(), hc.shapes_after);
  EXPECT_EQ(log.size(), hc.partner_hears_enter ? 2u : 1u) << "no exit follows: " << ::testing::PrintToString(log);
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, HandlerChangesWorldTest,
    ::testing::Values(
        HandlerCase{"DeactivatesItself", [](Recorder& s, Collider&) { s.entity().set_active(false); }, false, 1},
        HandlerCase{"DeactivatesTheOther", [](Recorder&, Collider& o) { o.entity().set_active(false); }, false, 1},
        HandlerCase{"DisablesItsCollider",
                    [](Recorder& s, Collider&) { s.entity().get<CircleCollider>()->set_enabled(false); }, false, 1},
        HandlerCase{"DestroysItself", [](Recorder& s, Collider&) { s.world().destroy(s.entity()); }, true, 1},
        HandlerCase{"DestroysTheOther", [](Recorder& s, Collider& o) { s.world().destroy(o.entity()); }, true, 1},
        HandlerCase{"DestroysBoth",
                    [](Recorder& s, Collider& o) {
                      s.world().destroy(o.entity());
                      s.world().destroy(s.entity());
                    },
                    true, 0},
        // The way a pool gives an entity back: under another parent, then inactive.
        HandlerCase{"GivesTheOtherBack",
                    [](Recorder& s, Collider& o) {
                      o.transform().set_parent(&s.world().find("Elsewhere")->transform());
                      o.entity().set_active(false);
                    },
                    false, 1},
        HandlerCase{
            "ReparentsTheOtherAndKeepsIt",
            [](Recorder& s, Collider& o) { o.transform().set_parent(&s.world().find("Elsewhere")->transform()); }, true,
            2}),
    [](const ::testing::TestParamInfo<HandlerCase>& i) { return std::string(i.param.label); });

TEST_F(PhysicsTest, OnceTheOtherSideLeavesTheRestOfTheComponentsHearNothing) {
  Entity& a = circle("A", {0.f, 0.f});
  a.get<Recorder>()->action = [](Recorder&, Collider& other, bool enter) {
    if (enter) other.entity().set_active(false);
  };
  recorder(a);  // a second handler on A, after the one that sends B away
  circle("B", {0.f, 0.1f});
  steps(1);
  EXPECT_EQ(lines_of("A"), std::vector<std::string>{"A enter B"});
}

TEST_F(PhysicsTest, AnEntityWithTriggerAndSolidShapesNeverTouchesItself) {
  for (bool with_kinematic_body : {false, true}) {
    SCOPED_TRACE(with_kinematic_body ? "kinematic body" : "carried");
    World w;
    w.make_current();
    std::vector<std::string> lg;
    Entity& e = w.create("E");
    e.add<CircleCollider>().is_trigger = true;
    e.add<BoxCollider>();
    e.add<Recorder>().log = &lg;
    if (with_kinematic_body) e.add<Body>().set_kinematic(true);
    for (int i = 0; i < 3; ++i) w.frame(Physics::kStep);
    EXPECT_TRUE(lg.empty()) << ::testing::PrintToString(lg);
  }
}

TEST_F(PhysicsTest, ChangingTheKindOfATriggerBodyKeepsItsContactsQuiet) {
  circle("Ship", {0.f, 0.f});
  Entity& pickup = circle("Pickup", {0.f, 0.1f});
  Body& rb = pickup.add<Body>();
  rb.set_kinematic(true);
  steps(1);
  ASSERT_EQ(log.size(), 2u);
  rb.set_kinematic(false);
  rb.set_gravity_scale(0.f);
  rb.set_enabled(false);
  rb.set_enabled(true);
  steps(3);
  EXPECT_EQ(log.size(), 2u) << ::testing::PrintToString(log);
}

TEST_F(PhysicsTest, SecondHitInTheSameStepIsDroppedOnceTheShipDisablesItsCollider) {
  Entity& ship = circle("Ship", {0.f, 0.f});
  ship.get<Recorder>()->action = [](Recorder& self, Collider&, bool enter) {
    if (enter) self.entity().get<CircleCollider>()->set_enabled(false);  // invulnerable
  };
  circle("Bullet1", {0.1f, 0.f});
  circle("Bullet2", {-0.1f, 0.f});
  steps(1);
  EXPECT_EQ(lines_of("Ship").size(), 1u) << ::testing::PrintToString(log);
  steps(10);
  EXPECT_EQ(lines_of("Ship").size(), 1u);
}

TEST_F(PhysicsTest, LayersThatDoNotCollideNeverMeet) {
  physics().set_layers_collide(9, 9, false);
  EXPECT_FALSE(physics().layers_collide(9, 9));
  EXPECT_TRUE(physics().layers_collide(9, 0));
  circle("B1", {0.f, 0.f}).layer = 9;
  circle("B2", {0.f, 0.1f}).layer = 9;
  circle("Ship", {0.1f, 0.f});
  steps(2);
  EXPECT_EQ(lines_of("B1"), std::vector<std::string>{"B1 enter Ship"});
  EXPECT_EQ(lines_of("B2"), std::vector<std::string>{"B2 enter Ship"});
  EXPECT_EQ(lines_of("Ship").size(), 2u);
}

TEST_F(PhysicsTest, TurningALayerPairOffEndsItsTouchingContactsWithExits) {
  circle("A", {0.f, 0.f}).layer = 3;
  circle("B", {0.f, 0.1f}).layer = 4;
  steps(1);
  log.clear();
  physics().set_layers_collide(3, 4, false);
  steps(1);
  EXPECT_EQ(lines_of("A"), std::vector<std::string>{"A exit B"});
  EXPECT_EQ(lines_of("B"), std::vector<std::string>{"B exit A"});
}

// ---------------------------------------------------------------------------------------------
// The fixed step

TEST_F(PhysicsTest, StepsEveryTwoHundredthOfGameTimeAndNotAtTimeScaleZero) {
  Physics& p = physics();
  for (int i = 0; i < 3; ++i) world.frame(1.f / 60.f);
  EXPECT_EQ(p.steps_taken(), 2) << "0.05 s holds two whole steps";
  for (int i = 0; i < 57; ++i) world.frame(1.f / 60.f);
  EXPECT_EQ(p.steps_taken(), 50) << "one second, fifty steps";
  world.time().time_scale = 0.f;
  Entity& falling = world.create("Falling");
  falling.add<Body>();
  for (int i = 0; i < 60; ++i) world.frame(1.f / 60.f);
  EXPECT_EQ(p.steps_taken(), 50);
  EXPECT_EQ(falling.transform().position().y, 0.f);
  world.time().time_scale = 1.f;
  world.frame(Physics::kStep);
  EXPECT_EQ(p.steps_taken(), 51);
  EXPECT_LT(falling.transform().position().y, 0.f);
}

// ---------------------------------------------------------------------------------------------
// Bodies

TEST_F(PhysicsTest, GravityChangesVelocityByGTimesTheStepEachStep) {
  struct Case {
    float gravity_scale;
    float mass;
  };
  for (Case c : {Case{1.f, 1.f}, Case{2.f, 1.f}, Case{0.f, 1.f}, Case{1.f, 7.f}}) {
    SCOPED_TRACE(::testing::Message() << "scale " << c.gravity_scale << " mass " << c.mass);
    World w;
    w.make_current();
    Entity& e = w.create("E");
    e.transform().set_position({0.f, 10.f, 0.f});
    e.add<CircleCollider>();
    Body& rb = e.add<Body>();
    rb.mass = c.mass;
    rb.set_gravity_scale(c.gravity_scale);
    const float g = -9.81f * c.gravity_scale;
    const float h = Physics::kStep;
    for (int n = 1; n <= 10; ++n) {
      w.frame(h);
      EXPECT_NEAR(rb.velocity().y, g * h * static_cast<float>(n), 1e-4f) << "after step " << n;
      // Box2D integrates velocity first, then position: y_n = y_0 + g h^2 n (n + 1) / 2.
      EXPECT_NEAR(e.transform().position().y, 10.f + g * h * h * static_cast<float>(n * (n + 1)) / 2.f, 1e-4f);
    }
    EXPECT_EQ(rb.velocity().x, 0.f);
  }
}

TEST_F(PhysicsTest, OneOffForceChangesVelocityByForceOverMassTimesOneStep) {
  Entity& e = world.create("E");
  e.add<CircleCollider>().radius = 0.3f;
  Body& rb = e.add<Body>();
  rb.mass = 0.5f;
  rb.set_gravity_scale(0.f);
  rb.add_force({30.f, 90.f});
  rb.add_force({0.f, 10.f});  // forces before one step add up
  steps(1);
  EXPECT_NEAR(rb.velocity().x, 30.f / 0.5f * Physics::kStep, 1e-4f);
  EXPECT_NEAR(rb.velocity().y, 100.f / 0.5f * Physics::kStep, 1e-4f);
  steps(3);
  EXPECT_NEAR(rb.velocity().y, 4.f, 1e-4f) << "the force lasted one step only";
}

TEST_F(PhysicsTest, ForceWithGravityAddsBothOverTheStep) {
  Entity& e = world.create("E");
  e.add<CircleCollider>();
  Body& rb = e.add<Body>();
  rb.add_force({0.f, 90.f});
  steps(1);
  EXPECT_NEAR(rb.velocity().y, (90.f - 9.81f) * Physics::kStep, 1e-4f);
}

// A pooled star: the component that pushes it comes before the body in the list, so the push is
// made in on_activate before the body itself is enabled.
class Pusher : public ComponentOf<Pusher> {
public:
  Vec2 force{0.f, 50.f};
  void on_activate() override {
    if (auto* rb = entity().get<Body>()) rb->add_force(force);
  }
};

TEST_F(PhysicsTest, ReusedBodyStartsAtRestAndTakesItsPushAgain) {
  Entity& tpl = world.create_template("Star");
  tpl.add<Pusher>();
  tpl.add<CircleCollider>().is_trigger = true;
  tpl.add<Body>().set_gravity_scale(0.f);
  Entity& star = world.clone(tpl);
  Body& rb = *star.get<Body>();
  steps(1);
  EXPECT_NEAR(rb.velocity().y, 1.f, 1e-4f);
  star.set_active(false);
  EXPECT_EQ(rb.velocity(), Vec2(0.f));
  star.transform().set_position({0.f, 0.f, 0.f});
  star.set_active(true);
  steps(1);
  EXPECT_NEAR(rb.velocity().y, 1.f, 1e-4f) << "no speed carried over from the last use";
}

TEST_F(PhysicsTest, KinematicBodyMovesByItsVelocityOnlyAndMayTurnDynamic) {
  Entity& e = world.create("Pickup");
  e.add<BoxCollider>().is_trigger = true;
  Body& rb = e.add<Body>();
  rb.set_kinematic(true);
  rb.set_velocity({1.f, 0.f});
  rb.add_force({0.f, 1000.f});
  steps(50);
  EXPECT_NEAR(e.transform().position().x, 1.f, 1e-4f);
  EXPECT_NEAR(e.transform().position().y, 0.f, 1e-6f) << "no gravity, no force";
  rb.set_kinematic(false);
  EXPECT_NEAR(rb.velocity().x, 1.f, 1e-6f) << "the motion carries over";
  steps(1);
  EXPECT_NEAR(rb.velocity().y, -9.81f * Physics::kStep, 1e-4f);
}

TEST_F(PhysicsTest, AngularVelocityTurnsTheTransformAboutItsPosition) {
  for (bool kinematic : {true, false}) {
    SCOPED_TRACE(kinematic ? "kinematic" : "dynamic");
    World w;
    w.make_current();
    Entity& e = w.create("Spinner");
    e.transform().set_position({1.f, 2.f, 0.f});
    e.transform().set_rotation(euler_z(10.f));
    e.add<CircleCollider>().is_trigger = true;
    Body& rb = e.add<Body>();
    rb.set_kinematic(kinematic);
    rb.set_gravity_scale(0.f);
    rb.set_angular_velocity(600.f);
    for (int i = 0; i < 25; ++i) w.frame(Physics::kStep);  // 0.5 s: 300 degrees
    EXPECT_NEAR(e.transform().euler_angles().z, 310.f, 1e-2f);
    EXPECT_NEAR(rb.angular_velocity(), 600.f, 1e-3f);
    EXPECT_NEAR(e.transform().position().x, 1.f, 1e-5f);
    EXPECT_NEAR(e.transform().position().y, 2.f, 1e-5f);
  }
}

// What a spinning shot does every frame: velocity set anew, spin set once.
class Riser : public ComponentOf<Riser> {
public:
  void update() override {
    Body& rb = *entity().get<Body>();
    rb.set_velocity({rb.velocity().x, 5.f});
  }
};

TEST_F(PhysicsTest, VelocitySetEveryFrameRisesAtThatSpeedAndLeavesTheSpinAlone) {
  Entity& shot = world.create("SpinShot");
  shot.add<CircleCollider>().is_trigger = true;
  Body& rb = shot.add<Body>();
  rb.set_kinematic(true);
  rb.set_angular_velocity(800.f);
  shot.add<Riser>();
  for (int i = 0; i < 600; ++i) world.frame(1.f / 60.f);
  EXPECT_EQ(rb.angular_velocity(), 800.f);
  EXPECT_NEAR(shot.transform().position().y, 5.f * Physics::kStep * static_cast<float>(physics().steps_taken()), 1e-3f);
}

TEST_F(PhysicsTest, PlacementByCodeTeleportsADrivenBodyAndKeepsItsVelocity) {
  Entity& e = world.create("E");
  e.add<CircleCollider>();
  Body& rb = e.add<Body>();
  rb.set_gravity_scale(0.f);
  rb.set_velocity({0.f, 2.f});
  steps(10);
  EXPECT_NEAR(e.transform().position().y, 0.4f, 1e-5f);
  e.transform().set_position({-3.f, 1.f, 0.f});
  steps(10);
  EXPECT_NEAR(e.transform().position().x, -3.f, 1e-5f);
  EXPECT_NEAR(e.transform().position().y, 1.4f, 1e-5f);
}

TEST_F(PhysicsTest, DrivenChildOfAMovedParentKeepsItsWorldPlacement) {
  Entity& parent = world.create("Controller");
  parent.transform().set_position({2.f, 1.f, 0.f});
  parent.transform().set_rotation(euler_z(90.f));
  Entity& child = world.create("Child", &parent.transform());
  child.transform().set_position({0.f, 3.f, 0.5f});
  Body& rb = child.add<Body>();
  rb.set_gravity_scale(0.f);
  rb.set_velocity({1.f, 0.f});
  steps(50);
  EXPECT_NEAR(child.transform().position().x, 1.f, 1e-4f);
  EXPECT_NEAR(child.transform().position().y, 3.f, 1e-4f);
  EXPECT_NEAR(child.transform().position().z, 0.5f, 1e-4f);
}

TEST_F(PhysicsTest, ColliderWithoutBodyFollowsItsTransform) {
  circle("Area", {0.f, 0.f}, 0.2f);
  Entity& carried = circle("Carried", {0.f, 5.f}, 0.2f);
  steps(2);
  EXPECT_TRUE(log.empty());
  carried.transform().set_position({0.f, 0.1f, 0.f});
  steps(1);
  EXPECT_EQ(lines_of("Area"), std::vector<std::string>{"Area enter Carried"});
  EXPECT_EQ(carried.transform().position().y, 0.1f) << "the step does not move a carried entity";
}

// A carried bar, long along its own x, turned by code (its own turn or its parent's) between
// steps: a probe above its centre is inside only while the bar stands upright.
TEST_F(PhysicsTest, ACarriedShapeFollowsEveryTurnOfItsEntityOrItsParent) {
  Entity& holder = world.create("Holder");
  Entity& bar = world.create("Bar", &holder.transform());
  BoxCollider& box = bar.add<BoxCollider>();
  box.size = {3.f, 0.1f};
  box.is_trigger = true;
  circle("Probe", {0.f, 1.f}, 0.05f);
  struct Turn {
    float bar_degrees, holder_degrees;
    bool inside;
  };
  const Turn turns[] = {{0.f, 0.f, false},   {90.f, 0.f, true}, {0.f, 0.f, false}, {90.f, 0.f, true},
                        {90.f, 90.f, false}, {0.f, 90.f, true}, {0.f, 0.f, false}, {-90.f, 0.f, true}};
  int enters = 0, exits = 0;
  bool was_inside = false;
  for (const Turn& t : turns) {
    bar.transform().set_local_rotation(euler_z(t.bar_degrees));
    holder.transform().set_local_rotation(euler_z(t.holder_degrees));
    steps(1);
    enters += t.inside && !was_inside;
    exits += !t.inside && was_inside;
    was_inside = t.inside;
    SCOPED_TRACE(::testing::Message() << "bar " << t.bar_degrees << ", holder " << t.holder_degrees);
    EXPECT_EQ(lines_of("Probe").size(), static_cast<std::size_t>(enters + exits)) << ::testing::PrintToString(log);
  }
}

TEST_F(PhysicsTest, DisablingTheBodyMakesTheEntityCarried) {
  Entity& e = world.create("E");
  e.add<CircleCollider>().is_trigger = true;
  Body& rb = e.add<Body>();
  steps(5);
  const float y = e.transform().position().y;
  ASSERT_LT(y, 0.f);
  rb.set_enabled(false);
  steps(5);
  EXPECT_EQ(e.transform().position().y, y);
  EXPECT_EQ(physics().shape_count(), 1u);
  rb.set_enabled(true);
  steps(1);
  EXPECT_LT(e.transform().position().y, y);
}

TEST_F(PhysicsTest, SimulatedBodyBouncesOffACarriedSolidShape) {
  Entity& floor = world.create("Floor");
  floor.transform().set_position({0.f, -1.f, 0.f});
  floor.add<BoxCollider>().size = {10.f, 0.5f};
  Entity& ball = world.create("Ball");
  ball.add<CircleCollider>().radius = 0.25f;
  ball.add<Body>();
  steps(150);
  EXPECT_NEAR(ball.transform().position().y, -0.5f, 0.03f) << "it rests on the floor";
  EXPECT_NEAR(floor.transform().position().y, -1.f, 1e-6f) << "and the floor stays put";
}

// ---------------------------------------------------------------------------------------------
// Ray tests

class RayTest : public PhysicsTest {
protected:
  Entity& target(const char* name, Vec2 at, int layer, bool trigger = true) {
    Entity& e = world.create(name);
    e.layer = layer;
    e.transform().set_position({at.x, at.y, 0.f});
    BoxCollider& b = e.add<BoxCollider>();
    b.size = {1.f, 0.5f};
    b.is_trigger = trigger;
    return e;
  }
};

TEST_F(RayTest, StopsAtTheFirstColliderOnTheMaskedLayers) {
  const int kEnemy = 8, kBullet = 9;
  target("Far", {0.f, 4.f}, kEnemy);
  target("Near", {0.2f, 2.f}, kEnemy, false);
  target("Bullet", {0.f, 1.f}, kBullet);
  target("Beside", {3.f, 1.5f}, kEnemy);
  const auto hit = physics().raycast({0.f, 0.f}, {0.f, 1.f}, 10.f, 1u << kEnemy);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->entity().name, "Near");
  EXPECT_NEAR(hit->point.x, 0.f, 1e-5f);
  EXPECT_NEAR(hit->point.y, 1.75f, 0.011f);  // Box2D's polygon skin is 0.01
  EXPECT_NEAR(hit->distance, hit->point.y, 1e-5f);

  const auto bullets = physics().raycast({0.f, 0.f}, {0.f, 1.f}, 10.f, 1u << kBullet);
  ASSERT_TRUE(bullets);
  EXPECT_EQ(bullets->collider->entity().name, "Bullet");
}

TEST_F(RayTest, MissesBeyondItsDistanceOnOtherLayersAndDisabledColliders) {
  Entity& t = target("T", {0.f, 2.f}, 8);
  EXPECT_FALSE(physics().raycast({0.f, 0.f}, {0.f, 1.f}, 1.5f, 1u << 8));
  EXPECT_FALSE(physics().raycast({0.f, 0.f}, {0.f, 1.f}, 10.f, 1u << 7));
  EXPECT_FALSE(physics().raycast({0.f, 0.f}, {0.f, -1.f}, 10.f, kAllLayers));
  t.get<BoxCollider>()->set_enabled(false);
  EXPECT_FALSE(physics().raycast({0.f, 0.f}, {0.f, 1.f}, 10.f, kAllLayers));
}

TEST_F(RayTest, AColliderHoldingTheOriginIsMetAtDistanceZero) {
  target("Around", {0.f, 0.f}, 8);
  target("Above", {0.f, 2.f}, 8);
  const auto hit = physics().raycast({0.1f, 0.1f}, {0.f, 1.f}, 5.f, 1u << 8);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->entity().name, "Around");
  EXPECT_EQ(hit->distance, 0.f);
  EXPECT_EQ(hit->point, Vec2(0.1f, 0.1f));
}

TEST_F(RayTest, DegenerateRaysFindNothing) {
  target("T", {0.f, 2.f}, 0);
  EXPECT_FALSE(physics().raycast({0.f, 0.f}, {0.f, 0.f}, 5.f));
  EXPECT_FALSE(physics().raycast({0.f, 0.f}, {0.f, 1.f}, -1.f));
  EXPECT_FALSE(physics().raycast({0.f, 0.f}, {0.f, 1.f}, 0.f));
  EXPECT_FALSE(physics().raycast({std::nanf(""), 0.f}, {0.f, 1.f}, 5.f));
}

// ---------------------------------------------------------------------------------------------
// Shapes: the bottom edge of each shape, measured by an upward ray from far below.

struct ShapeCase {
  const char* label;
  std::function<void(Entity&)> build;
  Vec3 scale;
  float bottom;  // expected y of the lowest point under x = 0; NaN: no shape at all
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.label; }

class ShapeTest : public PhysicsTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeTest, BottomEdgeIsWhereTheFieldsAndScaleSayOrThereIsNoShape) {
  const ShapeCase& sc = GetParam();
  Entity& e = world.create("S");
  e.transform().set_local_scale(sc.scale);
  sc.build(e);
  const auto hit = physics().raycast({0.f, -10.f}, {0.f, 1.f}, 20.f);
  if (std::isnan(sc.bottom)) {
    EXPECT_FALSE(hit);
    EXPECT_EQ(physics().shape_count(), 0u);
    return;
  }
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, sc.bottom, 0.011f);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTest,
    ::testing::Values(
        ShapeCase{"Circle", [](Entity& e) { e.add<CircleCollider>().radius = 0.5f; }, {1, 1, 1}, -0.5f},
        ShapeCase{
            "CircleScaledByTheLargerScale", [](Entity& e) { e.add<CircleCollider>().radius = 0.5f; }, {3, 2, 1}, -1.5f},
        ShapeCase{"CircleOffsetIsScaled",
                  [](Entity& e) {
                    auto& c = e.add<CircleCollider>();
                    c.offset = {0.f, 1.f};
                  },
                  {2, 2, 1},
                  1.f},
        ShapeCase{"BoxScaled",
                  [](Entity& e) {
                    e.add<BoxCollider>().size = {1.f, 2.f};
                  },
                  {1, 0.5f, 1},
                  -0.5f},
        ShapeCase{"PolygonIsTheHullOfItsPoints",
                  [](Entity& e) {
                    e.add<PolygonCollider>().points = {{-1, 0}, {0, 0.2f}, {1, 0}, {0, 2}, {0, -1}};
                  },
                  {1, 1, 1},
                  -1.f},
        ShapeCase{"PolygonMirroredByNegativeScale",
                  [](Entity& e) {
                    e.add<PolygonCollider>().points = {{-1, 0}, {1, 0}, {0, 2}};
                  },
                  {1, -1, 1},
                  -2.f},
        ShapeCase{"ZeroRadius", [](Entity& e) { e.add<CircleCollider>().radius = 0.f; }, {1, 1, 1}, std::nanf("")},
        ShapeCase{"ZeroScale", [](Entity& e) { e.add<BoxCollider>(); }, {0, 1, 1}, std::nanf("")},
        ShapeCase{"CollinearPolygon",
                  [](Entity& e) {
                    e.add<PolygonCollider>().points = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
                  },
                  {1, 1, 1},
                  std::nanf("")},
        ShapeCase{"PolygonOfTwoWeldedPoints",
                  [](Entity& e) {
                    e.add<PolygonCollider>().points = {{0, 0}, {0.001f, 0}, {1, 0}};
                  },
                  {1, 1, 1},
                  std::nanf("")},
        ShapeCase{"PolygonOfNineCorners",
                  [](Entity& e) {
                    auto& p = e.add<PolygonCollider>();
                    for (int i = 0; i < 9; ++i)
                      p.points.push_back({std::cos(float(i) * 0.6981317f), std::sin(float(i) * 0.6981317f)});
                  },
                  {1, 1, 1},
                  std::nanf("")},
        ShapeCase{"EmptyPolygon", [](Entity& e) { e.add<PolygonCollider>(); }, {1, 1, 1}, std::nanf("")}),
    [](const ::testing::TestParamInfo<ShapeCase>& i) { return std::string(i.param.label); });

TEST_F(PhysicsTest, RefreshTakesNewFieldsAndReportsTheOverlapAnew) {
  Entity& a = circle("A", {0.f, 0.f}, 0.1f);
  circle("B", {0.f, 1.f}, 0.1f);
  steps(1);
  EXPECT_TRUE(log.empty());
  a.get<CircleCollider>()->radius = 1.f;
  a.get<CircleCollider>()->refresh();
  steps(1);
  EXPECT_EQ(lines_of("A"), std::vector<std::string>{"A enter B"});
}

TEST_F(PhysicsTest, CloneGetsItsOwnShapeAndTheTemplateNone) {
  Entity& tpl = world.create_template("Bullet");
  tpl.add<CircleCollider>().is_trigger = true;
  recorder(tpl);
  EXPECT_EQ(physics().shape_count(), 0u);
  Entity& c1 = world.clone(tpl);
  world.clone(tpl);
  EXPECT_EQ(physics().shape_count(), 2u);
  EXPECT_TRUE(c1.get<CircleCollider>()->in_world());
  EXPECT_FALSE(tpl.get<CircleCollider>()->in_world());
  steps(1);
  EXPECT_EQ(log.size(), 2u) << "the two clones meet each other";
}

TEST_F(PhysicsTest, WorldTornDownWithBodiesInPlaceIsClean) {
  auto w = std::make_unique<World>();
  w->make_current();
  for (int i = 0; i < 10; ++i) {
    Entity& e = w->create("E");
    e.add<CircleCollider>().is_trigger = (i % 2) == 0;
    if (i % 3 == 0) e.add<Body>().set_kinematic(i % 2 == 0);
  }
  w->frame(Physics::kStep);
  EXPECT_EQ(Physics::of(*w).shape_count(), 10u);
  EXPECT_EQ(Physics::of(*w).body_count(), 10u);
  w.reset();  // AddressSanitizer reports any use after free or leak
  world.make_current();
}

}  // namespace
}  // namespace sd
