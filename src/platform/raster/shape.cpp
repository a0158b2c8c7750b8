#include "platform/raster/shape.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sd::raster {

namespace {

constexpr float kPi = 3.14159265358979f;

vec2 to_local(vec2 p, vec2 centre, vec2 axis) {
  const vec2 d = p - centre;
  // Turns the offset back by the shape's angle, so the formulas can assume an unrotated shape at
  // the origin.
  return {d.x * axis.x + d.y * axis.y, -d.x * axis.y + d.y * axis.x};
}

vec2 axis_of(float degrees) {
  const float rad = degrees * kPi / 180.f;
  return {std::cos(rad), std::sin(rad)};
}

float segment_distance2(vec2 p, vec2 a, vec2 b) {
  const vec2 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  // Clamping keeps the nearest point between the ends, and coinciding ends fall back to `a`. The
  // result stays squared so that callers take a single root after finding the minimum.
  const float t = len2 > 0.f ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
  const vec2 q = p - (a + ab * t);
  return glm::dot(q, q);
}

Box points_box(const std::vector<vec2>& pts) {
  // Starts inside out so that the first point sets both corners; without points it stays that way.
  Box b{vec2(std::numeric_limits<float>::max()), vec2(std::numeric_limits<float>::lowest())};
  for (vec2 p : pts) {
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  return b;
}

Box rotated_box(vec2 centre, vec2 half, vec2 axis) {
  // Extent of a turned rectangle along x and y.
  const float ex = std::abs(axis.x) * half.x + std::abs(axis.y) * half.y;
  const float ey = std::abs(axis.y) * half.x + std::abs(axis.x) * half.y;
  return {centre - vec2(ex, ey), centre + vec2(ex, ey)};
}

}  // namespace

Shape Shape::circle(vec2 centre, float radius) {
  Shape s;
  s.kind_ = Kind::Circle;
  s.a_ = centre;
  s.r_ = radius;
  s.box_ = {centre - vec2(radius), centre + vec2(radius)};
  return s;
}

Shape Shape::ellipse(vec2 centre, vec2 radii, float degrees) {
  // Equal radii make the angle irrelevant and allow the exact circle distance instead of the
  // approximation.
  if (radii.x == radii.y) return circle(centre, radii.x);
  Shape s;
  s.kind_ = Kind::Ellipse;
  s.a_ = centre;
  s.b_ = glm::max(radii, vec2(1e-4f));
  s.axis_ = axis_of(degrees);
  s.box_ = rotated_box(centre, s.b_, s.axis_);
  return s;
}

Shape Shape::rounded_rect(vec2 centre, vec2 half, float corner, float degrees) {
  Shape s;
  s.kind_ = Kind::RoundedRect;
  s.a_ = centre;
  s.b_ = half;
  // A corner larger than the shorter half side would turn the inner rectangle in `distance`
  // negative. `half` must not be negative, since `clamp` needs ordered limits.
  s.r_ = std::clamp(corner, 0.f, std::min(half.x, half.y));
  s.axis_ = axis_of(degrees);
  s.box_ = rotated_box(centre, half, s.axis_);
  return s;
}

Shape Shape::capsule(vec2 a, vec2 b, float radius) {
  Shape s;
  s.kind_ = Kind::Capsule;
  s.a_ = a;
  s.b_ = b;
  s.r_ = radius;
  s.box_ = Box{glm::min(a, b), glm::max(a, b)}.grown(radius);
  return s;
}

Shape Shape::polyline(std::vector<vec2> points, float radius) {
  Shape s;
  s.kind_ = Kind::Polyline;
  s.r_ = radius;
  // The box has to be taken before the points are moved away.
  s.box_ = points_box(points).grown(radius);
  s.points_ = std::move(points);
  return s;
}

Shape Shape::polygon(std::vector<vec2> points, FillRule rule) {
  Shape s;
  s.kind_ = Kind::Polygon;
  s.rule_ = rule;
  s.box_ = points_box(points);
  s.points_ = std::move(points);
  return s;
}

Shape Shape::unite(Shape a, Shape b) {
  Shape s;
  s.kind_ = Kind::Union;
  s.box_ = {glm::min(a.box_.min, b.box_.min), glm::max(a.box_.max, b.box_.max)};
  s.kids_ = {std::move(a), std::move(b)};
  return s;
}

Shape Shape::intersect(Shape a, Shape b) {
  Shape s;
  s.kind_ = Kind::Intersect;
  // Operands whose boxes lie apart produce a minimum beyond the maximum on some axis.
  s.box_ = {glm::max(a.box_.min, b.box_.min), glm::min(a.box_.max, b.box_.max)};
  s.kids_ = {std::move(a), std::move(b)};
  return s;
}

Shape Shape::subtract(Shape a, Shape b) {
  Shape s;
  s.kind_ = Kind::Subtract;
  // Subtracting can only remove area, so the first operand's box still encloses the result.
  s.box_ = a.box_;
  s.kids_ = {std::move(a), std::move(b)};
  return s;
}

Shape Shape::offset(Shape inner, float by) {
  Shape s;
  s.kind_ = Kind::Offset;
  s.r_ = by;
  // A negative offset shrinks the shape but keeps the inner box, which is then merely larger than
  // needed.
  s.box_ = inner.box_.grown(std::max(by, 0.f));
  s.kids_ = {std::move(inner)};
  return s;
}

Shape Shape::scaled(Shape inner, float factor) {
  Shape s;
  s.kind_ = Kind::Scaled;
  s.r_ = std::max(factor, 1e-6f);
  // Scaling is about the origin, so the position moves along with the size; the positive factor
  // keeps the corners in order.
  s.box_ = {inner.box_.min * s.r_, inner.box_.max * s.r_};
  s.kids_ = {std::move(inner)};
  return s;
}

Box Shape::bounds() const { return box_; }

float Shape::distance(vec2 p) const {
  switch (kind_) {
    case Kind::Circle: return glm::length(p - a_) - r_;
    case Kind::Ellipse: {
      // First-order distance to an ellipse: the implicit function over its gradient's length.
      const vec2 q = to_local(p, a_, axis_);
      const float k0 = glm::length(q / b_);
      const float k1 = glm::length(q / (b_ * b_));
      if (k1 <= 1e-8f) return -std::min(b_.x, b_.y);
      return k0 * (k0 - 1.f) / k1;
    }
    case Kind::RoundedRect: {
      const vec2 q = glm::abs(to_local(p, a_, axis_)) - (b_ - vec2(r_));
      return glm::length(glm::max(q, vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - r_;
    }
    case Kind::Capsule: return std::sqrt(segment_distance2(p, a_, b_)) - r_;
    case Kind::Polyline: {
      float best = std::numeric_limits<float>::max();
      if (points_.size() == 1) best = glm::dot(p - points_[0], p - points_[0]);
      for (std::size_t i = 1; i < points_.size(); ++i)
        best = std::min(best, segment_distance2(p, points_[i - 1], points_[i]));
      return std::sqrt(best) - r_;
    }
    case Kind::Polygon: {
      const std::size_t n = points_.size();
      if (n < 3) return std::numeric_limits<float>::max();
      float best = std::numeric_limits<float>::max();
      int winding = 0;
      int crossings = 0;
      for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const vec2 a = points_[j];
        const vec2 b = points_[i];
        best = std::min(best, segment_distance2(p, a, b));
        // Upward edges count +1, downward −1, for a ray towards +x.
        if ((a.y <= p.y) != (b.y <= p.y)) {
          const float cross = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
          if (b.y > a.y) {
            if (cross > 0.f) ++winding, ++crossings;
          } else if (cross < 0.f) {
            --winding, ++crossings;
          }
        }
      }
      const bool inside = rule_ == FillRule::NonZero ? winding != 0 : (crossings & 1) != 0;
      const float d = std::sqrt(best);
      return inside ? -d : d;
    }
    case Kind::Union: return std::min(kids_[0].distance(p), kids_[1].distance(p));
    case Kind::Intersect: return std::max(kids_[0].distance(p), kids_[1].distance(p));
    case Kind::Subtract: return std::max(kids_[0].distance(p), -kids_[1].distance(p));
    case Kind::Offset: return kids_[0].distance(p) - r_;
    case Kind::Scaled: return kids_[0].distance(p / r_) * r_;
  }
  return std::numeric_limits<float>::max();
}

}  // namespace sd::raster
