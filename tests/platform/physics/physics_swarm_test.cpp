// Swarm layers and resting bodies: the physics must report exactly what it reports without them.
// Each swarm scene is played twice, once with its bullet layers declared swarms and once without,
// and the two logs of contact events (per step; the order between different pairs within a step
// is not part of the contract) and ray hits must be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/world.hpp"
#include "platform/physics/physics.hpp"

namespace sd {
namespace {

// A name with a number after it.
std::string numbered(std::string prefix, int n) {
  prefix += std::to_string(n);
  return prefix;
}

constexpr int kShip = 8, kEnemy = 9, kBullet = 10, kShot = 11, kOther = 12;

struct Scene;

// Logs "<self> enter|exit <other>" into the scene's log of the current step, then runs an
// optional action.
class Log : public ComponentOf<Log> {
public:
  Scene* scene = nullptr;
  std::function<void(Log&, Collider&, bool enter)> action;
  void on_overlap_begin(Collider& o) override { note(o, true); }
  void on_overlap_end(Collider& o) override { note(o, false); }

private:
  void note(Collider& o, bool enter);
};

// Moves its entity by code every frame.
class Drift : public ComponentOf<Drift> {
public:
  Vec3 velocity{0.f};
  float spin = 0.f;  // degrees per second about z
  void update() override {
    const float dt = world().time().delta_time;
    transform().translate(velocity * dt, true);
    if (spin != 0.f) transform().rotate({0.f, 0.f, spin * dt});
  }
};

struct Scene {
  World& w;
  std::vector<std::string> step_log;
  std::vector<std::string> log;  // every step's lines, sorted within the step
  int frame = 0;

  Physics& physics() { return Physics::of(w); }

  Entity& entity(const std::string& name, int layer, Vec2 at, Transform* parent = nullptr) {
    Entity& e = w.create(name, parent);
    e.layer = layer;
    e.transform().set_position({at.x, at.y, 0.f});
    e.add<Log>().scene = this;
    return e;
  }
  Entity& circle(const std::string& name, int layer, Vec2 at, float r, bool trigger = true) {
    Entity& e = entity(name, layer, at);
    auto& c = e.add<CircleCollider>();
    c.radius = r;
    c.is_trigger = trigger;
    return e;
  }
  Entity& box(const std::string& name, int layer, Vec2 at, Vec2 size, bool trigger = true) {
    Entity& e = entity(name, layer, at);
    auto& b = e.add<BoxCollider>();
    b.size = size;
    b.is_trigger = trigger;
    return e;
  }
  Entity& bullet(const std::string& name, Vec2 at, Vec2 velocity, float r = 0.1f, int layer = kBullet) {
    Entity& e = circle(name, layer, at, r);
    e.add<Drift>().velocity = {velocity.x, velocity.y, 0.f};
    return e;
  }
  Entity& find(const std::string& name) { return *w.find(name); }

  void meet(int a, int b) { physics().set_layers_collide(a, b, true); }
  // Only the pairs the scene names meet.
  void separate_all() {
    for (int a : {0, kShip, kEnemy, kBullet, kShot, kOther})
      for (int b : {0, kShip, kEnemy, kBullet, kShot, kOther}) physics().set_layers_collide(a, b, false);
  }

  void end_step() {
    std::sort(step_log.begin(), step_log.end());
    for (auto& l : step_log) log.push_back(std::to_string(frame) + ": " + l);
    step_log.clear();
  }
};

void Log::note(Collider& o, bool enter) {
  scene->step_log.push_back(entity().name + (enter ? " enter " : " exit ") + o.entity().name);
  if (action) action(*this, o, enter);
}

struct SwarmCase {
  const char* label;
  std::vector<int> swarm_layers;
  std::function<void(Scene&)> build;
  std::function<void(Scene&)> each_frame;  // before the frame; may be empty
  int frames = 150;
};

void PrintTo(const SwarmCase& c, std::ostream* os) { *os << c.label; }

struct Outcome {
  std::vector<std::string> log;
  std::size_t swarm_shapes_seen = 0;  // the most shapes kept in swarms at once
};

Outcome play(const SwarmCase& c, bool swarm) {
  World w;
  w.make_current();
  Scene s{w};
  if (swarm)
    for (int l : c.swarm_layers) s.physics().set_swarm_layer(l, true);
  s.separate_all();
  c.build(s);
  Outcome out;
  for (s.frame = 0; s.frame < c.frames; ++s.frame) {
    if (c.each_frame) c.each_frame(s);
    w.frame(Physics::kStep);  // one step per frame: events land in the frame's log
    s.end_step();
    out.swarm_shapes_seen = std::max(out.swarm_shapes_seen, s.physics().swarm_shape_count());
  }
  s.log.push_back("shapes " + std::to_string(s.physics().shape_count()) + ", bodies " +
                  std::to_string(s.physics().body_count()));
  out.log = s.log;
  return out;
}

class SwarmLayerTest : public ::testing::TestWithParam<SwarmCase> {};

TEST_P(SwarmLayerTest, ReportsExactlyWhatANormalLayerReports) {
  const SwarmCase& c = GetParam();
  const Outcome plain = play(c, false);
  const Outcome swarm = play(c, true);
  EXPECT_EQ(plain.swarm_shapes_seen, 0u);
  EXPECT_GT(swarm.swarm_shapes_seen, 0u) << "the scene never used a swarm";
  EXPECT_GT(plain.log.size(), 4u) << "a scene without contacts proves nothing";
  EXPECT_EQ(swarm.log, plain.log);
  if (std::getenv("SWARM_TEST_PRINT"))
    for (const auto& l : plain.log) std::printf("%s\n", l.c_str());
}

// Bullets fall through the ship, a shield on a carrier, a solid wall, a rising shot, a kinematic
// spinner with an offset circle, a falling dynamic box and an enemy their layer does not meet;
// among them a scaled bullet, an offset circle on a turning bullet, a box and a solid circle on
// the bullet layer.
void bullets_and_everything(Scene& s) {
  s.meet(kShip, kBullet);
  s.meet(kShot, kBullet);
  s.meet(kShip, kEnemy);
  s.meet(kShot, kEnemy);
  s.circle("Ship", kShip, {0.f, -2.f}, 0.3f);
  Entity& carrier = s.w.create("Carrier");
  carrier.transform().set_position({1.5f, -3.f, 0.f});
  Entity& shield = s.entity("Shield", kShip, {1.5f, -2.f}, &carrier.transform());
  shield.add<CircleCollider>().radius = 0.4f;
  shield.get<CircleCollider>()->is_trigger = true;
  s.box("Wall", kShip, {-1.5f, -2.f}, {0.8f, 0.2f}, false);
  s.box("Shot", kShot, {0.f, -1.f}, {0.1f, 0.4f}).add<Drift>().velocity = {0.f, 1.f, 0.f};
  Entity& spinner = s.entity("Spinner", kShot, {1.5f, 1.f});
  auto& sc = spinner.add<CircleCollider>();
  sc.radius = 0.35f;
  sc.offset = {0.3f, 0.f};
  sc.is_trigger = true;
  Body& srb = spinner.add<Body>();
  srb.set_kinematic(true);
  srb.set_angular_velocity(360.f);
  s.box("Faller", kShot, {-1.5f, 1.f}, {0.7f, 0.3f}).add<Body>().set_gravity_scale(0.05f);
  s.entity("Enemy", kEnemy, {0.f, 1.f}).add<PolygonCollider>().points = {{-0.4f, 0.f}, {0.4f, 0.f}, {0.f, 0.5f}};
  s.find("Enemy").get<PolygonCollider>()->is_trigger = true;
  for (int i = 0; i < 14; ++i) {
    const float x = -2.f + 4.f * static_cast<float>(i) / 13.f;
    s.bullet(numbered("B", i), {x, 4.f + 0.3f * static_cast<float>(i % 5)},
             {0.15f * static_cast<float>(i % 3 - 1), -3.f}, 0.05f + 0.01f * static_cast<float>(i % 6));
  }
  Entity& big = s.bullet("Scaled", {0.1f, 5.f}, {0.f, -3.f}, 0.1f);
  big.transform().set_local_scale({2.f, 3.f, 1.f});
  Entity& off = s.bullet("Offset", {-0.2f, 5.5f}, {0.f, -3.f}, 0.08f);
  off.get<CircleCollider>()->offset = {0.3f, 0.f};
  off.get<Drift>()->spin = 200.f;
  s.box("BoxBullet", kBullet, {1.45f, 5.f}, {0.2f, 0.2f}).add<Drift>().velocity = {0.f, -3.f, 0.f};
  s.circle("SolidBullet", kBullet, {0.f, 6.f}, 0.1f, false).add<Drift>().velocity = {0.f, -3.f, 0.f};
}

// Bullets of one swarm layer that meets itself, crossing each other in two columns.
void crossing_columns(Scene& s, int layer_a, int layer_b) {
  s.meet(layer_a, layer_b);
  s.meet(kShip, layer_a);
  s.circle("Ship", kShip, {0.f, 0.f}, 0.3f);
  Entity& twin = s.bullet("Twin", {0.f, 2.f}, {0.f, -2.f}, 0.1f, layer_a);  // two circles: never itself
  twin.add<CircleCollider>().radius = 0.15f;
  twin.get<CircleCollider>()->is_trigger = true;
  for (int i = 0; i < 10; ++i) {
    const float y = -3.f + 0.6f * static_cast<float>(i);
    s.bullet(numbered("Down", i), {-0.05f, y + 3.f}, {0.f, -2.f}, 0.1f, layer_a);
    s.bullet(numbered("Up", i), {0.05f, y - 3.f}, {0.f, 2.f}, 0.12f, layer_b);
  }
}

// A shield that dissolves bullets, a ship that turns invulnerable for a while, a shot that gives
// bullets back (re-parented, then deactivated) and bullets that deactivate or destroy themselves.
void handlers(Scene& s) {
  s.meet(kShip, kBullet);
  s.meet(kShot, kBullet);
  Entity& ship = s.circle("Ship", kShip, {0.f, -2.f}, 0.3f);
  ship.get<Log>()->action = [](Log& self, Collider& other, bool enter) {
    if (enter && other.entity().layer == kBullet) self.entity().get<CircleCollider>()->set_enabled(false);
  };
  s.circle("Shield", kShip, {1.f, -2.f}, 0.3f).get<Log>()->action = [](Log& self, Collider& other, bool enter) {
    if (enter) self.world().destroy(other.entity());
  };
  s.w.create("Elsewhere").transform().set_position({9.f, 9.f, 0.f});
  s.box("Shot", kShot, {-1.f, -2.f}, {0.2f, 0.4f}).get<Log>()->action = [](Log& self, Collider& other, bool enter) {
    if (!enter) return;
    other.transform().set_parent(&self.world().find("Elsewhere")->transform());
    other.entity().set_active(false);
  };
  s.circle("Mine", kShot, {-2.f, -2.f}, 0.3f);
  for (int i = 0; i < 16; ++i) {
    const float x = -2.f + static_cast<float>(i % 4);
    Entity& b = s.bullet(numbered("B", i), {x, 2.f + 0.8f * static_cast<float>(i)}, {0.f, -4.f});
    if (x == -2.f)  // into the mine: the bullet ends itself, by turns deactivated or destroyed
      b.get<Log>()->action = [i](Log& self, Collider&, bool enter) {
        if (!enter) return;
        if (i % 8 == 0)
          self.entity().set_active(false);
        else
          self.world().destroy(self.entity());
      };
  }
}

void ship_back_after_a_while(Scene& s) {
  if (s.frame % 12 == 0)
    if (Entity* ship = s.w.find("Ship")) ship->get<CircleCollider>()->set_enabled(true);
}

// A pool's way with bullets: a template's clones, taken (placed, activated) and given back
// (re-parented, deactivated), several in the same frame, some taken again at once where they hit.
void pooled(Scene& s) {
  s.meet(kShip, kBullet);
  s.circle("Ship", kShip, {0.f, 0.f}, 0.5f);
  Entity& tpl = s.w.create_template("Bullet");
  tpl.layer = kBullet;
  tpl.add<CircleCollider>().radius = 0.1f;
  tpl.get<CircleCollider>()->is_trigger = true;
  tpl.add<Log>().scene = &s;
  tpl.add<Drift>().velocity = {0.f, -3.f, 0.f};
  s.w.create("Pool").transform().set_position({20.f, 0.f, 0.f});
  for (int i = 0; i < 8; ++i) {
    Entity& b = s.w.clone(tpl);
    b.name = numbered("P", i);
    b.transform().set_position({-0.4f + 0.1f * static_cast<float>(i), 2.f + 0.7f * static_cast<float>(i), 0.f});
  }
}

void pool_cycle(Scene& s) {
  for (int i = 0; i < 8; ++i) {
    Entity* b = s.w.find(numbered("P", i));
    if (!b) continue;
    const Vec3 p = b->transform().position();
    if (b->active() && p.y < -1.5f) {  // given back, and taken again at the top at once
      b->transform().set_parent(&s.w.find("Pool")->transform());
      b->set_active(false);
      b->transform().set_parent(nullptr);
      b->transform().set_position({p.x, 2.5f, 0.f});
      b->set_active(true);
    }
    if (s.frame == 40 + i && b->active()) {  // taken back where it stands: the overlap enters anew
      b->set_active(false);
      b->set_active(true);
    }
  }
  if (s.frame == 75)
    if (Entity* b = s.w.find("P3")) b->get<CircleCollider>()->refresh();
}

// Bullets as children of moving, turning parents, and bullets with bodies of their own.
void parents_and_bodies(Scene& s) {
  s.meet(kShip, kBullet);
  s.meet(kShot, kBullet);
  s.circle("Ship", kShip, {0.f, -1.f}, 0.4f);
  s.box("Shot", kShot, {1.f, -1.f}, {0.3f, 0.3f});
  for (int g = 0; g < 2; ++g) {
    Entity& group = s.w.create(numbered("Group", g));
    group.transform().set_position({0.5f * static_cast<float>(g), 3.f + static_cast<float>(g), 0.f});
    group.add<Drift>().velocity = {0.1f, -2.f, 0.f};
    group.get<Drift>()->spin = 40.f;
    for (int i = 0; i < 4; ++i) {
      Entity& b =
          s.entity(numbered("G", g) + numbered("B", i), kBullet,
                   {0.5f * static_cast<float>(g) - 0.6f + 0.4f * static_cast<float>(i), 3.f + static_cast<float>(g)},
                   &group.transform());
      auto& c = b.add<CircleCollider>();
      c.radius = 0.1f;
      c.is_trigger = true;
      c.offset = {0.f, 0.1f * static_cast<float>(i)};
    }
  }
  Entity& kin = s.circle("KinematicBullet", kBullet, {0.f, 3.f}, 0.1f);
  kin.add<Body>().set_kinematic(true);
  kin.get<Body>()->set_velocity({0.f, -2.f});
  Entity& dyn = s.circle("FallingBullet", kBullet, {1.f, 2.f}, 0.15f);
  dyn.add<Body>().set_gravity_scale(0.5f);
}

// Layer pairs turned off while bullets touch the ship (their exits), and on again (enters).
void parked(Scene& s) {
  s.meet(kShip, kBullet);
  s.circle("Ship", kShip, {0.f, 0.f}, 0.6f);
  for (int i = 0; i < 6; ++i) s.circle(numbered("S", i), kBullet, {-0.5f + 0.2f * static_cast<float>(i), 0.f}, 0.1f);
  s.circle("Far", kBullet, {3.f, 3.f}, 0.1f);
}

void switch_pairs(Scene& s) {
  if (s.frame == 10) s.physics().set_layers_collide(kShip, kBullet, false);
  if (s.frame == 20) s.physics().set_layers_collide(kShip, kBullet, true);
  if (s.frame == 30) s.physics().set_layers_collide(kBullet, kBullet, true);
  if (s.frame == 40) s.physics().set_layers_collide(kBullet, kBullet, false);
  if (s.frame == 50) s.find("Far").transform().set_position({0.55f, 0.f, 0.f});
}

// Shapes of every size for the bullets to cross: a field wider than most of the others put
// together (tried against every bullet), a row of small shots, a turning bar, one shape far off
// that stretches the span of them all, and bullets of different sizes and speeds that graze the
// shapes' edges, pass corners and leave the field.
void shapes_of_every_size(Scene& s) {
  s.meet(kShip, kBullet);
  s.meet(kShot, kBullet);
  s.box("Field", kShip, {0.f, 0.f}, {12.f, 12.f});
  s.box("Far", kShip, {40.f, -25.f}, {0.5f, 0.5f});
  for (int i = 0; i < 40; ++i) {
    const float x = -4.f + 0.2f * static_cast<float>(i);
    Entity& shot = s.box(numbered("Shot", i), kShot, {x, -1.f + 0.25f * static_cast<float>(i % 4)}, {0.06f, 0.2f});
    if (i % 3 == 0) shot.add<Drift>().velocity = {0.f, 1.5f, 0.f};
  }
  Entity& bar = s.box("Bar", kShot, {2.f, 2.f}, {1.6f, 0.1f});
  bar.add<Drift>().spin = 90.f;
  for (int i = 0; i < 60; ++i) {
    const float x = -6.5f + 13.f * static_cast<float>(i) / 59.f;
    const float r = 0.04f + 0.02f * static_cast<float>(i % 5);
    s.bullet(numbered("B", i), {x, 6.3f + 0.1f * static_cast<float>(i % 7)},
             {0.4f * static_cast<float>(i % 3 - 1), -2.f - 0.5f * static_cast<float>(i % 4)}, r);
  }
  // Along the field's right edge, just outside by less than their radius, then away from it.
  for (int i = 0; i < 4; ++i)
    s.bullet(numbered("Edge", i), {6.f + 0.05f + 0.02f * static_cast<float>(i), 4.f}, {0.05f, -3.f}, 0.08f);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, SwarmLayerTest,
    ::testing::Values(SwarmCase{"BulletsMeetShipShieldWallShotsAndBodies", {kBullet}, bullets_and_everything, nullptr},
                      SwarmCase{"ASwarmLayerThatMeetsItself",
                                {kBullet},
                                [](Scene& s) { crossing_columns(s, kBullet, kBullet); },
                                nullptr},
                      SwarmCase{"TwoSwarmLayersThatMeet",
                                {kBullet, kOther},
                                [](Scene& s) { crossing_columns(s, kBullet, kOther); },
                                nullptr},
                      SwarmCase{"SwarmAgainstANormalLayerOfCircles",
                                {kBullet},
                                [](Scene& s) { crossing_columns(s, kBullet, kOther); },
                                nullptr},
                      SwarmCase{"HandlersDeactivateDestroyAndGiveBack", {kBullet}, handlers, ship_back_after_a_while},
                      SwarmCase{"PooledBulletsTakenAndGivenBack", {kBullet}, pooled, pool_cycle, 120},
                      SwarmCase{"BulletsOnMovingParentsAndWithBodies", {kBullet}, parents_and_bodies, nullptr},
                      SwarmCase{"LayerPairsTurnedOffAndOn", {kBullet}, parked, switch_pairs, 60},
                      SwarmCase{"ShapesOfEverySize", {kBullet}, shapes_of_every_size, nullptr, 300}),
    [](const ::testing::TestParamInfo<SwarmCase>& i) { return std::string(i.param.label); });

// ---------------------------------------------------------------------------------------------
// Ray tests see swarm circles where they would see them in the shared world.

struct RayCase {
  const char* label;
  Vec2 origin, direction;
  float distance;
  std::uint32_t mask;
};

std::string describe(const std::optional<RayHit>& h) {
  if (!h) return "miss";
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s at (%.4f, %.4f), %.4f", h->collider->entity().name.c_str(), h->point.x, h->point.y,
                h->distance);
  return buf;
}

TEST(SwarmRayTest, SeesSwarmCirclesAsTheSharedWorldDoes) {
  const std::vector<RayCase> rays{
      {"UpThroughBulletsAndBoxes", {0.f, -4.f}, {0.f, 1.f}, 10.f, kAllLayers},
      {"BulletsOnly", {0.f, -4.f}, {0.f, 1.f}, 10.f, 1u << kBullet},
      {"BoxesOnly", {0.f, -4.f}, {0.f, 1.f}, 10.f, 1u << kEnemy},
      {"FromInsideABullet", {1.02f, 1.f}, {1.f, 0.f}, 3.f, kAllLayers},
      {"FromInsideABulletMaskedOut", {1.02f, 1.f}, {1.f, 0.f}, 3.f, 1u << kEnemy},
      {"TooShort", {0.f, -4.f}, {0.f, 1.f}, 0.5f, kAllLayers},
      {"Slanted", {-2.f, -3.f}, {1.f, 1.5f}, 8.f, kAllLayers},
      {"Missing", {5.f, 5.f}, {1.f, 0.f}, 3.f, kAllLayers},
      {"AtTheAddedBullet", {-1.f, -4.f}, {0.f, 1.f}, 10.f, 1u << kBullet},
      {"AtTheOffsetBullet", {2.f, -4.f}, {0.f, 1.f}, 10.f, 1u << kBullet},
  };
  std::vector<std::string> results[2];
  for (int swarm = 0; swarm < 2; ++swarm) {
    World w;
    w.make_current();
    Physics& p = Physics::of(w);
    if (swarm) p.set_swarm_layer(kBullet, true);
    auto make = [&](const char* name, int layer, Vec2 at) -> Entity& {
      Entity& e = w.create(name);
      e.layer = layer;
      e.transform().set_position({at.x, at.y, 0.f});
      return e;
    };
    make("Box", kEnemy, {0.f, 2.f}).add<BoxCollider>().size = {1.f, 0.5f};
    for (int i = 0; i < 5; ++i) {
      Entity& b = make((numbered("Bullet", i)).c_str(), kBullet, {0.f, -2.f + 1.5f * static_cast<float>(i)});
      auto& c = b.add<CircleCollider>();
      c.radius = 0.1f + 0.05f * static_cast<float>(i);
      c.is_trigger = true;
      b.add<Drift>().velocity = {0.f, 0.5f, 0.f};
    }
    auto trigger = [](Entity& e, float r, Vec2 offset = {0.f, 0.f}) {
      auto& c = e.add<CircleCollider>();
      c.radius = r;
      c.offset = offset;
      c.is_trigger = true;
    };
    trigger(make("Around", kBullet, {1.f, 1.f}), 0.3f);
    Entity& turned = make("Offset", kBullet, {2.f, 0.f});
    turned.transform().set_rotation(euler_z(90.f));
    trigger(turned, 0.5f, {0.5f, 0.f});  // turned: the circle sits above the entity
    for (int i = 0; i < 7; ++i) w.frame(Physics::kStep);
    trigger(make("Added", kBullet, {-1.f, 0.f}), 0.2f);             // after the last step
    w.find("Bullet0")->transform().set_position({3.f, -3.f, 0.f});  // seen where the last step left it
    EXPECT_EQ(p.swarm_shape_count(), swarm ? 8u : 0u);
    for (const RayCase& r : rays)
      results[swarm].push_back(std::string(r.label) + ": " +
                               describe(p.raycast(r.origin, r.direction, r.distance, r.mask)));
  }
  EXPECT_EQ(results[1], results[0]);
  EXPECT_NE(results[0][0].find("Bullet"), std::string::npos) << results[0][0];
}

// ---------------------------------------------------------------------------------------------
// Resting bodies: carried triggers on layers that meet few others sleep in Box2D; every pair
// still reports, whichever side rests, and the choice may change while a pair touches.

class RestingTest : public ::testing::Test {
protected:
  void SetUp() override {
    w.make_current();
    s.separate_all();
    s.meet(kShot, kEnemy);
  }
  // Idle carried triggers far from everything, which make their layer the one that rests.
  void crowd(int layer, int n, const std::string& prefix) {
    for (int i = 0; i < n; ++i)
      s.circle(prefix + std::to_string(i), layer, {50.f + 2.f * static_cast<float>(i), 50.f}, 0.1f);
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) {
      w.frame(Physics::kStep);
      s.end_step();
      ++s.frame;
    }
  }
  std::vector<std::string> lines(const std::string& who) const {
    std::vector<std::string> out;
    for (const std::string& l : s.log)
      if (l.find(": " + who + " ") != std::string::npos) out.push_back(l.substr(l.find(": ") + 2));
    return out;
  }
  World w;
  Scene s{w};
};

TEST_F(RestingTest, EveryKindOfPartnerMeetsACarriedTriggerOnARestingLayer) {
  // The still shot rests (its layer holds the most carried bodies); each mover comes down
  // through it by its own means.
  struct Case {
    const char* name;
    std::function<void(Entity&)> drive;
    bool solid = false;
  };
  const std::vector<Case> cases{
      {"Carried",
       [](Entity& e) {
         e.add<Drift>().velocity = {0.f, -3.f, 0.f};
       }},
      {"CarriedSolid",
       [](Entity& e) {
         e.add<Drift>().velocity = {0.f, -3.f, 0.f};
       },
       true},
      {"Kinematic",
       [](Entity& e) {
         e.add<Body>().set_kinematic(true);
         e.get<Body>()->set_velocity({0.f, -3.f});
       }},
      {"Dynamic",
       [](Entity& e) {
         e.add<Body>().set_velocity({0.f, -3.f});
       }},
  };
  crowd(kShot, 6, "Idle");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const float x = 3.f * static_cast<float>(i);
    s.circle(std::string("Still") + cases[i].name, kShot, {x, 0.f}, 0.25f);
    Entity& m = s.circle(cases[i].name, kEnemy, {x, 2.5f}, 0.25f, !cases[i].solid);
    cases[i].drive(m);
  }
  run(2);  // the choice is made from the last step's bodies
  EXPECT_EQ(s.physics().resting_body_count(), 6u + cases.size()) << "the shots rest";
  run(118);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string still = std::string("Still") + c.name;
    EXPECT_EQ(lines(still), (std::vector<std::string>{still + " enter " + c.name, still + " exit " + c.name}));
  }
}

TEST_F(RestingTest, ARestingMoverMeetsAnAwakeCarriedTrigger) {
  crowd(kShot, 6, "Idle");
  s.circle("Enemy", kEnemy, {0.f, 0.f}, 0.25f);
  s.circle("Shot", kShot, {0.f, -2.5f}, 0.1f).add<Drift>().velocity = {0.f, 3.f, 0.f};
  run(2);
  EXPECT_EQ(s.physics().resting_body_count(), 7u);
  run(118);
  EXPECT_EQ(lines("Shot"), (std::vector<std::string>{"Shot enter Enemy", "Shot exit Enemy"}));
  EXPECT_EQ(lines("Enemy"), (std::vector<std::string>{"Enemy enter Shot", "Enemy exit Shot"}));
}

TEST_F(RestingTest, TheRestingSideChangesWhileAPairTouchesWithoutAnyEvent) {
  crowd(kShot, 3, "IdleShot");
  Entity& enemy = s.circle("Enemy", kEnemy, {0.f, 0.f}, 0.25f);
  s.circle("Shot", kShot, {0.f, 0.1f}, 0.1f);
  run(3);
  ASSERT_EQ(lines("Shot"), std::vector<std::string>{"Shot enter Enemy"});
  EXPECT_EQ(s.physics().resting_body_count(), 4u);
  crowd(kEnemy, 10, "IdleEnemy");  // now the enemies' layer is the heavier one
  run(5);
  EXPECT_EQ(s.physics().resting_body_count(), 11u);
  for (int i = 0; i < 10; ++i) w.destroy(*w.find(numbered("IdleEnemy", i)));  // and back
  run(5);
  s.meet(kShot, kShot);  // shots meet each other now: they cannot rest
  run(5);
  EXPECT_EQ(s.physics().resting_body_count(), 1u) << "the enemy rests";
  EXPECT_EQ(lines("Shot"), std::vector<std::string>{"Shot enter Enemy"}) << "no event while the pair touches";
  enemy.transform().set_position({0.f, 3.f, 0.f});
  run(1);
  EXPECT_EQ(lines("Shot"), (std::vector<std::string>{"Shot enter Enemy", "Shot exit Enemy"}));
}

}  // namespace
}  // namespace sd
