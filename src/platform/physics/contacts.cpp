#include "platform/physics/physics_internal.hpp"

namespace sd {

// Box2D asks the filter and reports contacts from inside its step. We only record there, by
// shape index and generation, and deliver after the step, when game code may change the world.

bool Physics::Impl::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
  const ShapeRec& a = shapes[fa->GetUserData().pointer];
  const ShapeRec& b = shapes[fb->GetUserData().pointer];
  if (a.body == b.body) return false;  // an entity never touches itself
  return ((matrix[a.layer] >> b.layer) & 1u) != 0;
}

void Physics::Impl::record(b2Contact* c, bool enter) {
  if (!in_step) return;
  b2Fixture* fa = c->GetFixtureA();
  b2Fixture* fb = c->GetFixtureB();
  if (!fa->IsSensor() && !fb->IsSensor()) return;  // solid against solid: physics only
  const auto ia = static_cast<std::uint32_t>(fa->GetUserData().pointer);
  const auto ib = static_cast<std::uint32_t>(fb->GetUserData().pointer);
  events.push_back({ia, shapes[ia].gen, ib, shapes[ib].gen, enter});
}

bool Physics::Impl::valid(std::uint32_t s, std::uint32_t gen) const {
  return s < shapes.size() && shapes[s].gen == gen && shapes[s].collider != nullptr;
}

void Physics::Impl::deliver_side(const Event& e, bool self_is_a) {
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
      c.on_overlap_begin(o);
    else
      c.on_overlap_end(o);
  }
}

void Physics::Impl::deliver() {
  // Handlers never add events: Box2D reports nothing outside the step.
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Event e = events[i];
    deliver_side(e, true);
    deliver_side(e, false);
  }
  events.clear();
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
  // Existing contacts are filtered again at the next step, and pairs that now meet are looked
  // for before it (Box2D alone would find them only at the end of that step).
  for (const std::uint32_t si : impl_->fixtures) impl_->shapes[si].fixture->Refilter();
  impl_->find_new_pairs = true;
}

bool Physics::layers_collide(int a, int b) const {
  return ((impl_->matrix[static_cast<std::size_t>(layer_index(a))] >> layer_index(b)) & 1u) != 0;
}

}  // namespace sd
