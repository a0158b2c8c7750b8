// The authored boss, facing down the screen: a broad warship with swept wings, a cannon pod on
// each wing, three engines burning at its back and a reactor eye in its armoured spine.
#include <cmath>

#include "content/art/palette.hpp"
#include "content/art/pen.hpp"
#include "content/art/pieces.hpp"

namespace sd::art {

namespace {
using namespace palette;

constexpr Color kNeon = kMagenta;  // rim light
constexpr Color kCore = kGold;     // the reactor and the gun lights
constexpr Color kWarn = kRed;      // running lights

// Works on its own copy, so the caller's right-hand outline stays as it was.
std::vector<vec2> flip(std::vector<vec2> pts) {
  for (vec2& v : pts) v.x = -v.x;
  return pts;
}

void hull(Pen& p, const Shape& s, float rim = 2.6f) {
  p.part(s, lerp(kHullLight, kViolet, 0.2f), kHullDark, kNeon, rim, 0.8f);
}
// A whiter body and a thinner, paler rim than the hull's set the armour apart from what it lies
// on.
void plate(Pen& p, const Shape& s, float rim = 1.8f) {
  p.part(s, lerp(lerp(kHullLight, kWhite, 0.12f), kViolet, 0.12f), kHullDark, lerp(kNeon, kWhite, 0.3f), rim, 0.6f);
}
void light(Pen& p, vec2 c, float r, Color col) { p.lamp(p.circle(c, r), whiten(col, 0.6f), col, 0.9f); }
void seam(Pen& p, std::vector<vec2> pts, float opacity = 0.6f) {
  p.stroke(p.line(std::move(pts), 0.f), 1.3f, kNeon, Blend::Over, opacity);
}

void engine(Pen& p, vec2 nozzle, float width, float length) {
  const Shape plume = p.capsule(nozzle, nozzle + vec2(0.f, length), width);
  p.fill(plume, p.vertical(nozzle.y, nozzle.y + length + width,
                           {{0.f, kWhite},
                            {0.2f, whiten(kNeon, 0.4f)},
                            {0.6f, kNeon.with_alpha(0.55f)},
                            {1.f, kViolet.with_alpha(0.f)}}));
  p.shine(plume, kNeon, 0.9f);
  p.part(p.rect(nozzle + vec2(0.f, 0.02f), {width * 1.25f, 0.06f}, 0.03f), hex(0x4a4670), hex(0x0c0a1c), kNeon, 1.6f,
         0.5f);
}

// A gun pointing down from `at`.
void cannon(Pen& p, vec2 at, float length, float r) {
  // Centred half a length below `at`, so the barrel hangs from that point and the lamp sits at its
  // muzzle: the main gun, at y -0.7 with length 0.2, has its centre at -0.8 and its lamp at -0.9.
  plate(p, p.rect(at + vec2(0.f, -length * 0.5f), {r, length * 0.5f}, r * 0.45f), 1.4f);
  p.fill(p.rect(at + vec2(0.f, -length * 0.55f), {r * 0.35f, length * 0.38f}, r * 0.2f), hex(0x08040e));
  light(p, at + vec2(0.f, -length), r * 0.75f, kCore);
}

void draw_boss(Pen& p) {
  // Engines behind the hull.
  engine(p, {0.f, 0.6f}, 0.085f, 0.3f);
  for (float s : {-1.f, 1.f}) engine(p, {0.5f * s, 0.5f}, 0.065f, 0.22f);

  // Swept wings with a cut trailing edge, and their armour.
  // clang-format off
  hull(p, p.mirror({{0.f, 0.58f}, {0.5f, 0.62f}, {1.0f, 0.42f}, {1.4f, 0.12f}, {1.42f, -0.08f}, {1.18f, -0.14f},
                    {0.98f, -0.02f}, {0.78f, -0.3f}, {0.52f, -0.26f}, {0.36f, -0.56f}, {0.f, -0.6f}}));
  // clang-format on
  for (float s : {-1.f, 1.f}) {
    const std::vector<vec2> armour{{0.46f, 0.5f}, {0.98f, 0.34f}, {1.28f, 0.1f}, {0.96f, 0.1f}, {0.6f, 0.16f}};
    plate(p, p.poly(s > 0 ? armour : flip(armour)));
    seam(p, {{0.42f * s, 0.06f}, {0.74f * s, -0.2f}});
    seam(p, {{0.48f * s, 0.36f}, {1.1f * s, 0.16f}}, 0.45f);
    // Blade tips with a running light.
    const std::vector<vec2> blade{{1.3f, 0.1f}, {1.45f, 0.32f}, {1.42f, -0.08f}};
    plate(p, p.poly(s > 0 ? blade : flip(blade)), 1.4f);
    light(p, {1.38f * s, -0.04f}, 0.03f, kWarn);
    for (int k = 0; k < 3; ++k)
      light(p, {(0.62f + 0.2f * static_cast<float>(k)) * s, 0.44f - 0.085f * static_cast<float>(k)}, 0.022f,
            k == 1 ? kWhite : kNeon);
  }

  // Cannon pods on the wings.
  for (float s : {-1.f, 1.f}) {
    const vec2 pod{0.98f * s, 0.02f};
    cannon(p, pod + vec2(-0.07f, -0.06f), 0.3f, 0.045f);
    cannon(p, pod + vec2(0.07f, -0.06f), 0.3f, 0.045f);
    hull(p, p.ellipse(pod, {0.17f, 0.13f}), 2.2f);
    plate(p, p.ellipse(pod + vec2(0.f, 0.03f), {0.1f, 0.06f}), 1.4f);
    light(p, pod + vec2(0.f, 0.03f), 0.03f, kCore);
  }

  // The spine: a long armoured body ending in the main gun.
  cannon(p, {0.f, -0.7f}, 0.2f, 0.07f);
  hull(p,
       p.mirror({{0.f, 0.78f},
                 {0.2f, 0.74f},
                 {0.38f, 0.5f},
                 {0.44f, 0.1f},
                 {0.38f, -0.3f},
                 {0.22f, -0.62f},
                 {0.1f, -0.74f},
                 {0.f, -0.76f}}),
       2.8f);
  plate(p, p.mirror({{0.f, 0.7f}, {0.16f, 0.66f}, {0.28f, 0.46f}, {0.18f, 0.34f}, {0.f, 0.38f}}));
  plate(p, p.mirror({{0.f, -0.26f}, {0.26f, -0.24f}, {0.2f, -0.5f}, {0.08f, -0.64f}, {0.f, -0.66f}}));
  for (int k = 0; k < 3; ++k) {
    const float y = -0.34f - 0.1f * static_cast<float>(k);
    seam(p, {{-0.2f + 0.04f * static_cast<float>(k), y}, {0.f, y - 0.04f}, {0.2f - 0.04f * static_cast<float>(k), y}},
         0.7f);
  }
  for (float s : {-1.f, 1.f}) {
    // Brow plates over the reactor, and side vents.
    const std::vector<vec2> brow{{0.05f, 0.3f}, {0.36f, 0.22f}, {0.4f, 0.08f}, {0.24f, 0.16f}, {0.06f, 0.2f}};
    plate(p, p.poly(s > 0 ? brow : flip(brow)), 1.5f);
    for (int k = 0; k < 3; ++k)
      p.fill(p.rect({0.33f * s, -0.02f - 0.07f * static_cast<float>(k)}, {0.05f, 0.012f}, 0.01f), whiten(kNeon, 0.2f));
  }

  // The reactor eye.
  const vec2 eye{0.f, 0.02f};
  const Shape socket = p.circle(eye, 0.2f);
  p.fill(socket, hex(0x06020c));
  p.stroke(socket, 2.2f, kNeon);
  p.shine_stroke(socket, 4.f, kNeon, 0.9f);
  const Shape ring = Shape::subtract(p.circle(eye, 0.165f), p.circle(eye, 0.135f));
  p.fill(ring, p.radial(eye, 0.165f, {{0.8f, kCore.scaled(0.6f)}, {0.9f, kCore}, {1.f, kOrange}}));
  p.shine(ring, kCore, 0.8f);
  const Shape iris = p.circle(eye, 0.11f);
  p.fill(iris, p.radial(eye + vec2(0.f, 0.02f), 0.11f,
                        {{0.f, kWhite}, {0.35f, whiten(kCore, 0.5f)}, {0.8f, kOrange}, {1.f, kWarn}}));
  p.shine(iris, kCore, 1.4f);
  p.fill(p.ellipse(eye, {0.025f, 0.085f}), hex(0x1a0504));
  p.fill(p.circle(eye + vec2(-0.04f, 0.045f), 0.02f), kWhite.with_alpha(0.85f));
  light(p, {0.f, 0.62f}, 0.03f, kWhite);
}
}  // namespace

void make_boss(std::vector<ArtPiece>& out, bool pixels) {
  // The size must hold the whole drawing: the blade tips reach x 1.45 either way, just inside half
  // of 2.94, so wider wings need a larger size here.
  Pen p = Pen::sized({2.94f, 1.96f}, kWorldPixelsPerUnit, 24.f, pixels);
  draw_boss(p);
  // The piece is added whether or not pixels are drawn, so the list keeps the same entries in both
  // cases.
  out.push_back(world_piece("boss", p, 8.f, 0.85f));
}

}  // namespace sd::art
