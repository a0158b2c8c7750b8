// Short-lived effects, each a few frames: explosions, hits, the bullet-cancel burst, the
// pickup flash and the heal effect.
#include <cmath>

#include "content/art/palette.hpp"
#include "content/art/pen.hpp"
#include "content/art/pieces.hpp"
#include "platform/raster/noise.hpp"

namespace sd::art {

namespace {
using namespace palette;
constexpr float kTau = 6.2831853f;

// A hash rather than a random generator, so the same arguments give the same value on every build.
// The third argument keeps the effects' sequences apart.
float rnd(int a, int b, int c) {
  return raster::hash01(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(c));
}

// A fireball at time k (0..1): a flash, a turbulent ball of flame that swells, cools through
// yellow, orange and red to smoke, a faint shock ring running ahead, and streaking sparks.
void explosion(Pen& p, float k, float size) {
  const float grow = 1.f - std::pow(1.f - k, 2.4f);
  const float fade = 1.f - k;
  const float r = size * (0.3f + 0.6f * grow);
  if (k > 0.05f) {  // the shock ring, once the flash has passed
    const Shape ring = p.circle({0.f, 0.f}, size * (0.35f + 0.65f * grow));
    p.stroke(ring, p.px(size * 0.025f * fade + 0.004f), whiten(kAmber, 0.6f), Blend::Add, 0.45f * fade);
    p.shine_stroke(ring, p.px(size * 0.05f), kOrange, 0.4f * fade);
  }
  // The ball: noise gives the billows; heat falls with radius and with time.
  const vec2 centre = p.at(0.f, 0.f);
  const float rpx = p.px(r);
  const std::uint32_t seed = 300u;
  p.fill(p.circle({0.f, 0.f}, r * 1.1f), Paint::custom([=](vec2 q) {
           const vec2 d = (q - centre) / rpx;
           const float dist = glm::length(d);
           const float billow = raster::fractal_noise(d * 3.2f + vec2(k * 1.5f, -k * 2.f), {0, 0}, 4, seed);
           const float body = raster::clamp01((1.f - dist) * 2.2f + (billow - 0.5f) * 1.6f);
           const float heat = raster::clamp01(body * (1.25f - 1.1f * k) + (billow - 0.5f) * 0.6f);
           Color c;
           if (heat > 0.75f) {
             c = lerp(hex(0xffd060), hex(0xfffbe8), (heat - 0.75f) / 0.25f);
           } else if (heat > 0.45f) {
             c = lerp(kOrange, hex(0xffd060), (heat - 0.45f) / 0.3f);
           } else if (heat > 0.2f) {
             c = lerp(hex(0xb0182e), kOrange, (heat - 0.2f) / 0.25f);
           } else {
             c = lerp(hex(0x2a1830), hex(0xb0182e), heat / 0.2f);  // smoke
           }
           c.a = raster::clamp01(body * 1.6f) * (k < 0.7f ? 1.f : (1.f - k) / 0.3f);
           return c;
         }));
  // The flash, strongest at first.
  const float flash = r * (0.9f - 0.6f * k);
  p.fill(p.circle({0.f, 0.f}, flash),
         p.radial({0.f, 0.f}, flash, {{0.f, kWhite}, {0.4f, hex(0xfff0a0, 0.8f)}, {1.f, kAmber.with_alpha(0.f)}}),
         Blend::Add, fade * fade * fade);
  p.shine(p.circle({0.f, 0.f}, r * 0.9f), kOrange, 0.7f * fade);
  // Sparks streaking outward, bright heads and fading tails.
  for (int s = 0; s < 9; ++s) {
    const float a = kTau * (static_cast<float>(s) + rnd(s, 7, 1) * 0.7f) / 9.f;
    const vec2 d(std::cos(a), std::sin(a));
    const float head = size * (0.3f + (0.55f + 0.4f * rnd(s, 8, 1)) * grow);
    const float tail = head - size * (0.25f * fade + 0.05f);
    const Shape streak = p.capsule(d * tail, d * head, size * 0.014f * fade + 0.004f);
    p.fill(streak, p.linear(d * tail, d * head, {{0.f, kAmber.with_alpha(0.f)}, {1.f, whiten(kAmber, 0.7f)}}),
           Blend::Add, fade);
    p.shine(streak, kOrange, 0.5f * fade);
  }
}
}  // namespace

void make_effects(std::vector<ArtPiece>& out, bool pixels) {
  for (int f = 0; f < kExplosionFrames; ++f) {
    Pen p = Pen::sized({1.3f, 1.3f}, kWorldPixelsPerUnit, 10.f, pixels);
    explosion(p, static_cast<float>(f) / static_cast<float>(kExplosionFrames - 1) * 0.92f, 0.62f);
    out.push_back(world_piece(frame_name("explosion", f), p, 6.f));
  }
  for (int f = 0; f < kHitFrames; ++f) {  // a small bright spark splash
    Pen p = Pen::sized({0.4f, 0.4f}, kWorldPixelsPerUnit, 8.f, pixels);
    const float k = static_cast<float>(f) / static_cast<float>(kHitFrames - 1);
    const float fade = 1.f - k * 0.85f;
    const float r = 0.05f + 0.1f * k;
    p.fill(p.circle({0.f, 0.f}, r),
           p.radial({0.f, 0.f}, r, {{0.f, kWhite}, {0.5f, whiten(kCyan, 0.5f)}, {1.f, kCyan.with_alpha(0.f)}}),
           Blend::Add, fade);
    for (int s = 0; s < 6; ++s) {
      const float a = kTau * (static_cast<float>(s) + rnd(s, f, 2) * 0.5f) / 6.f;
      const vec2 d(std::cos(a), std::sin(a));
      const Shape spark = p.capsule(d * (0.03f + 0.12f * k), d * (0.09f + 0.1f * k), 0.01f * fade + 0.003f);
      p.fill(spark, whiten(kCyan, 0.7f), Blend::Add, fade);
      p.shine(spark, kCyan, 0.6f * fade);
    }
    out.push_back(world_piece(frame_name("hit", f), p, 3.f));
  }
  for (int f = 0; f < kCancelFrames; ++f) {  // an enemy bullet wiped out: a ring of shards
    Pen p = Pen::sized({0.5f, 0.5f}, kWorldPixelsPerUnit, 8.f, pixels);
    const float k = static_cast<float>(f) / static_cast<float>(kCancelFrames - 1);
    const float fade = 1.f - k * 0.8f;
    const Shape ring = p.circle({0.f, 0.f}, 0.06f + 0.15f * k);
    p.stroke(ring, p.px(0.025f * (1.f - k) + 0.006f), whiten(kLime, 0.5f), Blend::Add, fade);
    p.shine_stroke(ring, 4.f, kLime, fade);
    for (int s = 0; s < 8; ++s) {
      const float a = kTau * static_cast<float>(s) / 8.f + 0.2f;
      const vec2 d(std::cos(a), std::sin(a));
      p.fill(p.star(d * (0.04f + 0.18f * k), 4, 0.02f * fade + 0.006f, 0.007f, 45.f * k), kWhite, Blend::Add, fade);
    }
    out.push_back(world_piece(frame_name("cancel", f), p, 3.f));
  }
  for (int f = 0; f < kPickupFlashFrames; ++f) {  // the ship picks up a weapon: a rising halo
    Pen p = Pen::sized({1.2f, 1.2f}, kWorldPixelsPerUnit, 8.f, pixels);
    const float k = static_cast<float>(f) / static_cast<float>(kPickupFlashFrames - 1);
    const float fade = 1.f - k * 0.8f;
    const Shape ring = p.circle({0.f, 0.f}, 0.2f + 0.34f * k);
    p.stroke(ring, p.px(0.03f * (1.f - k) + 0.008f), whiten(kCyan, 0.6f), Blend::Add, fade);
    p.shine_stroke(ring, 6.f, kCyan, fade);
    for (int s = 0; s < 12; ++s) {
      const float a = kTau * static_cast<float>(s) / 12.f;
      const vec2 d(std::cos(a), std::sin(a));
      p.fill(p.capsule(d * (0.18f + 0.3f * k), d * (0.26f + 0.32f * k), 0.008f), whiten(kCyan, 0.4f), Blend::Add,
             fade * 0.8f);
    }
    p.fill(p.circle({0.f, 0.f}, 0.3f),
           p.radial({0.f, 0.f}, 0.3f, {{0.f, kCyan.with_alpha(0.4f)}, {1.f, kCyan.with_alpha(0.f)}}), Blend::Add,
           fade * (1.f - k));
    out.push_back(world_piece(frame_name("pickup_flash", f), p, 4.f));
  }
  for (int f = 0; f < kHealFrames; ++f) {  // health restored: green crosses rising in a ring
    Pen p = Pen::sized({1.f, 1.2f}, kWorldPixelsPerUnit, 8.f, pixels);
    const float k = static_cast<float>(f) / static_cast<float>(kHealFrames - 1);
    const float fade = 1.f - k * 0.75f;
    const Shape ring = p.ellipse({0.f, -0.2f + 0.1f * k}, {0.3f + 0.12f * k, 0.1f + 0.04f * k});
    p.stroke(ring, 3.f, whiten(kGreen, 0.4f), Blend::Add, fade);
    p.shine_stroke(ring, 5.f, kGreen, fade);
    for (int s = 0; s < 5; ++s) {
      const float x = -0.3f + 0.15f * static_cast<float>(s);
      const float y = -0.15f + (0.2f + 0.3f * rnd(s, 4, 4)) * k + 0.1f * rnd(s, 5, 4);
      const float a = 0.045f * (1.f - 0.4f * k);
      const Shape cross =
          Shape::unite(p.rect({x, y}, {a, a * 0.34f}, a * 0.15f), p.rect({x, y}, {a * 0.34f, a}, a * 0.15f));
      p.fill(cross, whiten(kGreen, 0.5f), Blend::Over, fade);
      p.shine(cross, kGreen, fade);
    }
    out.push_back(world_piece(frame_name("heal_effect", f), p, 4.f));
  }
}

}  // namespace sd::art
