// A floating-point drawing surface (premultiplied RGBA) that shapes are filled, stroked and
// glowed into, and that becomes an `Image` at the end. A canvas made without pixels keeps its
// size and ignores every drawing call, so headless runs share the drawing code but not its cost.
//
// fill, stroke and glow turn distance into coverage with about one pixel of soft edge; whole
// 8 x 8 tiles are skipped or filled when the distance at their centre allows. Paints are solid
// colours, linear and radial gradients with stops, or a function per pixel; blends are
// source-over, additive and erase. blur is three running-sum box passes (about Gaussian);
// set_wrap makes drawing and blurs wrap, for tiles; to_image gives 8-bit straight alpha.
#pragma once

#include <vector>

#include "platform/formats/image.hpp"
#include "platform/raster/color.hpp"
#include "platform/raster/paint.hpp"
#include "platform/raster/shape.hpp"

namespace sd::raster {

enum class Blend {
  Over,   // source over destination
  Add,    // light added to the destination (glows)
  Erase,  // removes destination alpha by the source's coverage and alpha
};

class Canvas {
public:
  Canvas() = default;
  Canvas(int width, int height, bool with_pixels = true);

  int width() const { return width_; }
  int height() const { return height_; }
  bool has_pixels() const { return !px_.empty(); }

  // With wrapping on, drawing that crosses an edge comes back in at the opposite one and blurs
  // wrap around, so the result tiles seamlessly along that axis.
  void set_wrap(bool x, bool y) {
    wrap_x_ = x;
    wrap_y_ = y;
  }

  void clear(Color c = {});
  // Coverage of the shape's inside, anti-aliased over about one pixel.
  void fill(const Shape& s, const Paint& paint, Blend blend = Blend::Over, float opacity = 1.f);
  // A band `width` pixels wide centred on the shape's outline.
  void stroke(const Shape& s, float width, const Paint& paint, Blend blend = Blend::Over, float opacity = 1.f);
  // Light falling off outside the shape with the distance (full inside, about 37 % at `radius`).
  void glow(const Shape& s, float radius, const Paint& paint, float strength = 1.f, Blend blend = Blend::Add);
  // An approximately Gaussian blur of standard deviation `sigma` pixels (three box passes).
  void blur(float sigma);
  // Another canvas of any size drawn with its top-left corner at (x, y).
  void composite(const Canvas& src, Blend blend = Blend::Over, float opacity = 1.f, int x = 0, int y = 0);
  // Another canvas stretched over this whole canvas, sampled bilinearly (a half-size glow
  // layer added back at full size, say). Edges wrap where this canvas wraps.
  void composite_stretched(const Canvas& src, Blend blend = Blend::Over, float opacity = 1.f);
  // An image (straight alpha) drawn with its top-left corner at (x, y), source over.
  void draw_image(const Image& img, int x, int y);
  // Multiplies every pixel's colour and alpha by a paint's straight colour at that pixel.
  void tint(const Paint& paint);

  // Premultiplied colour of one pixel.
  Color pixel(int x, int y) const;
  // 8-bit straight alpha; colour brighter than the alpha allows raises the alpha (added light
  // on a transparent pixel becomes visible light, not an invalid colour).
  Image to_image() const;

private:
  template <class Coverage>
  void cover(const Shape& s, Box box, const Paint& paint, Blend blend, float opacity, Coverage&& rule);
  void blend_pixel(float* dst, const Color& src, float k, Blend blend);

  int width_ = 0;
  int height_ = 0;
  bool wrap_x_ = false;
  bool wrap_y_ = false;
  std::vector<float> px_;
};

}  // namespace sd::raster
