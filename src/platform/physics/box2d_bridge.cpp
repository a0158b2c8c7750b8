#include "platform/physics/physics_internal.hpp"

#include <algorithm>

namespace sd {

std::uint32_t Physics::Impl::new_shape() {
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

void Physics::Impl::release_shape(std::uint32_t i) {
  ShapeRec& s = shapes[i];
  s.collider = nullptr;
  s.fixture = nullptr;
  s.body = kNone;
  s.swarm = kNone;
  s.dense = kNone;
  // A new generation makes events recorded for the old occupant fail valid(), even if the slot is
  // reused before they are delivered.
  ++s.gen;
  s.prev = kNone;
  s.next = free_shape;
  free_shape = i;
  --live_shapes;
}

void Physics::Impl::add_fixture_shape(std::uint32_t si) {
  shapes[si].dense = static_cast<std::uint32_t>(fixtures.size());
  fixtures.push_back(si);
}

// Swap and pop: with fixtures {4, 7, 9}, removing shape 4 moves 9 to place 0 and sets
// shapes[9].dense to 0.
void Physics::Impl::remove_fixture_shape(std::uint32_t si) {
  const std::uint32_t d = shapes[si].dense;
  if (d == kNone) return;
  const std::uint32_t moved = fixtures.back();
  fixtures[d] = moved;
  shapes[moved].dense = d;
  fixtures.pop_back();
  shapes[si].dense = kNone;
}

// Collects the layers of the shapes whose fixtures sit on dyn, one bit per layer: layers 0 and 3
// give 0b1001. Swarm shapes have no fixture, so they do not count. sync_in relies on this stored
// mask, so it must be rebuilt whenever a fixture is added, removed or moved.
void Physics::Impl::update_dyn_layers(std::uint32_t bi) {
  BodyRec& b = bodies[bi];
  std::uint32_t mask = 0;
  for (std::uint32_t si = b.first_shape; si != kNone; si = shapes[si].next)
    if (shapes[si].fixture && b.dyn && shapes[si].fixture->GetBody() == b.dyn) mask |= 1u << shapes[si].layer;
  b.dyn_layers = mask;
}

void Physics::Impl::link(std::uint32_t bi, std::uint32_t si) {
  BodyRec& b = bodies[bi];
  ShapeRec& s = shapes[si];
  s.body = bi;
  s.prev = kNone;
  s.next = b.first_shape;
  if (b.first_shape != kNone) shapes[b.first_shape].prev = si;
  b.first_shape = si;
  ++b.shapes;
}

void Physics::Impl::unlink(std::uint32_t si) {
  ShapeRec& s = shapes[si];
  BodyRec& b = bodies[s.body];
  if (s.prev != kNone)
    shapes[s.prev].next = s.next;
  else
    b.first_shape = s.next;
  if (s.next != kNone) shapes[s.next].prev = s.prev;
  s.prev = s.next = kNone;
  --b.shapes;
}

// Growing the array can move the records, so a BodyRec reference taken before this call must not
// be used after it.
std::uint32_t Physics::Impl::new_body(Entity& e) {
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
  // active and active_posed run in parallel: place k in both speaks of the same body. The 0 makes
  // sync_in and sync_out skip the body until keep_pose sets it to 1.
  b.dense = static_cast<std::uint32_t>(active.size());
  active.push_back(i);
  active_posed.push_back(0);
  return i;
}

void Physics::Impl::release_body(std::uint32_t i) {
  BodyRec& b = bodies[i];
  if (b.rb) {
    b.rb->body_ = Body::kNone;
    b.rb->physics_ = nullptr;
  }
  if (b.dyn) world.DestroyBody(b.dyn);
  if (b.kin) world.DestroyBody(b.kin);
  const std::uint32_t moved = active.back();
  active[b.dense] = moved;
  active_posed[b.dense] = active_posed.back();
  active_posed.pop_back();
  bodies[moved].dense = b.dense;
  active.pop_back();
  b = BodyRec{};
  b.next_free = free_body;
  free_body = i;
}

std::uint32_t Physics::Impl::find_body(const Entity& e) const {
  for (const auto& up : e.components()) {
    if (const auto* c = dynamic_cast<const Collider*>(up.get()); c && c->slot_ != kNone && c->physics_ == &owner)
      return shapes[c->slot_].body;
    if (const auto* r = dynamic_cast<const Body*>(up.get()); r && r->body_ != kNone && r->physics_ == &owner)
      return r->body_;
  }
  return kNone;
}

// Puts the body under sync_in and sync_out, once in the life of its record. Until then sync_in
// skipped it, so the stored pose may be stale and is read again here before a Box2D body is built
// from it.
void Physics::Impl::keep_pose(std::uint32_t bi) {
  BodyRec& b = bodies[bi];
  if (b.posed) return;
  b.posed = true;
  active_posed[b.dense] = 1;
  const Transform& t = b.entity->transform();
  const Vec3 p = t.position();
  const float a = planar_angle(t.rotation());
  if (finite({p.x, p.y}) && std::isfinite(a)) {
    b.pos = {p.x, p.y};
    b.angle = b.body_angle = a;
  }
  for (std::uint32_t si = b.first_shape; si != kNone; si = shapes[si].next)
    if (shapes[si].swarm != kNone) swarm.posed[shapes[si].swarm] = 1;
}

b2Body* Physics::Impl::make_b2(BodyRec& b, b2BodyType type) {
  keep_pose(static_cast<std::uint32_t>(&b - bodies.data()));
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
  // Only a simulated body feels gravity. A dyn that merely hosts triggers for a kinematic or
  // carried entity would otherwise fall away from it.
  def.gravityScale = (type == b2_dynamicBody && b.mode == Mode::Simulated && b.rb) ? b.rb->gravity_scale_ : 0.f;
  // Box2D must not put bodies to sleep by itself: sync_in decides which carried ones rest.
  def.allowSleep = false;
  return world.CreateBody(&def);
}

// Box2D makes a contact only if at least one of the two bodies is dynamic. Triggers therefore sit
// on dyn in every mode, so that they can meet kinematic bodies and each other. Solid shapes of an
// entity that is not simulated go to kin, where collisions cannot push them.
b2Body* Physics::Impl::host_for(BodyRec& b, bool trigger) {
  if (b.mode == Mode::Simulated || trigger) {
    if (!b.dyn) b.dyn = make_b2(b, b2_dynamicBody);
    return b.dyn;
  }
  if (!b.kin) b.kin = make_b2(b, b2_kinematicBody);
  return b.kin;
}

// CreateFixture clones the shape, so the caller may pass a local. The user data holds the shape
// index by which the contact callbacks find the record.
b2Fixture* Physics::Impl::make_fixture(b2Body* host, const b2Shape& shape, bool sensor, std::uint32_t si) {
  b2FixtureDef fd;
  fd.shape = &shape;
  fd.isSensor = sensor;
  fd.density = 0.f;  // set by update_mass where it matters
  fd.userData.pointer = si;
  return host->CreateFixture(&fd);
}

void Physics::Impl::update_mass(BodyRec& b) {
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

void Physics::Impl::set_velocities(BodyRec& b, Vec2 v, float rad_per_s) {
  for (b2Body* body : {b.dyn, b.kin}) {
    if (!body) continue;
    body->SetLinearVelocity(to_b2(v));
    body->SetAngularVelocity(rad_per_s);
  }
}

// Moves solid fixtures to the body the new mode calls for, then updates the rest to match.
// Kinematic and Carried use the same hosts, so a change between them moves no fixture.
void Physics::Impl::set_mode(std::uint32_t bi, Mode m) {
  BodyRec& b = bodies[bi];
  const bool was_sim = b.mode == Mode::Simulated;
  b.mode = m;
  const bool sim = m == Mode::Simulated;
  if (was_sim != sim) {
    for (std::uint32_t si = b.first_shape; si != kNone; si = shapes[si].next) {
      ShapeRec& s = shapes[si];
      if (!s.fixture || s.fixture->IsSensor()) continue;
      b2Body* target = host_for(bodies[bi], false);
      if (s.fixture->GetBody() == target) continue;
      b2Fixture* old = s.fixture;
      // The new fixture is cloned from the old one's shape, so the old one may be destroyed only
      // afterwards.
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
  // A carried body follows its transform; leftover velocity would make it drift away from its
  // entity inside Box2D.
  if (m == Mode::Carried) set_velocities(bb, Vec2{0.f}, 0.f);
  if (m != Mode::Carried && bb.dyn) bb.dyn->SetAwake(true);  // a driven body never rests
  update_dyn_layers(bi);
}

void Physics::Impl::bind(std::uint32_t bi, Body& rb) {
  BodyRec& b = bodies[bi];
  b.rb = &rb;
  rb.body_ = bi;
  rb.physics_ = &owner;
  if (!b.dyn) b.dyn = make_b2(b, b2_dynamicBody);  // the body that carries the velocity
  set_mode(bi, rb.kinematic_ ? Mode::Kinematic : Mode::Simulated);
  set_velocities(bodies[bi], rb.velocity_, rb.angular_velocity_ * kRadPerDeg);
}

const b2Shape* Physics::Impl::build_shape(const Collider& c, Vec3 scale3, b2CircleShape& circle, b2PolygonShape& poly) {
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
      if (!(hx >= kMinHalfExtent) || !(hy >= kMinHalfExtent) || !std::isfinite(hx) || !std::isfinite(hy))
        return nullptr;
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

// Monotone chain: the points, sorted by x and then y, are walked rightwards for the lower side and
// back for the upper one, which gives the corners counter-clockwise. (0,0), (0,1), (1,0), (1,1)
// become (0,0), (1,0), (1,1), (0,1). The <= in both walks also drops points on a straight edge.
bool Physics::Impl::convex_hull() {
  hull.clear();
  if (scratch.size() < 3) return false;
  std::sort(scratch.begin(), scratch.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  hull.resize(scratch.size() * 2);
  std::size_t k = 0;
  for (std::size_t i = 0; i < scratch.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], scratch[i]) <= 0.f) --k;
    hull[k++] = scratch[i];
  }
  // t keeps this walk from popping corners of the finished lower side.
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

void Physics::Impl::choose_resting_layers() {
  // The layers that hold carried bodies, with their counts, and which of them meet.
  std::array<int, 32> layer{};
  std::array<std::uint32_t, 32> weight{};
  int k = 0;
  for (int l = 0; l < 32; ++l)
    if (carried_per_layer[static_cast<std::size_t>(l)] > 0) {
      layer[static_cast<std::size_t>(k)] = l;
      weight[static_cast<std::size_t>(k)] = carried_per_layer[static_cast<std::size_t>(l)];
      ++k;
    }
  std::array<std::uint32_t, 32> conflicts{};  // over the k indices; bit i itself for a layer meeting itself
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j)
      if ((matrix[static_cast<std::size_t>(layer[static_cast<std::size_t>(i)])] >> layer[static_cast<std::size_t>(j)]) &
          1u)
        conflicts[static_cast<std::size_t>(i)] |= 1u << j;
  std::uint32_t best = 0;
  if (k <= 8) {
    // Every set of layers of which no two meet; the one with the most carried bodies.
    std::uint32_t best_weight = 0;
    for (std::uint32_t set = 1; set < (1u << k); ++set) {
      std::uint32_t w = 0;
      bool ok = true;
      for (int i = 0; i < k && ok; ++i) {
        if (!((set >> i) & 1u)) continue;
        ok = (conflicts[static_cast<std::size_t>(i)] & set) == 0;
        w += weight[static_cast<std::size_t>(i)];
      }
      if (ok && w > best_weight) {
        best_weight = w;
        best = set;
      }
    }
  } else {
    // Many layers: the heaviest first, each that meets none taken so far.
    std::array<int, 32> order{};
    for (int i = 0; i < k; ++i) order[static_cast<std::size_t>(i)] = i;
    std::sort(order.begin(), order.begin() + k,
              [&](int a, int b) { return weight[static_cast<std::size_t>(a)] > weight[static_cast<std::size_t>(b)]; });
    for (int n = 0; n < k; ++n) {
      const int i = order[static_cast<std::size_t>(n)];
      if ((conflicts[static_cast<std::size_t>(i)] & (best | (1u << i))) == 0) best |= 1u << i;
    }
  }
  resting = 0;
  for (int i = 0; i < k; ++i)
    if ((best >> i) & 1u) resting |= 1u << layer[static_cast<std::size_t>(i)];
}

void Physics::Impl::sync_in() {
  choose_resting_layers();
  carried_per_layer.fill(0);
  resting_bodies = 0;
  for (std::size_t k = 0; k < active.size(); ++k) {
    if (!active_posed[k]) continue;  // swarm circles at their entity's origin: the swarm reads them
    BodyRec& b = bodies[active[k]];
    if (b.dyn && b.mode == Mode::Carried) {
      for (std::uint32_t m = b.dyn_layers; m != 0; m &= m - 1)
        ++carried_per_layer[static_cast<std::size_t>(__builtin_ctz(m))];
      const bool rest = (b.dyn_layers & ~resting) == 0;
      if (b.dyn->IsAwake() == rest) b.dyn->SetAwake(!rest);
      resting_bodies += rest ? 1 : 0;
    }
    const Transform& t = b.entity->transform();
    const Vec3 p3 = t.position();
    const Vec2 p{p3.x, p3.y};
    const float a = angle_of(b, t.rotation());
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

void Physics::Impl::sync_out() {
  for (std::size_t k = 0; k < active.size(); ++k) {
    if (!active_posed[k]) continue;
    BodyRec& b = bodies[active[k]];
    if (b.mode == Mode::Carried) continue;
    b2Body* body = b.dyn ? b.dyn : b.kin;
    if (!body) continue;
    const Vec2 bp = from_b2(body->GetPosition());
    const float ba = body->GetAngle();
    if (bp == b.pos && ba == b.body_angle) continue;
    Transform& t = b.entity->transform();
    t.set_position({bp.x, bp.y, t.position().z});
    // Only the turn since the last step is applied, about z: from body_angle 0.5 to 0.6 the entity
    // turns by 0.1 rad and keeps any tilt out of the plane.
    if (ba != b.body_angle) t.set_rotation(glm::angleAxis(ba - b.body_angle, Vec3{0.f, 0.f, 1.f}) * t.rotation());
    // Keep what the entity reads now, so that the next step sees no move by code.
    const Vec3 np = t.position();
    b.pos = {np.x, np.y};
    b.angle = planar_angle(t.rotation());
    b.body_angle = ba;
    // The step moved kin on its own; placing it on dyn keeps the two from drifting apart.
    if (b.dyn && b.kin) b.kin->SetTransform(body->GetPosition(), ba);
  }
}

}  // namespace sd
