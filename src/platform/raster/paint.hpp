// What fills a shape: one colour, a linear or radial gradient, or a function of the position.
#pragma once

#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/raster/color.hpp"

namespace sd::raster {

struct Stop {
  float at = 0.f;  // 0..1 along the gradient, increasing from stop to stop
  Color color;
};

class Paint {
public:
  Paint() = default;
  Paint(Color c) : kind_(Kind::Solid), solid_(c.premultiplied()) {}  // NOLINT: a colour is a paint

  static Paint solid(Color c) { return Paint(c); }
  // Stop 0 at `from`, stop 1 at `to`; beyond them the end colours continue.
  static Paint linear(glm::vec2 from, glm::vec2 to, std::vector<Stop> stops);
  // Stop 0 at the centre, stop 1 at the radii (an ellipse when they differ).
  static Paint radial(glm::vec2 centre, glm::vec2 radii, std::vector<Stop> stops);
  static Paint radial(glm::vec2 centre, float radius, std::vector<Stop> stops) {
    return radial(centre, glm::vec2(radius), std::move(stops));
  }
  // Any colour (straight alpha) per pixel centre.
  static Paint custom(std::function<Color(glm::vec2)> fn);

  // Premultiplied colour at a pixel centre.
  Color at(glm::vec2 p) const;

private:
  enum class Kind { Solid, Linear, Radial, Custom };
  Color ramp(float t) const;

  Kind kind_ = Kind::Solid;
  Color solid_{};
  glm::vec2 p0_{0.f}, p1_{0.f};
  std::vector<Stop> stops_;  // premultiplied
  std::function<Color(glm::vec2)> fn_;
};

}  // namespace sd::raster
