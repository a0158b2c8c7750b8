// The physics facility over Box2D. This is the only file that includes Box2D.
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
// Box2D calls the contact listener from inside Step; we only record there (shape index and
// generation of both sides) and deliver after the step, when the world may be changed again.
// A shape's generation changes when it leaves the world, which invalidates its waiting events.
#include "platform/physics.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include <box2d/box2d.h>

namespace sd {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;
constexpr float kRadPerDeg = 3.14159265358979323846f / 180.f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Smallest shapes we hand to Box2D; below these its own checks fail.
constexpr float kMinHalfExtent = 0.001f;
constexpr float kMinPolygonArea = 1e-5f;
constexpr float kWeldDistance = 2.f * 0.5f * b2_linearSlop;  // well above Box2D's own welding
// Summed frame times fall a hair short of whole steps: allow for it.
constexpr double kStepTolerance = 1e-6;

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
b2Vec2 to_b2(Vec2 v) { return {v.x, v.y}; }
Vec2 from_b2(const b2Vec2& v) { return {v.x, v.y}; }
float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The entity's turn about z in radians: where its local x axis points in the plane.
float planar_angle(const Quat& q) {
  const Vec3 x = q * Vec3{1.f, 0.f, 0.f};
  return std::atan2(x.y, x.x);
}

enum class Mode : std::uint8_t { Carried, Kinematic, Simulated };

}  // namespace

struct Physics::Impl final : b2ContactListener, b2ContactFilter {
  struct ShapeRec {
    Collider* collider = nullptr;
    b2Fixture* fixture = nullptr;
    std::uint32_t body = kNone;
    std::uint32_t gen = 0;
    std::uint32_t layer = 0;  // the entity's layer when the shape was placed
    std::uint32_t prev = kNone, next = kNone;  // the body's shapes; `next` links free records too
  };
  struct BodyRec {
    Entity* entity = nullptr;
    Rigidbody* rb = nullptr;  // the entity's bound Rigidbody, if any
    b2Body* dyn = nullptr;
    b2Body* kin = nullptr;
    Mode mode = Mode::Carried;
    std::uint32_t first_shape = kNone;
    std::uint32_t shapes = 0;
    Vec2 pos{0.f};          // the entity's pose as last given to or taken from Box2D
    float angle = 0.f;      // the entity's planar angle at that time
    float body_angle = 0.f; // Box2D's angle at that time (it winds past a half turn)
    std::uint32_t dense = kNone;      // index in `active`
    std::uint32_t next_free = kNone;
  };
  struct Event {
    std::uint32_t a, gen_a, b, gen_b;
    bool enter;
  };

  explicit Impl(Physics& o) : owner(o), world(b2Vec2(0.f, -9.81f)) {
    world.SetContactListener(this);
    world.SetContactFilter(this);
    world.SetAllowSleeping(false);  // a sleeping pair stops reporting; our bodies never rest long
    matrix.fill(kAllLayers);
  }

  Physics& owner;
  b2World world;
  std::vector<ShapeRec> shapes;
  std::uint32_t free_shape = kNone;
  std::size_t live_shapes = 0;
  std::vector<BodyRec> bodies;
  std::uint32_t free_body = kNone;
  std::vector<std::uint32_t> active;  // body records in use
  std::vector<Event> events;
  std::array<std::uint32_t, 32> matrix{};
  bool in_step = false;
  std::vector<Collider*> pending;  // active colliders waiting to join, in enabling order
  std::vector<Vec2> scratch;  // polygon building
  std::vector<Vec2> hull;

  // --- Box2D callbacks (inside Step: record only) -----------------------------------------------

  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    const ShapeRec& a = shapes[fa->GetUserData().pointer];
    const ShapeRec& b = shapes[fb->GetUserData().pointer];
    if (a.body == b.body) return false;  // an entity never touches itself
    return ((matrix[a.layer] >> b.layer) & 1u) != 0;
  }
  void BeginContact(b2Contact* c) override { record(c, true); }
  // Outside the step, Box2D ends contacts because we removed a shape or a body: those end silently.
  void EndContact(b2Contact* c) override { record(c, false); }

  void record(b2Contact* c, bool enter) {
    if (!in_step) return;
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    if (!fa->IsSensor() && !fb->IsSensor()) return;  // solid against solid: physics only
    const auto ia = static_cast<std::uint32_t>(fa->GetUserData().pointer);
    const auto ib = static_cast<std::uint32_t>(fb->GetUserData().pointer);
    events.push_back({ia, shapes[ia].gen, ib, shapes[ib].gen, enter});
  }

  bool valid(std::uint32_t s, std::uint32_t gen) const {
    return s < shapes.size() && shapes[s].gen == gen && shapes[s].collider != nullptr;
  }

  // --- Records -----------------------------------------------------------------------------------

  std::uint32_t new_shape() {
    std::uint32_t i;
    if (free_shape != kNone) {
      i = free_shape;
      free_shape = shapes[i].next;
    } else {
      i = static_cast<std::uint32_t>(shapes.size());
      shapes.emplace_back();
    }
    shapes[i].prev = shapes[i].next = kNone;
    ++live_shapes;
    return i;
  }

  void release_shape(std::uint32_t i) {
    ShapeRec& s = shapes[i];
    s.collider = nullptr;
    s.fixture = nullptr;
    s.body = kNone;
    ++s.gen;
    s.prev = kNone;
    s.next = free_shape;
    free_shape = i;
    --live_shapes;
  }

  void link(std::uint32_t bi, std::uint32_t si) {
    BodyRec& b = bodies[bi];
    ShapeRec& s = shapes[si];
    s.body = bi;
    s.prev = kNone;
    s.next = b.first_shape;
    if (b.first_shape != kNone) shapes[b.first_shape].prev = si;
    b.first_shape = si;
    ++b.shapes;
  }

  void unlink(std::uint32_t si) {
    ShapeRec& s = shapes[si];
    BodyRec& b = bodies[s.body];
    if (s.prev != kNone) shapes[s.prev].next = s.next;
    else b.first_shape = s.next;
    if (s.next != kNone) shapes[s.next].prev = s.prev;
    s.prev = s.next = kNone;
    --b.shapes;
  }

  std::uint32_t new_body(Entity& e) {
    std::uint32_t i;
    if (free_body != kNone) {
      i = free_body;
      free_body = bodies[i].next_free;
    } else {
      i = static_cast<std::uint32_t>(bodies.size());
      bodies.emplace_back();
    }
    BodyRec& b = bodies[i];
    b = BodyRec{};
    b.entity = &e;
    const Vec3 p = e.transform().position();
    const float a = planar_angle(e.transform().rotation());
    if (finite({p.x, p.y}) && std::isfinite(a)) {
      b.pos = {p.x, p.y};
      b.angle = b.body_angle = a;
    }
    b.dense = static_cast<std::uint32_t>(active.size());
    active.push_back(i);
    return i;
  }

  void release_body(std::uint32_t i) {
    BodyRec& b = bodies[i];
    if (b.rb) {
      b.rb->body_ = Rigidbody::kNone;
      b.rb->physics_ = nullptr;
    }
    if (b.dyn) world.DestroyBody(b.dyn);
    if (b.kin) world.DestroyBody(b.kin);
    const std::uint32_t moved = active.back();
    active[b.dense] = moved;
    bodies[moved].dense = b.dense;
    active.pop_back();
    b = BodyRec{};
    b.next_free = free_body;
    free_body = i;
  }

  // The body record of an entity that already has one (found through its components).
  std::uint32_t find_body(const Entity& e) const {
    for (const auto& up : e.components()) {
      if (const auto* c = dynamic_cast<const Collider*>(up.get()); c && c->slot_ != kNone && c->physics_ == &owner)
        return shapes[c->slot_].body;
      if (const auto* r = dynamic_cast<const Rigidbody*>(up.get()); r && r->body_ != kNone && r->physics_ == &owner)
        return r->body_;
    }
    return kNone;
  }

  // --- Box2D bodies ------------------------------------------------------------------------------

  b2Body* make_b2(BodyRec& b, b2BodyType type) {
    b2BodyDef def;
    def.type = type;
    // A second body joins the first where it stands.
    if (b2Body* other = b.dyn ? b.dyn : b.kin) {
      def.position = other->GetPosition();
      def.angle = other->GetAngle();
      def.linearVelocity = other->GetLinearVelocity();
      def.angularVelocity = other->GetAngularVelocity();
    } else {
      def.position = to_b2(b.pos);
      def.angle = b.body_angle;
      if (b.rb) {
        def.linearVelocity = to_b2(b.rb->velocity_);
        def.angularVelocity = b.rb->angular_velocity_ * kRadPerDeg;
      }
    }
    def.gravityScale = (type == b2_dynamicBody && b.mode == Mode::Simulated && b.rb) ? b.rb->gravity_scale_ : 0.f;
    def.allowSleep = false;
    return world.CreateBody(&def);
  }

  b2Body* host_for(BodyRec& b, bool trigger) {
    if (b.mode == Mode::Simulated || trigger) {
      if (!b.dyn) b.dyn = make_b2(b, b2_dynamicBody);
      return b.dyn;
    }
    if (!b.kin) b.kin = make_b2(b, b2_kinematicBody);
    return b.kin;
  }

  b2Fixture* make_fixture(b2Body* host, const b2Shape& shape, bool sensor, std::uint32_t si) {
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.isSensor = sensor;
    fd.density = 0.f;  // set by update_mass where it matters
    fd.userData.pointer = si;
    return host->CreateFixture(&fd);
  }

  // A simulated body gets the Rigidbody's mass spread over its shapes by area; every other
  // dynamic body keeps mass 1 at its origin, so a given angular velocity turns it about the
  // entity's position.
  void update_mass(BodyRec& b) {
    if (!b.dyn) return;
    if (b.mode == Mode::Simulated && b.rb) {
      const float m = (std::isfinite(b.rb->mass) && b.rb->mass > 0.f) ? b.rb->mass : 1.f;
      float area = 0.f;
      for (b2Fixture* f = b.dyn->GetFixtureList(); f; f = f->GetNext()) {
        b2MassData md;
        f->GetShape()->ComputeMass(&md, 1.f);
        area += md.mass;
      }
      const float density = area > 0.f ? m / area : 0.f;
      for (b2Fixture* f = b.dyn->GetFixtureList(); f; f = f->GetNext()) f->SetDensity(density);
      b.dyn->ResetMassData();
      if (!(area > 0.f)) {
        b2MassData md;
        md.mass = m;
        md.center.SetZero();
        md.I = 0.f;
        b.dyn->SetMassData(&md);
      }
    } else {
      for (b2Fixture* f = b.dyn->GetFixtureList(); f; f = f->GetNext()) f->SetDensity(0.f);
      b.dyn->ResetMassData();
    }
  }

  void set_velocities(BodyRec& b, Vec2 v, float rad_per_s) {
    for (b2Body* body : {b.dyn, b.kin}) {
      if (!body) continue;
      body->SetLinearVelocity(to_b2(v));
      body->SetAngularVelocity(rad_per_s);
    }
  }

  // Puts solid shapes on the body their mode wants, sets gravity and mass.
  void set_mode(std::uint32_t bi, Mode m) {
    BodyRec& b = bodies[bi];
    const bool was_sim = b.mode == Mode::Simulated;
    b.mode = m;
    const bool sim = m == Mode::Simulated;
    if (was_sim != sim) {
      for (std::uint32_t si = b.first_shape; si != kNone; si = shapes[si].next) {
        ShapeRec& s = shapes[si];
        if (s.fixture->IsSensor()) continue;
        b2Body* target = host_for(bodies[bi], false);
        if (s.fixture->GetBody() == target) continue;
        b2Fixture* old = s.fixture;
        s.fixture = make_fixture(target, *old->GetShape(), false, si);
        old->GetBody()->DestroyFixture(old);
      }
      BodyRec& bb = bodies[bi];
      if (sim && bb.kin) {
        world.DestroyBody(bb.kin);
        bb.kin = nullptr;
      }
    }
    BodyRec& bb = bodies[bi];
    if (bb.dyn) bb.dyn->SetGravityScale(sim && bb.rb ? bb.rb->gravity_scale_ : 0.f);
    update_mass(bb);
    if (m == Mode::Carried) set_velocities(bb, Vec2{0.f}, 0.f);
  }

  void bind(std::uint32_t bi, Rigidbody& rb) {
    BodyRec& b = bodies[bi];
    b.rb = &rb;
    rb.body_ = bi;
    rb.physics_ = &owner;
    if (!b.dyn) b.dyn = make_b2(b, b2_dynamicBody);  // the body that carries the velocity
    set_mode(bi, rb.kinematic_ ? Mode::Kinematic : Mode::Simulated);
    set_velocities(bodies[bi], rb.velocity_, rb.angular_velocity_ * kRadPerDeg);
  }

  // --- Shapes ------------------------------------------------------------------------------------

  // Fills `circle` or `poly` with the collider's shape at the given scale; null when its fields
  // make no shape Box2D accepts.
  const b2Shape* build_shape(const Collider& c, Vec3 scale3, b2CircleShape& circle, b2PolygonShape& poly) {
    const Vec2 s{scale3.x, scale3.y};
    const Vec2 off = c.offset * s;
    if (!finite(s) || !finite(off)) return nullptr;
    switch (c.shape()) {
      case Collider::Shape::Circle: {
        const float r = static_cast<const CircleCollider&>(c).radius * std::max(std::abs(s.x), std::abs(s.y));
        if (!(r > 0.f) || !std::isfinite(r)) return nullptr;
        circle.m_p = to_b2(off);
        circle.m_radius = r;
        return &circle;
      }
      case Collider::Shape::Box: {
        const Vec2 size = static_cast<const BoxCollider&>(c).size;
        const float hx = std::abs(size.x * s.x) * 0.5f, hy = std::abs(size.y * s.y) * 0.5f;
        if (!(hx >= kMinHalfExtent) || !(hy >= kMinHalfExtent) || !std::isfinite(hx) || !std::isfinite(hy)) return nullptr;
        poly.SetAsBox(hx, hy, to_b2(off), 0.f);
        return &poly;
      }
      case Collider::Shape::Polygon: {
        scratch.clear();
        for (Vec2 p : static_cast<const PolygonCollider&>(c).points) {
          const Vec2 q = (p + c.offset) * s;
          if (!finite(q)) return nullptr;
          bool near = false;
          for (Vec2 k : scratch)
            if (glm::dot(q - k, q - k) < kWeldDistance * kWeldDistance) near = true;
          if (!near) scratch.push_back(q);
        }
        if (!convex_hull()) return nullptr;
        std::array<b2Vec2, b2_maxPolygonVertices> v;
        for (std::size_t i = 0; i < hull.size(); ++i) v[i] = to_b2(hull[i]);
        poly.Set(v.data(), static_cast<int32>(hull.size()));
        return &poly;
      }
    }
    return nullptr;
  }

  // Monotone chain over `scratch` into `hull`, counter-clockwise, collinear points dropped.
  // False unless the hull has 3 to 8 corners and some area.
  bool convex_hull() {
    hull.clear();
    if (scratch.size() < 3) return false;
    std::sort(scratch.begin(), scratch.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    hull.resize(scratch.size() * 2);
    std::size_t k = 0;
    for (std::size_t i = 0; i < scratch.size(); ++i) {
      while (k >= 2 && cross(hull[k - 2], hull[k - 1], scratch[i]) <= 0.f) --k;
      hull[k++] = scratch[i];
    }
    for (std::size_t i = scratch.size() - 1, t = k + 1; i-- > 0;) {
      while (k >= t && cross(hull[k - 2], hull[k - 1], scratch[i]) <= 0.f) --k;
      hull[k++] = scratch[i];
    }
    hull.resize(k > 0 ? k - 1 : 0);
    if (hull.size() < 3 || hull.size() > static_cast<std::size_t>(b2_maxPolygonVertices)) return false;
    float area2 = 0.f;
    for (std::size_t i = 0; i < hull.size(); ++i) {
      const Vec2 a = hull[i], b = hull[(i + 1) % hull.size()];
      area2 += a.x * b.y - a.y * b.x;
    }
    return area2 * 0.5f > kMinPolygonArea;
  }

  // --- The step ----------------------------------------------------------------------------------

  // Gives Box2D the poses that code set since the last step, and the pending forces.
  void sync_in() {
    for (std::uint32_t bi : active) {
      BodyRec& b = bodies[bi];
      const Transform& t = b.entity->transform();
      const Vec3 p3 = t.position();
      const Vec2 p{p3.x, p3.y};
      const float a = planar_angle(t.rotation());
      if (finite(p) && std::isfinite(a) && (p != b.pos || a != b.angle)) {
        if (b.dyn) b.dyn->SetTransform(to_b2(p), a);
        if (b.kin) b.kin->SetTransform(to_b2(p), a);
        b.pos = p;
        b.angle = b.body_angle = a;
      }
      if (b.rb && (b.rb->force_.x != 0.f || b.rb->force_.y != 0.f)) {
        if (b.mode == Mode::Simulated && b.dyn) b.dyn->ApplyForceToCenter(to_b2(b.rb->force_), true);
        b.rb->force_ = Vec2{0.f};
      }
    }
  }

  // Writes the poses of driven bodies back to their entities.
  void sync_out() {
    for (std::uint32_t bi : active) {
      BodyRec& b = bodies[bi];
      if (b.mode == Mode::Carried) continue;
      b2Body* body = b.dyn ? b.dyn : b.kin;
      if (!body) continue;
      const Vec2 bp = from_b2(body->GetPosition());
      const float ba = body->GetAngle();
      if (bp == b.pos && ba == b.body_angle) continue;
      Transform& t = b.entity->transform();
      t.set_position({bp.x, bp.y, t.position().z});
      if (ba != b.body_angle) t.set_rotation(glm::angleAxis(ba - b.body_angle, Vec3{0.f, 0.f, 1.f}) * t.rotation());
      // Keep what the entity reads now, so that the next step sees no move by code.
      const Vec3 np = t.position();
      b.pos = {np.x, np.y};
      b.angle = planar_angle(t.rotation());
      b.body_angle = ba;
      if (b.dyn && b.kin) b.kin->SetTransform(body->GetPosition(), ba);
    }
  }

  // Calls the hook on every active and enabled component of `self`'s entity. Stops as soon as
  // either side has left the world.
  void deliver_side(const Event& e, bool self_is_a) {
    const std::uint32_t self = self_is_a ? e.a : e.b, self_gen = self_is_a ? e.gen_a : e.gen_b;
    const std::uint32_t other = self_is_a ? e.b : e.a, other_gen = self_is_a ? e.gen_b : e.gen_a;
    for (std::size_t k = 0;; ++k) {
      if (!valid(self, self_gen) || !valid(other, other_gen)) return;
      Entity& ent = shapes[self].collider->entity();
      if (k >= ent.components().size()) return;
      Component& c = *ent.components()[k];
      if (!c.is_active_and_enabled()) continue;
      Collider& o = *shapes[other].collider;
      if (e.enter)
        c.on_trigger_enter(o);
      else
        c.on_trigger_exit(o);
    }
  }

  void deliver() {
    // Handlers never add events: Box2D reports nothing outside the step.
    for (std::size_t i = 0; i < events.size(); ++i) {
      const Event e = events[i];
      deliver_side(e, true);
      deliver_side(e, false);
    }
    events.clear();
  }

  // --- Queries -----------------------------------------------------------------------------------

  bool accepts(b2Fixture* f, std::uint32_t mask) const {
    const ShapeRec& s = shapes[f->GetUserData().pointer];
    return s.collider && ((mask >> s.layer) & 1u) != 0;
  }
};

// ---------------------------------------------------------------------------------------------
// Physics

Physics::Physics() : impl_(std::make_unique<Impl>(*this)) {}

Physics::~Physics() {
  // Colliders and bodies that outlive us (a replaced service) must not point here.
  for (Collider* c : impl_->pending) {
    c->pending_ = Collider::kNone;
    c->physics_ = nullptr;
  }
  for (auto& s : impl_->shapes)
    if (s.collider) {
      s.collider->slot_ = Collider::kNone;
      s.collider->physics_ = nullptr;
    }
  for (auto& b : impl_->bodies)
    if (b.rb) {
      b.rb->body_ = Rigidbody::kNone;
      b.rb->physics_ = nullptr;
    }
  if (world_) world_->remove_stage(this);
}

Physics& Physics::of(World& w) {
  Physics& p = w.service<Physics>();
  if (!p.world_) {
    p.world_ = &w;
    w.add_stage(&p);
  }
  return p;
}

void Physics::step(World&, float game_dt) {
  if (!(game_dt > 0.f) || !std::isfinite(game_dt)) return;
  accumulator_ += game_dt;
  while (accumulator_ + kStepTolerance >= static_cast<double>(kStep)) {
    accumulator_ -= static_cast<double>(kStep);
    place_pending();
    impl_->sync_in();
    impl_->in_step = true;
    impl_->world.Step(kStep, kVelocityIterations, kPositionIterations);
    impl_->in_step = false;
    impl_->sync_out();
    ++steps_;
    impl_->deliver();
  }
  if (accumulator_ < 0.0) accumulator_ = 0.0;
}

Vec2 Physics::gravity() const { return from_b2(impl_->world.GetGravity()); }

void Physics::set_gravity(Vec2 g) {
  if (finite(g)) impl_->world.SetGravity(to_b2(g));
}

void Physics::set_layers_collide(int a, int b, bool collide) {
  const int la = layer_index(a), lb = layer_index(b);
  auto& m = impl_->matrix;
  const auto set = [&](int row, int col) {
    if (collide)
      m[static_cast<std::size_t>(row)] |= 1u << col;
    else
      m[static_cast<std::size_t>(row)] &= ~(1u << col);
  };
  set(la, lb);
  set(lb, la);
  // Existing contacts are filtered again at the next step.
  for (auto& s : impl_->shapes)
    if (s.fixture) s.fixture->Refilter();
}

bool Physics::layers_collide(int a, int b) const {
  return ((impl_->matrix[static_cast<std::size_t>(layer_index(a))] >> layer_index(b)) & 1u) != 0;
}

std::optional<RayHit> Physics::raycast(Vec2 origin, Vec2 direction, float distance, std::uint32_t layer_mask) const {
  if (!finite(origin) || !finite(direction) || !std::isfinite(distance) || distance < 0.f) return std::nullopt;
  place_pending();
  const float len = glm::length(direction);
  if (!(len > 0.f)) return std::nullopt;
  const Vec2 dir = direction / len;

  // A collider that holds the origin is met at once.
  struct Inside final : b2QueryCallback {
    const Impl* impl;
    std::uint32_t mask;
    b2Vec2 p;
    b2Fixture* hit = nullptr;
    bool ReportFixture(b2Fixture* f) override {
      if (!impl->accepts(f, mask) || !f->TestPoint(p)) return true;
      hit = f;
      return false;
    }
  } inside;
  inside.impl = impl_.get();
  inside.mask = layer_mask;
  inside.p = to_b2(origin);
  b2AABB box;
  box.lowerBound = inside.p - b2Vec2(1e-4f, 1e-4f);
  box.upperBound = inside.p + b2Vec2(1e-4f, 1e-4f);
  impl_->world.QueryAABB(&inside, box);
  if (inside.hit) return RayHit{impl_->shapes[inside.hit->GetUserData().pointer].collider, origin, 0.f};

  const b2Vec2 p1 = to_b2(origin), p2 = to_b2(origin + dir * distance);
  if ((p2 - p1).LengthSquared() <= 0.f) return std::nullopt;
  struct Cast final : b2RayCastCallback {
    const Impl* impl;
    std::uint32_t mask;
    b2Fixture* best = nullptr;
    b2Vec2 point;
    float fraction = 1.f;
    float ReportFixture(b2Fixture* f, const b2Vec2& pt, const b2Vec2&, float frac) override {
      if (!impl->accepts(f, mask)) return -1.f;  // ignore this one, go on
      best = f;
      point = pt;
      fraction = frac;
      return frac;  // only nearer ones from now on
    }
  } cast;
  cast.impl = impl_.get();
  cast.mask = layer_mask;
  impl_->world.RayCast(&cast, p1, p2);
  if (!cast.best) return std::nullopt;
  return RayHit{impl_->shapes[cast.best->GetUserData().pointer].collider, from_b2(cast.point), cast.fraction * distance};
}

std::size_t Physics::shape_count() const {
  place_pending();
  return impl_->live_shapes;
}

std::size_t Physics::body_count() const {
  place_pending();
  return impl_->active.size();
}

void Physics::add(Collider& c) {
  if (c.slot_ != Collider::kNone || c.pending_ != Collider::kNone) return;
  c.pending_ = static_cast<std::uint32_t>(impl_->pending.size());
  c.physics_ = this;
  impl_->pending.push_back(&c);
}

void Physics::place_pending() const {
  Impl& im = *impl_;
  // Placing runs no game code, so the list cannot change under us.
  for (Collider* c : im.pending) {
    c->pending_ = Collider::kNone;
    const_cast<Physics*>(this)->place(*c);
  }
  im.pending.clear();
}

void Physics::place(Collider& c) {
  Impl& im = *impl_;
  Entity& e = c.entity();
  b2CircleShape circle;
  b2PolygonShape poly;
  const b2Shape* shape = im.build_shape(c, e.transform().lossy_scale(), circle, poly);
  if (!shape) {
    c.physics_ = nullptr;
    std::fprintf(stderr, "[warn] a collider on \"%s\" has no valid shape; it takes no part in physics\n", e.name.c_str());
    return;
  }
  std::uint32_t bi = im.find_body(e);
  if (bi == kNone) bi = im.new_body(e);
  const std::uint32_t si = im.new_shape();
  Impl::BodyRec& b = im.bodies[bi];
  b2Body* host = im.host_for(b, c.is_trigger);
  im.shapes[si].collider = &c;
  im.shapes[si].layer = static_cast<std::uint32_t>(layer_index(e.layer));
  im.shapes[si].fixture = im.make_fixture(host, *shape, c.is_trigger, si);
  im.link(bi, si);
  c.slot_ = si;
  c.physics_ = this;
  if (im.bodies[bi].mode == Mode::Simulated) im.update_mass(im.bodies[bi]);
}

void Physics::remove(Collider& c) {
  Impl& im = *impl_;
  if (c.pending_ != Collider::kNone) {
    Collider* last = im.pending.back();
    im.pending[c.pending_] = last;
    last->pending_ = c.pending_;
    im.pending.pop_back();
    c.pending_ = Collider::kNone;
    c.physics_ = nullptr;
    return;
  }
  const std::uint32_t si = c.slot_;
  if (si == Collider::kNone) return;
  c.slot_ = Collider::kNone;
  c.physics_ = nullptr;
  const std::uint32_t bi = im.shapes[si].body;
  b2Fixture* f = im.shapes[si].fixture;
  b2Body* host = f->GetBody();
  host->DestroyFixture(f);  // Box2D ends its contacts; outside the step that is silent
  im.unlink(si);
  im.release_shape(si);
  Impl::BodyRec& b = im.bodies[bi];
  if (b.shapes == 0 && !b.rb) {
    im.release_body(bi);
    return;
  }
  if (host == b.kin && !b.kin->GetFixtureList()) {
    im.world.DestroyBody(b.kin);
    b.kin = nullptr;
  }
  if (b.mode == Mode::Simulated) im.update_mass(b);
}

void Physics::attach(Rigidbody& rb) {
  if (rb.body_ != Rigidbody::kNone) return;  // bound when a collider of its entity entered
  Impl& im = *impl_;
  std::uint32_t bi = im.find_body(rb.entity());
  if (bi == kNone) bi = im.new_body(rb.entity());
  im.bind(bi, rb);
}

void Physics::detach(Rigidbody& rb) {
  const std::uint32_t bi = rb.body_;
  if (bi == Rigidbody::kNone) return;
  Impl& im = *impl_;
  rb.body_ = Rigidbody::kNone;
  rb.physics_ = nullptr;
  Impl::BodyRec& b = im.bodies[bi];
  b.rb = nullptr;
  if (b.shapes == 0) {
    im.release_body(bi);
    return;
  }
  im.set_mode(bi, Mode::Carried);
}

void Physics::update_mode(Rigidbody& rb) {
  if (rb.body_ == Rigidbody::kNone) return;
  Impl& im = *impl_;
  const Vec2 v = velocity_of(rb);
  const float w = im.bodies[rb.body_].dyn ? im.bodies[rb.body_].dyn->GetAngularVelocity() : 0.f;
  im.set_mode(rb.body_, rb.kinematic_ ? Mode::Kinematic : Mode::Simulated);
  im.set_velocities(im.bodies[rb.body_], v, w);  // a change of kind keeps the motion
}

void Physics::update_gravity_scale(Rigidbody& rb) {
  if (rb.body_ == Rigidbody::kNone) return;
  Impl::BodyRec& b = impl_->bodies[rb.body_];
  if (b.dyn && b.mode == Mode::Simulated) b.dyn->SetGravityScale(rb.gravity_scale_);
}

Vec2 Physics::velocity_of(const Rigidbody& rb) const {
  const Impl::BodyRec& b = impl_->bodies[rb.body_];
  const b2Body* body = b.dyn ? b.dyn : b.kin;
  return body ? from_b2(body->GetLinearVelocity()) : rb.velocity_;
}

float Physics::angular_velocity_of(const Rigidbody& rb) const {
  const Impl::BodyRec& b = impl_->bodies[rb.body_];
  const b2Body* body = b.dyn ? b.dyn : b.kin;
  return body ? body->GetAngularVelocity() / kRadPerDeg : rb.angular_velocity_;
}

void Physics::set_linear_velocity_of(Rigidbody& rb, Vec2 v) {
  Impl::BodyRec& b = impl_->bodies[rb.body_];
  for (b2Body* body : {b.dyn, b.kin})
    if (body) body->SetLinearVelocity(to_b2(v));
}

void Physics::set_angular_velocity_of(Rigidbody& rb, float degrees_per_second) {
  Impl::BodyRec& b = impl_->bodies[rb.body_];
  for (b2Body* body : {b.dyn, b.kin})
    if (body) body->SetAngularVelocity(degrees_per_second * kRadPerDeg);
}

// ---------------------------------------------------------------------------------------------
// Collider

Collider::Collider(const Collider& o) : Component(o), offset(o.offset), is_trigger(o.is_trigger) {}

Collider::~Collider() {
  if (physics_) physics_->remove(*this);
}

void Collider::on_enable() { Physics::of(world()).add(*this); }

void Collider::on_disable() {
  if (physics_) physics_->remove(*this);
}

void Collider::refresh() {
  if (!is_active_and_enabled()) return;
  Physics& p = Physics::of(world());
  p.remove(*this);
  p.add(*this);
}

// ---------------------------------------------------------------------------------------------
// Rigidbody

Rigidbody::Rigidbody(const Rigidbody& o)
    : Behaviour<Rigidbody>(o),
      mass(o.mass),
      velocity_(o.velocity_),
      angular_velocity_(o.angular_velocity_),
      gravity_scale_(o.gravity_scale_),
      kinematic_(o.kinematic_) {}

Rigidbody::~Rigidbody() {
  if (physics_) physics_->detach(*this);
}

void Rigidbody::on_enable() { Physics::of(world()).attach(*this); }

void Rigidbody::on_disable() {
  if (physics_) physics_->detach(*this);
  velocity_ = Vec2{0.f};
  angular_velocity_ = 0.f;
  force_ = Vec2{0.f};
}

void Rigidbody::set_kinematic(bool kinematic) {
  if (kinematic_ == kinematic) return;
  kinematic_ = kinematic;
  if (physics_) physics_->update_mode(*this);
}

void Rigidbody::set_gravity_scale(float scale) {
  if (!std::isfinite(scale)) return;
  gravity_scale_ = scale;
  if (physics_) physics_->update_gravity_scale(*this);
}

Vec2 Rigidbody::velocity() const { return physics_ ? physics_->velocity_of(*this) : velocity_; }

void Rigidbody::set_velocity(Vec2 v) {
  if (!finite(v)) return;
  velocity_ = v;
  if (physics_) physics_->set_linear_velocity_of(*this, v);
}

float Rigidbody::angular_velocity() const { return physics_ ? physics_->angular_velocity_of(*this) : angular_velocity_; }

void Rigidbody::set_angular_velocity(float degrees_per_second) {
  if (!std::isfinite(degrees_per_second)) return;
  angular_velocity_ = degrees_per_second;
  if (physics_) physics_->set_angular_velocity_of(*this, degrees_per_second);
}

void Rigidbody::add_force(Vec2 force) {
  if (finite(force)) force_ += force;
}

}  // namespace sd
