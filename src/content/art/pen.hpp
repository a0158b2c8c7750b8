// Drawing in a sprite's own units (x right, y up, origin at the sprite's centre) on a canvas,
// with a second "bloom" canvas that is blurred and added on top at the end: what makes the
// neon look. Internal to the art catalogue.
#pragma once

#include <initializer_list>
#include <vector>

#include "content/art/art.hpp"
#include "platform/raster/canvas.hpp"

namespace sd::art {

using glm::vec2;
using raster::Blend;
using raster::Canvas;
using raster::Color;
using raster::Paint;
using raster::Shape;
using raster::Stop;

class Pen {
public:
  // A canvas `w_px` × `h_px`; `scale` pixels per sprite unit; origin at the canvas centre.
  Pen(int w_px, int h_px, float scale, bool pixels);
  // A canvas sized for `size` sprite units plus `margin_px` of room for glow on each side.
  static Pen sized(vec2 size, float scale, float margin_px, bool pixels);

  bool live() const { return canvas.has_pixels(); }
  vec2 at(vec2 p) const { return origin_ + vec2(p.x, -p.y) * scale_; }
  vec2 at(float x, float y) const { return at(vec2(x, y)); }
  float px(float units) const { return units * scale_; }
  float scale() const { return scale_; }
  vec2 half_extent() const;  // of the canvas, in sprite units

  // Shapes in sprite units.
  Shape circle(vec2 c, float r) const { return Shape::circle(at(c), px(r)); }
  Shape ellipse(vec2 c, vec2 r, float degrees = 0.f) const { return Shape::ellipse(at(c), r * scale_, -degrees); }
  Shape rect(vec2 c, vec2 half, float corner = 0.f, float degrees = 0.f) const {
    return Shape::rounded_rect(at(c), half * scale_, px(corner), -degrees);
  }
  Shape capsule(vec2 a, vec2 b, float r) const { return Shape::capsule(at(a), at(b), px(r)); }
  Shape line(std::vector<vec2> pts, float r) const;
  Shape poly(std::vector<vec2> pts) const;
  // A polygon symmetric about x = 0 from its right half (listed top to bottom, x ≥ 0).
  Shape mirror(std::vector<vec2> right) const;
  // A regular or star polygon: `points` tips at radius `outer`, valleys at `inner` (0: none).
  Shape star(vec2 c, int points, float outer, float inner, float degrees = 0.f) const;

  // Paints in sprite units.
  Paint vertical(float top, float bottom, std::vector<Stop> stops) const {
    return Paint::linear(at(0.f, top), at(0.f, bottom), std::move(stops));
  }
  Paint linear(vec2 from, vec2 to, std::vector<Stop> stops) const {
    return Paint::linear(at(from), at(to), std::move(stops));
  }
  Paint radial(vec2 c, float r, std::vector<Stop> stops) const { return Paint::radial(at(c), px(r), std::move(stops)); }
  Paint radial(vec2 c, vec2 r, std::vector<Stop> stops) const {
    return Paint::radial(at(c), r * scale_, std::move(stops));
  }

  void fill(const Shape& s, const Paint& p, Blend b = Blend::Over, float opacity = 1.f) {
    canvas.fill(s, p, b, opacity);
  }
  void stroke(const Shape& s, float width_px, const Paint& p, Blend b = Blend::Over, float opacity = 1.f) {
    canvas.stroke(s, width_px, p, b, opacity);
  }
  void glow(const Shape& s, float radius_px, const Paint& p, float strength = 1.f) {
    canvas.glow(s, radius_px, p, strength);
  }

  // A neon-lit part: a dark metallic body shaded from `light` (top) to `dark` (bottom), a thin
  // bright rim in `neon`, and the rim again on the bloom canvas.
  void part(const Shape& s, Color light, Color dark, Color neon, float rim_px = 2.f, float bloom = 1.f);
  // Something that shines by itself: filled in `core`, with a rim and a bloom in `neon`.
  void lamp(const Shape& s, Color core, Color neon, float bloom = 1.f);
  // Bloom only: light that is blurred and added at the end.
  // The bloom is drawn at half size: it is blurred anyway, and a quarter of the pixels is
  // a quarter of the cost.
  void shine(const Shape& s, Color c, float strength = 1.f) {
    bloom_.fill(Shape::scaled(s, 0.5f), c, Blend::Add, strength);
  }
  void shine_stroke(const Shape& s, float width_px, Color c, float strength = 1.f) {
    bloom_.stroke(Shape::scaled(s, 0.5f), width_px * 0.5f, c, Blend::Add, strength);
  }

  // Blurs the bloom by `sigma_px`, adds it `strength` times, and returns the image.
  Image finish(float sigma_px = 5.f, float strength = 1.f);

  Canvas canvas;

private:
  Canvas bloom_;
  vec2 origin_{0.f};
  float scale_ = 1.f;
};

}  // namespace sd::art
