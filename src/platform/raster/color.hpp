// Colours for the vector rasteriser: floats 0..1, straight alpha unless a name says otherwise.
#pragma once

#include <algorithm>
#include <cstdint>

namespace sd::raster {

struct Color {
  float r = 0.f, g = 0.f, b = 0.f, a = 0.f;

  Color premultiplied() const { return {r * a, g * a, b * a, a}; }
  Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
  // Brighter (k > 1) or darker (k < 1), alpha unchanged.
  Color scaled(float k) const { return {r * k, g * k, b * k, a}; }
};

// 0xRRGGBB with a separate alpha.
constexpr Color hex(std::uint32_t rgb, float alpha = 1.f) {
  return {static_cast<float>((rgb >> 16) & 0xff) / 255.f, static_cast<float>((rgb >> 8) & 0xff) / 255.f,
          static_cast<float>(rgb & 0xff) / 255.f, alpha};
}

inline Color lerp(const Color& x, const Color& y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// Towards white by t (0 keeps the colour), for hot cores.
inline Color whiten(const Color& c, float t) { return lerp(c, Color{1.f, 1.f, 1.f, c.a}, t); }

inline float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

}  // namespace sd::raster
