// The application's icon: the ship in flight on a rounded square of deep space with a cyan rim,
// in the same palette as the game's pieces.
#include <algorithm>
#include <cmath>

#include "content/art/art.hpp"
#include "content/art/palette.hpp"
#include "content/art/pieces.hpp"

namespace sd::art {
namespace {

using raster::Color;

// Signed distance from (x, y) to a rounded square centred in a `size` square, inset by `inset`.
float rounded_square(float x, float y, float size, float inset, float radius) {
  const float half = size * 0.5f - inset;
  const float qx = std::abs(x - size * 0.5f) - (half - radius);
  const float qy = std::abs(y - size * 0.5f) - (half - radius);
  const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - radius;
}

// `top` over `base`, both straight alpha.
Color over(const Color& top, const Color& base) {
  const float a = top.a + base.a * (1.f - top.a);
  if (a <= 0.f) return {};
  auto mix = [&](float t, float b) { return (t * top.a + b * base.a * (1.f - top.a)) / a; };
  return {mix(top.r, base.r), mix(top.g, base.g), mix(top.b, base.b), a};
}

// Bilinear sample of a straight-alpha image at (u, v) in 0..1, v down; outside is clear.
Color sample(const Image& img, float u, float v) {
  if (!img.has_pixels()) return {};
  const float fx = u * static_cast<float>(img.width) - 0.5f, fy = v * static_cast<float>(img.height) - 0.5f;
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
  Color acc;  // premultiplied
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const int x = x0 + i, y = y0 + j;
      if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
      const float w = (i ? tx : 1.f - tx) * (j ? ty : 1.f - ty);
      const std::uint8_t* p = img.at(x, y);
      const float a = static_cast<float>(p[3]) / 255.f;
      acc.r += static_cast<float>(p[0]) / 255.f * a * w;
      acc.g += static_cast<float>(p[1]) / 255.f * a * w;
      acc.b += static_cast<float>(p[2]) / 255.f * a * w;
      acc.a += a * w;
    }
  if (acc.a <= 0.f) return {};
  return {acc.r / acc.a, acc.g / acc.a, acc.b / acc.a, acc.a};
}

}  // namespace

Image app_icon(int size) {
  Image out;
  if (size <= 0) return out;
  out.width = out.height = size;
  out.rgba.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 0);
  std::vector<ArtPiece> pieces;
  make_ship(pieces, true);
  const ArtPiece* ship = find_piece(pieces, "ship");
  const float s = static_cast<float>(size);
  const float inset = s * 0.03f, radius = s * 0.2f, rim = s * 0.025f;
  // The ship fills most of the height, nose up, a little above the centre.
  float ship_w = 0.f, ship_h = 0.f;
  if (ship && ship->image.width > 0 && ship->image.height > 0) {
    const float aspect = static_cast<float>(ship->image.width) / static_cast<float>(ship->image.height);
    ship_h = s * 0.7f;
    ship_w = ship_h * aspect;
    if (ship_w > s * 0.8f) {
      ship_w = s * 0.8f;
      ship_h = ship_w / aspect;
    }
  }
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      const float d = rounded_square(px, py, s, inset, radius);
      const float inside = raster::clamp01(0.5f - d);
      if (inside <= 0.f) continue;
      // Deep space, lighter at the top, with a violet glow behind the ship.
      Color c = raster::lerp(palette::kSpaceBlue, palette::kSpace, py / s);
      const float gx = (px - s * 0.5f) / s, gy = (py - s * 0.55f) / s;
      const float glow = std::exp(-(gx * gx + gy * gy) / 0.06f);
      c = raster::lerp(c, palette::kViolet, 0.35f * glow);
      c.a = 1.f;
      if (ship_w > 0.f) {
        const float u = (px - (s - ship_w) * 0.5f) / ship_w, v = (py - (s - ship_h) * 0.45f) / ship_h;
        if (u >= 0.f && u <= 1.f && v >= 0.f && v <= 1.f) c = over(sample(ship->image, u, v), c);
      }
      // The cyan rim just inside the edge, glowing inwards.
      const float from_edge = -d;
      const float line = raster::clamp01(1.f - std::abs(from_edge - rim) / (rim * 0.5f));
      const float halo = std::exp(-std::max(0.f, from_edge - rim) / (rim * 1.5f)) * 0.35f;
      c = over(palette::kCyan.with_alpha(std::max(line, halo)), c);
      c.a *= inside;
      std::uint8_t* p = out.at(x, y);
      p[0] = static_cast<std::uint8_t>(std::lround(raster::clamp01(c.r) * 255.f));
      p[1] = static_cast<std::uint8_t>(std::lround(raster::clamp01(c.g) * 255.f));
      p[2] = static_cast<std::uint8_t>(std::lround(raster::clamp01(c.b) * 255.f));
      p[3] = static_cast<std::uint8_t>(std::lround(raster::clamp01(c.a) * 255.f));
    }
  return out;
}

}  // namespace sd::art
