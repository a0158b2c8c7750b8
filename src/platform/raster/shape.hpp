// Shapes as signed distance fields, in pixel coordinates (x right, y down, pixel centres at
// +0.5). A shape's distance is negative inside and positive outside, in pixels; the canvas turns
// it into anti-aliased coverage. Boolean combinations and offsets are built from the same fields.
#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace sd::raster {

using glm::vec2;

enum class FillRule { NonZero, EvenOdd };

struct Box {
  vec2 min{0.f};
  vec2 max{0.f};
  bool empty() const { return !(min.x < max.x && min.y < max.y); }
  Box grown(float by) const { return {min - vec2(by), max + vec2(by)}; }
};

class Shape {
public:
  static Shape circle(vec2 centre, float radius);
  // Radii along the shape's own axes, turned by `degrees` (clockwise on screen).
  static Shape ellipse(vec2 centre, vec2 radii, float degrees = 0.f);
  // A rectangle of half extents `half`, corners rounded by `corner`, turned by `degrees`.
  static Shape rounded_rect(vec2 centre, vec2 half, float corner, float degrees = 0.f);
  static Shape capsule(vec2 a, vec2 b, float radius);
  // An open chain of segments, `radius` thick on each side, with round ends and joins.
  static Shape polyline(std::vector<vec2> points, float radius);
  // A closed polygon, convex or not, self-intersecting allowed; the rule decides inside.
  static Shape polygon(std::vector<vec2> points, FillRule rule = FillRule::NonZero);

  static Shape unite(Shape a, Shape b);
  static Shape intersect(Shape a, Shape b);
  static Shape subtract(Shape a, Shape b);  // a without b
  // Grows (positive) or shrinks (negative) the shape by `by` pixels; grown corners come out round.
  static Shape offset(Shape s, float by);
  // The shape enlarged `factor` times about the origin (0, 0).
  static Shape scaled(Shape s, float factor);

  float distance(vec2 p) const;
  Box bounds() const;

private:
  // clang-format off
  enum class Kind { Circle, Ellipse, RoundedRect, Capsule, Polyline, Polygon, Union, Intersect, Subtract, Offset, Scaled };
  // clang-format on
  Kind kind_ = Kind::Circle;
  vec2 a_{0.f}, b_{0.f};  // centre / first point, radii / half extents / second point
  float r_ = 0.f;
  vec2 axis_{1.f, 0.f};  // cos, sin of the turn
  FillRule rule_ = FillRule::NonZero;
  std::vector<vec2> points_;
  std::vector<Shape> kids_;
  Box box_;
};

}  // namespace sd::raster
