#include "content/art/pen.hpp"

#include <cmath>

namespace sd::art {

Pen::Pen(int w_px, int h_px, float scale, bool pixels)
    : canvas(w_px, h_px, pixels),
      bloom_((w_px + 1) / 2, (h_px + 1) / 2, pixels),
      origin_(static_cast<float>(w_px) * 0.5f, static_cast<float>(h_px) * 0.5f),
      scale_(scale) {}

Pen Pen::sized(vec2 size, float scale, float margin_px, bool pixels) {
  const int w = static_cast<int>(std::ceil(size.x * scale + 2.f * margin_px));
  const int h = static_cast<int>(std::ceil(size.y * scale + 2.f * margin_px));
  return Pen(w, h, scale, pixels);
}

vec2 Pen::half_extent() const {
  return vec2(static_cast<float>(canvas.width()), static_cast<float>(canvas.height())) * 0.5f / scale_;
}

Shape Pen::line(std::vector<vec2> pts, float r) const {
  for (vec2& p : pts) p = at(p);
  return Shape::polyline(std::move(pts), px(r));
}

Shape Pen::poly(std::vector<vec2> pts) const {
  for (vec2& p : pts) p = at(p);
  return Shape::polygon(std::move(pts));
}

Shape Pen::mirror(std::vector<vec2> right) const {
  std::vector<vec2> all = right;
  // Points on the axis are not repeated: seven points with two at x = 0 give a 12-point outline.
  for (auto it = right.rbegin(); it != right.rend(); ++it)
    if (it->x != 0.f) all.push_back({-it->x, it->y});
  return poly(std::move(all));
}

Shape Pen::star(vec2 c, int points, float outer, float inner, float degrees) const {
  std::vector<vec2> pts;
  const float base = (90.f + degrees) * 3.14159265f / 180.f;
  // Four points with an inner radius make 8 steps of 45°, tips on the even ones; at 0 degrees the
  // first tip points straight up.
  const int steps = inner > 0.f ? points * 2 : points;
  for (int i = 0; i < steps; ++i) {
    const float a = base + static_cast<float>(i) * 6.2831853f / static_cast<float>(steps);
    const float r = (inner > 0.f && (i % 2 == 1)) ? inner : outer;
    pts.push_back(c + vec2(std::cos(a), std::sin(a)) * r);
  }
  return poly(std::move(pts));
}

void Pen::part(const Shape& s, Color light, Color dark, Color neon, float rim_px, float bloom) {
  if (!live()) return;
  const raster::Box b = s.bounds();
  // Canvas y runs down, so min.y is the top, and each part gets the whole gradient over its own
  // height.
  canvas.fill(s, Paint::linear({0.f, b.min.y}, {0.f, b.max.y}, {{0.f, light}, {1.f, dark}}));
  canvas.stroke(s, rim_px, neon);
  if (bloom > 0.f) shine_stroke(s, rim_px * 2.f, neon, bloom);
}

void Pen::lamp(const Shape& s, Color core, Color neon, float bloom) {
  if (!live()) return;
  canvas.fill(s, core);
  canvas.stroke(s, 1.5f, neon, Blend::Over, 0.8f);
  if (bloom > 0.f) shine(s, neon, bloom);
}

Image Pen::finish(float sigma_px, float strength) {
  if (live()) {
    if (strength > 0.f) {
      // Sigma is halved to suit the half-size bloom: 5 becomes 2.5.
      bloom_.blur(sigma_px * 0.5f);
      canvas.composite_stretched(bloom_, Blend::Add, strength);
    }
  }
  return canvas.to_image();
}

}  // namespace sd::art
