#include "platform/raster/paint.hpp"

#include <algorithm>

namespace sd::raster {

namespace {
std::vector<Stop> premultiply(std::vector<Stop> stops) {
  for (Stop& s : stops) s.color = s.color.premultiplied();
  // `ramp` reads the first and last stop unchecked, so the list must never be empty.
  if (stops.empty()) stops.push_back({0.f, Color{}});
  return stops;
}
}  // namespace

Paint Paint::linear(glm::vec2 from, glm::vec2 to, std::vector<Stop> stops) {
  Paint p;
  p.kind_ = Kind::Linear;
  p.p0_ = from;
  p.p1_ = to - from;
  const float len2 = glm::dot(p.p1_, p.p1_);
  // Dividing by the squared length lets `at` get the fraction from one dot product: from x = 0 to
  // 10 this stores 0.1, and x = 5 yields 0.5. Coinciding ends always yield 0, the start of the
  // ramp.
  p.p1_ = len2 > 0.f ? p.p1_ / len2 : glm::vec2(0.f);
  p.stops_ = premultiply(std::move(stops));
  return p;
}

Paint Paint::radial(glm::vec2 centre, glm::vec2 radii, std::vector<Stop> stops) {
  Paint p;
  p.kind_ = Kind::Radial;
  p.p0_ = centre;
  p.p1_ = 1.f / glm::max(radii, glm::vec2(1e-6f));
  p.stops_ = premultiply(std::move(stops));
  return p;
}

Paint Paint::custom(std::function<Color(glm::vec2)> fn) {
  Paint p;
  p.kind_ = Kind::Custom;
  p.fn_ = std::move(fn);
  return p;
}

Color Paint::ramp(float t) const {
  if (t <= stops_.front().at) return stops_.front().color;
  for (std::size_t i = 1; i < stops_.size(); ++i) {
    const Stop& hi = stops_[i];
    if (t <= hi.at) {
      const Stop& lo = stops_[i - 1];
      const float span = hi.at - lo.at;
      return lerp(lo.color, hi.color, span > 0.f ? (t - lo.at) / span : 1.f);
    }
  }
  return stops_.back().color;
}

Color Paint::at(glm::vec2 p) const {
  switch (kind_) {
    case Kind::Solid: return solid_;
    case Kind::Linear: return ramp(glm::dot(p - p0_, p1_));
    case Kind::Radial: return ramp(glm::length((p - p0_) * p1_));
    case Kind::Custom: {
      Color c = fn_(p);
      c.a = clamp01(c.a);
      return c.premultiplied();
    }
  }
  return {};
}

}  // namespace sd::raster
