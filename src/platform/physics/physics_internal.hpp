#pragma once

// The physics facility over Box2D. Only the files in this folder include Box2D:
//   physics.cpp       the facility's surface: Physics, Collider and Body
//   box2d_bridge.cpp  our records of bodies and shapes, and the Box2D bodies made for them
//   contacts.cpp      the layer filter, and contact events recorded in the step, delivered after
//   queries.cpp       ray casts and counts
//   swarm.cpp         swarm layers: trigger circles kept out of Box2D, tested against what they meet
//
// How our bodies map onto Box2D's. Box2D creates contacts only where at least one side is a
// dynamic body, yet most of the game's triggers (bullets, shots, the ship, enemies) are moved by
// code. So each entity gets up to two Box2D bodies:
//   dyn  a dynamic body. It holds the entity's trigger shapes, and every shape of a simulated
//        entity. For carried and kinematic entities its gravity is off, its shapes have no
//        density (mass 1 at the entity's origin) and, being sensors, they never push it, so it
//        moves only by the velocity we give it (none when carried) and the pose we set.
//   kin  a kinematic body for the solid shapes of carried and kinematic entities, so that
//        simulated bodies bounce off them as off an immovable obstacle.
// Two triggers therefore always meet (at least one sits on a dynamic body), and two solid shapes
// of entities that are not simulated never do, which is what both sides want.
//
// Resting bodies. Every dynamic or kinematic body that is not asleep is an island of its own in Box2D's solver,
// with a fixed cost per step, and carried entities never need solving (they do not move in the
// step). So the dyn body of a carried entity is put to sleep where that loses no contact. Box2D
// updates a contact only while one of its bodies is not asleep and not static, and never wakes a body
// for a sensor contact; so before each step we pick a set of resting layers of which no two meet
// (and none meets itself), weighted by how many carried bodies each holds, and a carried entity's
// dyn body sleeps while all of its shapes are on resting layers. Every pair that may meet then has
// a side that is not asleep at each step. Sleeping bodies still follow their entities (the pose is set on
// them) and stay in the broad phase and the ray test.
// The layers are chosen from the counts of the last step: exactly over every choice for up to 8
// candidate layers, greedily beyond. The fixed cost is real: Debian's Box2D 2.4.1 also runs its
// profiling timers per island, with no switch to turn them off. In the level the player's shots,
// the ship's circles and the clean-up area rest; enemies and pickups never sleep.
//
// Swarm layers (swarm.cpp). The trigger circles on a layer declared a swarm are not Box2D fixtures:
// they keep a shape record (so events, generations and counts work as for any shape) and an entry
// in plain arrays. Before each Box2D step, the circles are binned in a hashed uniform grid; each
// Box2D shape on a layer a swarm layer meets looks up the cells under its bounds, and circles of
// swarm layers that meet each other look up their neighbouring cells. Overlap uses Box2D's own
// test (b2TestOverlap), as its sensor contacts do. The pairs found are compared with those of the
// last step: new ones enter, lost ones exit (silently when a side has left the world).
//
// Cost at many bullets. Past some 20,000 circles the swarm's own arrays are not what costs: each
// circle's entity lies somewhere in the heap, and reading its transform at every step waits on
// memory (the loop asks for the transforms ahead). Two other ways of finding the pairs were
// measured and left out: testing every circle against a small grid of the shapes it meets (a
// tenth faster at 100,000 bullets, a fifth slower at 10,000) and asking memory ahead for the
// chain each contact event follows (no difference).
//
// Box2D calls the contact listener from inside Step; we only record there (shape index and
// generation of both sides) and deliver after the step, when the world may be changed again.
// A shape's generation changes when it leaves the world, which invalidates its waiting events.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include <box2d/box2d.h>

#include "platform/physics/physics.hpp"

namespace sd::physics_detail {

inline constexpr std::uint32_t kNone = 0xFFFFFFFFu;
inline constexpr float kRadPerDeg = 3.14159265358979323846f / 180.f;
inline constexpr int kVelocityIterations = 8;
inline constexpr int kPositionIterations = 3;
// Smallest shapes we hand to Box2D; below these its own checks fail.
inline constexpr float kMinHalfExtent = 0.001f;
inline constexpr float kMinPolygonArea = 1e-5f;
inline constexpr float kWeldDistance = 2.f * 0.5f * b2_linearSlop;  // well above Box2D's own welding
// Summed frame times fall a hair short of whole steps: allow for it.
inline constexpr double kStepTolerance = 1e-6;

inline bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
inline b2Vec2 to_b2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 from_b2(const b2Vec2& v) { return {v.x, v.y}; }
inline float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The entity's turn about z in radians: where its local x axis points in the plane.
inline float planar_angle(const Quat& q) {
  const Vec3 x = q * Vec3{1.f, 0.f, 0.f};
  return std::atan2(x.y, x.x);
}

enum class Mode : std::uint8_t { Carried, Kinematic, Simulated };

}  // namespace sd::physics_detail

namespace sd {

using namespace physics_detail;

struct Physics::Impl final : b2ContactListener, b2ContactFilter {
  struct ShapeRec {
    Collider* collider = nullptr;
    b2Fixture* fixture = nullptr;
    std::uint32_t body = kNone;
    std::uint32_t gen = 0;
    std::uint32_t layer = 0;                   // the entity's layer when the shape was placed
    std::uint32_t prev = kNone, next = kNone;  // the body's shapes; `next` links free records too
    std::uint32_t swarm = kNone;               // index in the swarm's arrays (then `fixture` is null)
    std::uint32_t dense = kNone;               // index in `fixtures` while it has a fixture
  };
  struct BodyRec {
    Entity* entity = nullptr;
    Body* rb = nullptr;  // the entity's bound Body, if any
    b2Body* dyn = nullptr;
    b2Body* kin = nullptr;
    Mode mode = Mode::Carried;
    std::uint32_t first_shape = kNone;
    std::uint32_t shapes = 0;
    Vec2 pos{0.f};                // the entity's pose as last given to or taken from Box2D
    float angle = 0.f;            // the entity's planar angle at that time
    float body_angle = 0.f;       // Box2D's angle at that time (it winds past a half turn)
    std::uint32_t dense = kNone;  // index in `active`
    std::uint32_t next_free = kNone;
    std::uint32_t dyn_layers = 0;  // layers of the shapes on `dyn`, one bit each
    // The record keeps the entity's pose (pos, angle) at every step: it has or had a Box2D body
    // or a swarm circle off the entity's origin. A record of swarm circles at the origin alone
    // does not; the step takes their places straight from the transform.
    bool posed = false;
    // The last rotation read at a step and its planar angle: most bodies never turn, and the
    // angle's atan2 is a fair share of a step. Compared bit for bit, so the angle is exactly
    // what planar_angle gives for those bits.
    bool turn_known = false;
    std::array<std::uint32_t, 4> turn_bits{};
    float turn_angle = 0.f;
  };
  struct Event {
    std::uint32_t a, gen_a, b, gen_b;
    bool enter;
  };

  // A touching pair of a swarm circle (a) and another shape (b); of two swarm circles, a is the
  // lower shape index.
  struct Pair {
    std::uint32_t a, gen_a, b, gen_b;
    bool operator<(const Pair& o) const {
      if (a != o.a) return a < o.a;
      if (b != o.b) return b < o.b;
      if (gen_a != o.gen_a) return gen_a < o.gen_a;
      return gen_b < o.gen_b;
    }
    bool operator==(const Pair& o) const { return a == o.a && b == o.b && gen_a == o.gen_a && gen_b == o.gen_b; }
  };

  // The trigger circles of swarm layers, one entry per circle in each array.
  struct Swarm {
    std::uint32_t layers = 0;          // layers declared swarms
    std::vector<std::uint32_t> shape;  // shape record
    std::vector<std::uint32_t> body;   // body record
    std::vector<std::uint32_t> layer;
    std::vector<float> radius;
    std::vector<Vec2> offset;                 // centre in the body's frame
    std::vector<Vec2> centre;                 // in the world, as the last step (or the placing) left it
    std::vector<const Transform*> transform;  // the entity's
    std::vector<std::uint8_t> posed;          // the body record's `posed`
    std::vector<Pair> touching, found;
    std::array<std::uint32_t, 32> per_layer{};  // circles on each layer
    std::uint32_t present() const {
      std::uint32_t m = 0;
      for (std::size_t l = 0; l < 32; ++l)
        if (per_layer[l] != 0) m |= 1u << l;
      return m;
    }
    // The grid: circles sorted by bucket (a hash of their cell), rebuilt every step.
    float cell = 1.f;
    std::vector<std::int32_t> cx, cy;
    std::vector<std::uint32_t> bucket_start, items, bucket_of;
  };

  explicit Impl(Physics& o) : owner(o), world(b2Vec2(0.f, -9.81f)) {
    world.SetContactListener(this);
    world.SetContactFilter(this);
    world.SetAllowSleeping(false);  // a sleeping pair stops reporting; our bodies never rest long
    matrix.fill(kAllLayers);
    // Room for a busy step's contacts from the start: a new peak of them in play then does not
    // allocate.
    events.reserve(1024);
    swarm.touching.reserve(1024);
    swarm.found.reserve(1024);
    // And for a busy level's bodies and shapes (bullets, shots and enemies together).
    constexpr std::size_t kBodies = 2048;
    shapes.reserve(kBodies);
    bodies.reserve(kBodies);
    active.reserve(kBodies);
    active_posed.reserve(kBodies);
    fixtures.reserve(kBodies);
    pending.reserve(kBodies);
    for (auto* v : {&swarm.shape, &swarm.body, &swarm.layer}) v->reserve(kBodies);
    swarm.radius.reserve(kBodies);
    swarm.offset.reserve(kBodies);
    swarm.centre.reserve(kBodies);
    swarm.transform.reserve(kBodies);
    swarm.posed.reserve(kBodies);
    for (auto* v : {&swarm.bucket_start, &swarm.items, &swarm.bucket_of}) v->reserve(kBodies * 2);
    swarm.cx.reserve(kBodies);
    swarm.cy.reserve(kBodies);
    // And for building a polygon of many points (the hull's working room is twice the points).
    constexpr std::size_t kPolygonPoints = 64;
    scratch.reserve(kPolygonPoints);
    hull.reserve(kPolygonPoints * 2);
  }

  Physics& owner;
  b2World world;
  std::vector<ShapeRec> shapes;
  std::uint32_t free_shape = kNone;
  std::size_t live_shapes = 0;
  std::vector<BodyRec> bodies;
  std::uint32_t free_body = kNone;
  std::vector<std::uint32_t> active;       // body records in use
  std::vector<std::uint8_t> active_posed;  // their `posed`, side by side (the step skips the others)
  std::vector<Event> events;
  std::array<std::uint32_t, 32> matrix{};
  bool in_step = false;
  std::vector<Collider*> pending;       // active colliders waiting to join, in enabling order
  std::vector<std::uint32_t> fixtures;  // shape records with a Box2D fixture
  Swarm swarm;
  // Resting layers: carried bodies per layer at the last step, and the set chosen for this one.
  std::array<std::uint32_t, 32> carried_per_layer{};
  std::uint32_t resting = 0;
  std::size_t resting_bodies = 0;  // at the last step
  bool find_new_pairs = false;     // the layer matrix changed since the last step
  std::vector<Vec2> scratch;       // polygon building
  std::vector<Vec2> hull;

  // --- Box2D callbacks (inside Step: record only) ------------------------------------------

  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override;
  void BeginContact(b2Contact* c) override { record(c, true); }
  // Outside the step, Box2D ends contacts because we removed a shape or a body: those end silently.
  void EndContact(b2Contact* c) override { record(c, false); }

  void record(b2Contact* c, bool enter);

  bool valid(std::uint32_t s, std::uint32_t gen) const;

  // --- Records -----------------------------------------------------------------------------

  std::uint32_t new_shape();

  void release_shape(std::uint32_t i);

  // Keeps `fixtures` and the body's `dyn_layers` up to date after a shape's fixture changed.
  void add_fixture_shape(std::uint32_t si);
  void remove_fixture_shape(std::uint32_t si);
  void update_dyn_layers(std::uint32_t bi);

  void link(std::uint32_t bi, std::uint32_t si);

  void unlink(std::uint32_t si);

  std::uint32_t new_body(Entity& e);

  void release_body(std::uint32_t i);

  // The body record of an entity that already has one (found through its components).
  std::uint32_t find_body(const Entity& e) const;

  // --- Box2D bodies ------------------------------------------------------------------------

  b2Body* make_b2(BodyRec& b, b2BodyType type);

  // From now on the record keeps its entity's pose, taken now.
  void keep_pose(std::uint32_t bi);

  b2Body* host_for(BodyRec& b, bool trigger);

  b2Fixture* make_fixture(b2Body* host, const b2Shape& shape, bool sensor, std::uint32_t si);

  // A simulated body gets the Body's mass spread over its shapes by area; every other
  // dynamic body keeps mass 1 at its origin, so a given angular velocity turns it about the
  // entity's position.
  void update_mass(BodyRec& b);

  void set_velocities(BodyRec& b, Vec2 v, float rad_per_s);

  // Puts solid shapes on the body their mode wants, sets gravity and mass.
  void set_mode(std::uint32_t bi, Mode m);

  void bind(std::uint32_t bi, Body& rb);

  // --- Shapes ------------------------------------------------------------------------------

  // Fills `circle` or `poly` with the collider's shape at the given scale; null when its fields
  // make no shape Box2D accepts.
  const b2Shape* build_shape(const Collider& c, Vec3 scale3, b2CircleShape& circle, b2PolygonShape& poly);

  // Monotone chain over `scratch` into `hull`, counter-clockwise, collinear points dropped.
  // False unless the hull has 3 to 8 corners and some area.
  bool convex_hull();

  // --- The step ----------------------------------------------------------------------------

  // planar_angle of the rotation, worked out again only when its bits changed since the last call.
  static float angle_of(BodyRec& b, const Quat& q) {
    const auto bits = std::bit_cast<std::array<std::uint32_t, 4>>(q);
    if (!b.turn_known || bits != b.turn_bits) {
      b.turn_known = true;
      b.turn_bits = bits;
      b.turn_angle = planar_angle(q);
    }
    return b.turn_angle;
  }
  // Picks the resting layers for the coming step (see "Resting bodies" above).
  void choose_resting_layers();

  // Gives Box2D the poses that code set since the last step, and the pending forces; puts carried
  // bodies to sleep or wakes them as the resting layers say.
  void sync_in();

  // Writes the poses of driven bodies back to their entities.
  void sync_out();

  // Calls the hook on every active and enabled component of `self`'s entity. Stops as soon as
  // either side has left the world.
  void deliver_side(const Event& e, bool self_is_a);

  void deliver();

  // --- Swarms (swarm.cpp) ------------------------------------------------------------------

  void swarm_place(std::uint32_t si, std::uint32_t bi, const b2CircleShape& circle);
  // The circle's centre as the last step (or its placing) left it.
  Vec2 swarm_centre(std::size_t i) const;
  void swarm_remove(std::uint32_t si);
  // Before the Box2D step: the swarm's pairs at the poses of this step; their events recorded.
  void swarm_step();
  // The nearest swarm circle on the masked layers that holds `p`, or the nearest met by the ray
  // p1 -> p2 within `*fraction` (which it lowers); kNone when there is none.
  std::uint32_t swarm_inside(b2Vec2 p, std::uint32_t mask) const;
  std::uint32_t swarm_ray(b2Vec2 p1, b2Vec2 p2, std::uint32_t mask, float* fraction, b2Vec2* point) const;

  // --- Queries -----------------------------------------------------------------------------

  bool accepts(b2Fixture* f, std::uint32_t mask) const;
};

}  // namespace sd
