#include "platform/physics/physics_internal.hpp"

#include <memory>

namespace sd {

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
      b.rb->body_ = Body::kNone;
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
  // A NaN or infinite time would spoil accumulator_ for good, so it is turned away here.
  if (!(game_dt > 0.f) || !std::isfinite(game_dt)) return;
  accumulator_ += game_dt;
  // A frame of 0.06 s runs three steps, and a remainder carries over to the next frame. The
  // tolerance lets a step run when rounding leaves the sum just short of kStep; the tiny negative
  // rest this can leave is set to 0 below.
  while (accumulator_ + kStepTolerance >= static_cast<double>(kStep)) {
    accumulator_ -= static_cast<double>(kStep);
    place_pending();
    impl_->sync_in();
    impl_->swarm_step();
    if (impl_->find_new_pairs) {
      // Box2D's contact manager is its own (not const) member; the world only hands it out const.
      const_cast<b2ContactManager&>(impl_->world.GetContactManager()).FindNewContacts();
      impl_->find_new_pairs = false;
    }
    // record() ignores contacts outside this window, so the ones Box2D ends when a fixture is
    // destroyed between steps raise no events.
    impl_->in_step = true;
    impl_->world.Step(kStep, kVelocityIterations, kPositionIterations);
    impl_->in_step = false;
    impl_->sync_out();
    ++steps_;
    // Transforms are written and Box2D has finished its step by now, so handlers may change the
    // world. Colliders they enable are placed at the start of the next step.
    impl_->deliver();
  }
  if (accumulator_ < 0.0) accumulator_ = 0.0;
}

void Physics::set_swarm_layer(int layer, bool swarm) {
  const std::uint32_t bit = 1u << layer_index(layer);
  impl_->swarm.layers = swarm ? (impl_->swarm.layers | bit) : (impl_->swarm.layers & ~bit);
}

bool Physics::is_swarm_layer(int layer) const { return ((impl_->swarm.layers >> layer_index(layer)) & 1u) != 0; }

Vec2 Physics::gravity() const { return from_b2(impl_->world.GetGravity()); }

void Physics::set_gravity(Vec2 g) {
  if (finite(g)) impl_->world.SetGravity(to_b2(g));
}

// Only queues the collider, and does nothing if it is already queued or placed. pending_ keeps its
// place so that remove needs no search.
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
  const b2Shape* shape = im.build_shape(c, e.transform().world_scale(), circle, poly);
  if (!shape) {
    c.physics_ = nullptr;
    std::fprintf(stderr, "stardrift: warning: a collider on \"%s\" has no valid shape; it takes no part in physics\n",
                 e.name.c_str());
    return;
  }
  std::uint32_t bi = im.find_body(e);
  if (bi == kNone) bi = im.new_body(e);
  const std::uint32_t si = im.new_shape();
  const auto layer = static_cast<std::uint32_t>(layer_index(e.layer));
  im.shapes[si].collider = &c;
  im.shapes[si].layer = layer;
  c.slot_ = si;
  c.physics_ = this;
  if (c.is_trigger && shape == &circle && ((im.swarm.layers >> layer) & 1u)) {
    im.link(bi, si);
    im.swarm_place(si, bi, circle);
    return;
  }
  Impl::BodyRec& b = im.bodies[bi];
  b2Body* host = im.host_for(b, c.is_trigger);
  im.shapes[si].fixture = im.make_fixture(host, *shape, c.is_trigger, si);
  im.add_fixture_shape(si);
  im.link(bi, si);
  im.update_dyn_layers(bi);
  if (im.bodies[bi].mode == Mode::Simulated) im.update_mass(im.bodies[bi]);
}

void Physics::remove(Collider& c) {
  Impl& im = *impl_;
  if (c.pending_ != Collider::kNone) {
    Collider* last = im.pending.back();
    im.pending[c.pending_] = last;
    // If c is itself the last entry, this writes its own index back, so its pending_ may be
    // cleared only afterwards.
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
  if (im.shapes[si].swarm != kNone) {
    im.swarm_remove(si);
    im.unlink(si);
    im.release_shape(si);
    if (im.bodies[bi].shapes == 0 && !im.bodies[bi].rb) im.release_body(bi);
    return;
  }
  b2Fixture* f = im.shapes[si].fixture;
  b2Body* host = f->GetBody();
  host->DestroyFixture(f);  // Box2D ends its contacts; outside the step that is silent
  im.remove_fixture_shape(si);
  im.unlink(si);
  im.release_shape(si);
  Impl::BodyRec& b = im.bodies[bi];
  if (b.shapes == 0 && !b.rb) {
    im.release_body(bi);
    return;
  }
  // An emptied kin is dropped, and host_for makes a new one when needed. dyn stays even when
  // empty, since it carries the velocity of a bound rigidbody.
  if (host == b.kin && !b.kin->GetFixtureList()) {
    im.world.DestroyBody(b.kin);
    b.kin = nullptr;
  }
  im.update_dyn_layers(bi);
  if (b.mode == Mode::Simulated) im.update_mass(b);
}

void Physics::attach(Body& rb) {
  if (rb.body_ != Body::kNone) return;  // bound when a collider of its entity entered
  Impl& im = *impl_;
  std::uint32_t bi = im.find_body(rb.entity());
  if (bi == kNone) bi = im.new_body(rb.entity());
  im.bind(bi, rb);
}

void Physics::detach(Body& rb) {
  const std::uint32_t bi = rb.body_;
  if (bi == Body::kNone) return;
  Impl& im = *impl_;
  rb.body_ = Body::kNone;
  rb.physics_ = nullptr;
  Impl::BodyRec& b = im.bodies[bi];
  b.rb = nullptr;
  if (b.shapes == 0) {
    im.release_body(bi);
    return;
  }
  im.set_mode(bi, Mode::Carried);
}

void Physics::update_mode(Body& rb) {
  if (rb.body_ == Body::kNone) return;
  Impl& im = *impl_;
  const Vec2 v = velocity_of(rb);
  const float w = im.bodies[rb.body_].dyn ? im.bodies[rb.body_].dyn->GetAngularVelocity() : 0.f;
  im.set_mode(rb.body_, rb.kinematic_ ? Mode::Kinematic : Mode::Simulated);
  im.set_velocities(im.bodies[rb.body_], v, w);  // a change of kind keeps the motion
}

void Physics::update_gravity_scale(Body& rb) {
  if (rb.body_ == Body::kNone) return;
  Impl::BodyRec& b = impl_->bodies[rb.body_];
  if (b.dyn && b.mode == Mode::Simulated) b.dyn->SetGravityScale(rb.gravity_scale_);
}

Vec2 Physics::velocity_of(const Body& rb) const {
  const Impl::BodyRec& b = impl_->bodies[rb.body_];
  const b2Body* body = b.dyn ? b.dyn : b.kin;
  return body ? from_b2(body->GetLinearVelocity()) : rb.velocity_;
}

float Physics::angular_velocity_of(const Body& rb) const {
  const Impl::BodyRec& b = impl_->bodies[rb.body_];
  const b2Body* body = b.dyn ? b.dyn : b.kin;
  return body ? body->GetAngularVelocity() / kRadPerDeg : rb.angular_velocity_;
}

void Physics::set_linear_velocity_of(Body& rb, Vec2 v) {
  Impl::BodyRec& b = impl_->bodies[rb.body_];
  for (b2Body* body : {b.dyn, b.kin})
    if (body) body->SetLinearVelocity(to_b2(v));
}

void Physics::set_angular_velocity_of(Body& rb, float degrees_per_second) {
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

void Collider::on_activate() { Physics::of(world()).add(*this); }

void Collider::on_deactivate() {
  if (physics_) physics_->remove(*this);
}

void Collider::refresh() {
  if (!is_active_and_enabled()) return;
  Physics& p = Physics::of(world());
  // remove copes with a collider that is queued, placed or neither. add then queues it again, and
  // its new shape is built from the fields as they stand when it is placed.
  p.remove(*this);
  p.add(*this);
}

// ---------------------------------------------------------------------------------------------
// Body

Body::Body(const Body& o)
    : ComponentOf<Body>(o),
      mass(o.mass),
      velocity_(o.velocity_),
      angular_velocity_(o.angular_velocity_),
      gravity_scale_(o.gravity_scale_),
      kinematic_(o.kinematic_) {}

Body::~Body() {
  if (physics_) physics_->detach(*this);
}

void Body::on_activate() { Physics::of(world()).attach(*this); }

void Body::on_deactivate() {
  if (physics_) physics_->detach(*this);
  velocity_ = Vec2{0.f};
  angular_velocity_ = 0.f;
  force_ = Vec2{0.f};
}

void Body::set_kinematic(bool kinematic) {
  if (kinematic_ == kinematic) return;
  kinematic_ = kinematic;
  if (physics_) physics_->update_mode(*this);
}

void Body::set_gravity_scale(float scale) {
  if (!std::isfinite(scale)) return;
  gravity_scale_ = scale;
  if (physics_) physics_->update_gravity_scale(*this);
}

Vec2 Body::velocity() const { return physics_ ? physics_->velocity_of(*this) : velocity_; }

void Body::set_velocity(Vec2 v) {
  if (!finite(v)) return;
  velocity_ = v;
  if (physics_) physics_->set_linear_velocity_of(*this, v);
}

float Body::angular_velocity() const { return physics_ ? physics_->angular_velocity_of(*this) : angular_velocity_; }

void Body::set_angular_velocity(float degrees_per_second) {
  if (!std::isfinite(degrees_per_second)) return;
  angular_velocity_ = degrees_per_second;
  if (physics_) physics_->set_angular_velocity_of(*this, degrees_per_second);
}

void Body::add_force(Vec2 force) {
  if (finite(force)) force_ += force;
}

}  // namespace sd
