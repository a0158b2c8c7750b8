/*
 * Noise is made by hashing the corners of a unit lattice cell and blending them with an eased
 * weight; the fractal form sums such layers. Nothing is stored, so equal arguments give equal
 * results.
 */
#include "platform/raster/noise.hpp"

#include <cmath>

namespace sd::raster {

namespace {
std::uint32_t mix(std::uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

int wrap(int v, int period) {
  if (period <= 0) return v;
  // The remainder takes the sign of `v`, so −1 with period 4 gives −1 and is lifted to 3.
  const int m = v % period;
  return m < 0 ? m + period : m;
}

float smooth(float t) { return t * t * (3.f - 2.f * t); }
}  // namespace

float hash01(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  const std::uint32_t h = mix(a * 0x9e3779b1u ^ mix(b * 0x85ebca77u ^ (c * 0xc2b2ae3du + 0x27d4eb2fu)));
  // A float holds 24 bits exactly, so the largest result is 16777215 / 16777216, still below 1.
  return static_cast<float>(h >> 8) / 16777216.f;
}

float value_noise(glm::vec2 p, glm::ivec2 period, std::uint32_t seed) {
  const float fx = std::floor(p.x), fy = std::floor(p.y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const float tx = smooth(p.x - fx), ty = smooth(p.y - fy);
  auto corner = [&](int x, int y) {
    return hash01(static_cast<std::uint32_t>(wrap(x, period.x)), static_cast<std::uint32_t>(wrap(y, period.y)), seed);
  };
  const float a = corner(ix, iy), b = corner(ix + 1, iy);
  const float c = corner(ix, iy + 1), d = corner(ix + 1, iy + 1);
  const float top = a + (b - a) * tx;
  const float bottom = c + (d - c) * tx;
  return top + (bottom - top) * ty;
}

float fractal_noise(glm::vec2 p, glm::ivec2 period, int octaves, std::uint32_t seed) {
  float sum = 0.f, weight = 1.f, total = 0.f;
  for (int o = 0; o < octaves; ++o) {
    sum += value_noise(p, period, seed + static_cast<std::uint32_t>(o) * 101u) * weight;
    total += weight;
    weight *= 0.5f;
    p *= 2.f;
    period *= 2;
  }
  // Two octaves weigh 1 + 0.5, so the sum is divided by 1.5; no octaves give 0.
  return total > 0.f ? sum / total : 0.f;
}

}  // namespace sd::raster
