#include "platform/core/entity.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/world.hpp"

namespace sd {

// ---------------------------------------------------------------------------------------------
// Rotations

Quat euler(Vec3 d) {
  const Vec3 r = glm::radians(d);
  const Quat qx = glm::angleAxis(r.x, Vec3{1, 0, 0});
  const Quat qy = glm::angleAxis(r.y, Vec3{0, 1, 0});
  const Quat qz = glm::angleAxis(r.z, Vec3{0, 0, 1});
  return qy * qx * qz;
}

namespace {
float wrap360(float deg) {
  float w = std::fmod(deg, 360.f);
  if (w < 0.f) w += 360.f;
  // A tiny negative angle such as -1e-9 rounds to exactly 360 after the addition above; this
  // brings it back to 0 and keeps the range half-open.
  if (w >= 360.f) w -= 360.f;
  return w;
}
}  // namespace

Vec3 to_euler(const Quat& q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  auto R = [&](int r, int c) { return m[c][r]; };  // glm is column-major
  // Rounding can push the matrix entry just past 1, where asin would give NaN.
  const float sx = std::clamp(-R(1, 2), -1.f, 1.f);
  float x = std::asin(sx), y, z;
  // Near x = 90 or -90 degrees, y and z turn about the same axis and their usual matrix entries
  // vanish, so z is fixed at 0 and y takes the whole turn.
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(R(0, 2), R(2, 2));
    z = std::atan2(R(1, 0), R(1, 1));
  } else {
    y = std::atan2(-R(2, 0), R(0, 0));
    z = 0.f;
  }
  return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

Quat look_rotation(Vec3 forward, Vec3 up) {
  // A zero direction cannot be normalized; it gives the identity rotation.
  if (glm::dot(forward, forward) < 1e-12f) return Quat{1, 0, 0, 0};
  const Vec3 z = glm::normalize(forward);
  Vec3 x = glm::cross(up, z);
  if (glm::dot(x, x) < 1e-12f) {
    // Forward is along up: any perpendicular will do; keep it stable.
    x = glm::cross(std::abs(z.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 0, 1}, z);
  }
  x = glm::normalize(x);
  const Vec3 y = glm::cross(z, x);
  return glm::quat_cast(glm::mat3(x, y, z));
}

// ---------------------------------------------------------------------------------------------
// Transform

namespace {
glm::mat4 trs(Vec3 p, const Quat& q, Vec3 s) {
  glm::mat4 m = glm::mat4_cast(q);
  // Scaling the columns puts the scale before the rotation, along the entity's own axes.
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = glm::vec4(p, 1.f);
  return m;
}
glm::mat4 world_matrix(const Transform& t) {
  const glm::mat4 local = trs(t.local_position(), t.local_rotation(), t.local_scale());
  return t.parent() ? world_matrix(*t.parent()) * local : local;
}
}  // namespace

Vec3 Transform::world_scale() const { return parent_ ? parent_->world_scale() * local_scale_ : local_scale_; }

void Transform::set_rotation(const Quat& q) { local_rot_ = parent_ ? glm::inverse(parent_->rotation()) * q : q; }

Vec3 Transform::transform_point_through_matrix(Vec3 local) const {
  return Vec3(world_matrix(*this) * glm::vec4(local, 1.f));
}

Vec3 Transform::inverse_transform_point_through_matrix(Vec3 world) const {
  return Vec3(glm::inverse(world_matrix(*this)) * glm::vec4(world, 1.f));
}

void Transform::translate(Vec3 delta, bool world_space) {
  set_position(position() + (world_space ? delta : rotation() * delta));
}

void Transform::rotate(Vec3 degrees, bool world_space) {
  // Multiplying on the left turns about the world's axes, on the right about the entity's own.
  if (world_space)
    set_rotation(euler(degrees) * rotation());
  else
    local_rot_ = local_rot_ * euler(degrees);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

std::size_t Transform::sibling_index() const {
  if (!parent_) return 0;
  parent_->children();  // closes the holes: slots are indexes again
  return slot_;
}

void Transform::add_child(Transform* c) {
  // A full list with holes closes them rather than grow: a parent whose children come and go
  // without being read (the pool's idle clones) keeps its storage.
  if (holes_ != 0 && children_.size() == children_.capacity()) close_holes();
  c->slot_ = children_.size();
  children_.push_back(c);
}

void Transform::remove_child(Transform* c) {
  // The slot must still point back at this child, or another child's entry would be cleared.
  if (c->slot_ >= children_.size() || children_[c->slot_] != c) return;
  children_[c->slot_] = nullptr;
  ++holes_;
  if (holes_ == children_.size()) {  // none left: nothing to close
    children_.clear();
    holes_ = 0;
  }
}

void Transform::close_holes() const {
  std::size_t w = 0;
  // Compacts in place: w never passes i, so no unread entry is overwritten. [A, null, C] becomes
  // [A, C], and C's slot goes from 2 to 1.
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (Transform* c = children_[i]) {
      c->slot_ = w;
      children_[w++] = c;
    }
  children_.resize(w);
  holes_ = 0;
}

void Transform::set_parent(Transform* parent, bool keep_world) {
  if (parent == parent_) {
    return;
  }
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = world_scale();
  if (parent_) parent_->remove_child(this);
  parent_ = parent;
  if (parent_) parent_->add_child(this);
  if (keep_world) {
    set_position(wp);
    set_rotation(wr);
    const Vec3 ps = parent_ ? parent_->world_scale() : Vec3{1.f};
    local_scale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
  }
  if (!parent_) entity_->space_ = Space::Scene;
  entity_->refresh_hierarchy_state();
}

// ---------------------------------------------------------------------------------------------
// Entity

Entity::Entity(World& world, std::string n) : name(std::move(n)), world_(&world), transform_(*this) {}

Entity::~Entity() = default;

bool Entity::is_template() const {
  // A child's own space is not consulted; the root decides for the whole tree.
  return const_cast<Entity*>(this)->transform_.root()->entity().space_ == Space::Template;
}

void Entity::set_active(bool active) {
  if (active_ == active) return;
  active_ = active;
  refresh_hierarchy_state();
}

void Entity::refresh_hierarchy_state() { world_->propagate_activation(*this, active_in_tree_); }

void Entity::attach(std::unique_ptr<Component> c) {
  // The owner is set before the world is told, since the component finds its world through it.
  c->entity_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  world_->on_component_attached(ref);
}

Entity* Entity::find_child(std::string_view child_name) const {
  for (Transform* t : transform_.children())
    if (t->entity().name == child_name) return &t->entity();
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Component

Component::Component(const Component& o) : Object(o), ops_(o.ops_), enabled_(o.enabled_) {}

Component::~Component() = default;

void Component::set_enabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  if (!entity_) return;
  if (e)
    world().on_component_enabled(*this);
  else
    world().deactivate_component(*this, false);
}

void Component::add_operation(std::string_view op, OpThunk fn) {
  // Registering a name again replaces its function, so a derived class can override an operation
  // its base registered.
  for (auto& o : ops_)
    if (o.name == op) {
      o.fn = fn;
      return;
    }
  ops_.push_back({std::string(op), fn});
}

Component::OpThunk Component::find_operation(std::string_view op) const {
  for (auto& o : ops_)
    if (o.name == op) return o.fn;
  return nullptr;
}

bool Component::call(std::string_view op) {
  OpThunk fn = find_operation(op);
  if (!fn) return false;
  fn(*this);
  return true;
}

void Component::call_later(std::string_view op, float delay) { world().schedule(*this, op, delay, 0.f, false); }
void Component::call_every(std::string_view op, float delay, float period) {
  world().schedule(*this, op, delay, period, true);
}
void Component::cancel_calls(std::string_view op) { world().cancel(*this, op); }
void Component::cancel_calls() { world().cancel_all(*this); }
bool Component::calls_pending(std::string_view op) const { return world().scheduled(*this, op); }
bool Component::calls_pending() const { return world().scheduled_any(*this); }
void Component::start_sequence(Sequence seq) { world().start_sequence(*this, std::move(seq)); }
void Component::stop_all_sequences() { world().stop_sequences(*this); }

}  // namespace sd
