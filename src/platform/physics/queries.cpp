#include "platform/physics/physics_internal.hpp"

#include <optional>

namespace sd {

bool Physics::Impl::accepts(b2Fixture* f, std::uint32_t mask) const {
  // The fixture's user data is its index in `shapes`. Mask 4 accepts layer 2 alone.
  const ShapeRec& s = shapes[f->GetUserData().pointer];
  return s.collider && ((mask >> s.layer) & 1u) != 0;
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
  if (const std::uint32_t si = impl_->swarm_inside(inside.p, layer_mask); si != kNone)
    return RayHit{impl_->shapes[si].collider, origin, 0.f};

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
  float fraction = cast.best ? cast.fraction : 1.f;
  b2Vec2 point = cast.best ? cast.point : p1;
  if (const std::uint32_t si = impl_->swarm_ray(p1, p2, layer_mask, &fraction, &point); si != kNone)
    return RayHit{impl_->shapes[si].collider, from_b2(point), fraction * distance};
  if (!cast.best) return std::nullopt;
  return RayHit{impl_->shapes[cast.best->GetUserData().pointer].collider, from_b2(cast.point),
                cast.fraction * distance};
}

std::size_t Physics::shape_count() const {
  place_pending();
  return impl_->live_shapes;
}

std::size_t Physics::body_count() const {
  place_pending();
  return impl_->active.size();
}

std::size_t Physics::swarm_shape_count() const {
  place_pending();
  return impl_->swarm.shape.size();
}

// Places nothing, as the figure belongs to the last step.
std::size_t Physics::resting_body_count() const { return impl_->resting_bodies; }

}  // namespace sd
