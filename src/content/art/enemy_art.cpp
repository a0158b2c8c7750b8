// The 22 enemy looks by type index, facing down the screen. Indices 13 to 20 are boss-class
// and drawn two to three times larger, with more armour, more lights and a glaring core.
#include <cmath>

#include "content/art/palette.hpp"
#include "content/art/pen.hpp"
#include "content/art/pieces.hpp"

namespace sd::art {

namespace {
using namespace palette;

constexpr float kTau = 6.2831853f;

struct Look {
  Color neon;    // rim light
  Color accent;  // eyes, cores, details
};

// The light tone takes much more of the neon than the dark one, so looks differ in their lit areas
// while the shadows stay close to a common hull colour.
Color hull_light(const Look& l) { return lerp(kHullLight, l.neon, 0.22f); }
Color hull_dark(const Look& l) { return lerp(kHullDark, l.neon, 0.06f); }

void hull(Pen& p, const Shape& s, const Look& l, float rim = 2.f) {
  p.part(s, hull_light(l), hull_dark(l), l.neon, rim);
}
void armour(Pen& p, const Shape& s, const Look& l, float rim = 1.6f) {
  p.part(s, lerp(hull_light(l), kWhite, 0.1f), hull_dark(l), lerp(l.neon, kWhite, 0.25f), rim, 0.6f);
}
void eye(Pen& p, vec2 c, float r, const Look& l) {
  const Shape s = p.circle(c, r);
  p.fill(s, p.radial(c + vec2(0.f, r * 0.3f), r, {{0.f, kWhite}, {0.35f, whiten(l.accent, 0.3f)}, {1.f, l.accent}}));
  p.stroke(s, 1.5f, whiten(l.accent, 0.5f));
  p.shine(s, l.accent, 1.2f);
}
void slit_eye(Pen& p, vec2 c, vec2 r, float degrees, const Look& l) {
  const Shape s = p.ellipse(c, r, degrees);
  p.fill(s, p.radial(c, r, {{0.f, kWhite}, {0.5f, whiten(l.accent, 0.2f)}, {1.f, l.accent}}));
  p.shine(s, l.accent, 1.2f);
}
void light(Pen& p, vec2 c, float r, Color col) { p.lamp(p.circle(c, r), whiten(col, 0.6f), col, 0.9f); }
void seam(Pen& p, std::vector<vec2> pts, Color col, float opacity = 0.55f) {
  p.stroke(p.line(std::move(pts), 0.f), 1.2f, col, Blend::Over, opacity);
}
// A gun barrel pointing down from `at`.
void barrel(Pen& p, vec2 at, float len, float r, const Look& l) {
  armour(p, p.rect(at + vec2(0.f, -len * 0.5f), {r, len * 0.5f}, r * 0.5f), l, 1.2f);
  light(p, at + vec2(0.f, -len), r * 0.7f, l.accent);
}
std::vector<vec2> mirrored_x(std::vector<vec2> pts) {
  for (vec2& v : pts) v.x = -v.x;
  return pts;
}

// ---- ordinary enemies ----

void dart(Pen& p, const Look& l) {
  // p.mirror is given the right half only, from the top of the centre line down to its bottom.
  // Lists for it start and end at x 0 so that the halves meet without a gap.
  hull(p, p.mirror({{0.f, 0.3f}, {0.1f, 0.24f}, {0.36f, 0.32f}, {0.22f, 0.04f}, {0.07f, -0.36f}, {0.f, -0.3f}}), l);
  armour(p, p.mirror({{0.f, 0.22f}, {0.07f, 0.15f}, {0.05f, -0.12f}, {0.f, -0.2f}}), l);
  eye(p, {0.f, 0.02f}, 0.05f, l);
  seam(p, {{0.12f, 0.2f}, {0.28f, 0.27f}}, l.neon);
  seam(p, {{-0.12f, 0.2f}, {-0.28f, 0.27f}}, l.neon);
}

void saucer(Pen& p, const Look& l) {
  hull(p, p.ellipse({0.f, -0.02f}, {0.44f, 0.15f}), l);
  armour(p, p.ellipse({0.f, -0.07f}, {0.3f, 0.07f}), l);
  const Shape dome = p.ellipse({0.f, 0.08f}, {0.19f, 0.15f});
  p.fill(dome, p.radial({-0.06f, 0.15f}, 0.22f,
                        {{0.f, hex(0xf0ffff, 0.95f)}, {0.4f, l.accent.with_alpha(0.8f)}, {1.f, hex(0x101040, 0.9f)}}));
  p.stroke(dome, 1.5f, whiten(l.accent, 0.4f));
  p.shine(dome, l.accent, 0.4f);
  for (int i = -2; i <= 2; ++i) light(p, {static_cast<float>(i) * 0.15f, -0.07f}, 0.025f, i % 2 ? l.neon : kWhite);
}

void crab(Pen& p, const Look& l) {
  // s is the side: multiplying each x by it draws the left half and then the right from the same
  // numbers. Many of the designs below do this too.
  for (float s : {-1.f, 1.f}) {
    // Legs, then the claw: an open pincer made of two arcs.
    for (int k = 0; k < 3; ++k) {
      const float y = 0.12f - static_cast<float>(k) * 0.09f;
      p.fill(p.line({{0.15f * s, y}, {0.33f * s, y + 0.06f}, {0.4f * s, y - 0.04f}}, 0.018f), hull_light(l));
      p.stroke(p.line({{0.15f * s, y}, {0.33f * s, y + 0.06f}, {0.4f * s, y - 0.04f}}, 0.018f), 1.2f, l.neon);
    }
    // The smaller circle is cut out lower and nearer the middle, so the pincer opens downward and
    // inward. Its x must carry s as well, or one claw would open the wrong way.
    const Shape claw = Shape::subtract(p.circle({0.24f * s, -0.28f}, 0.14f), p.circle({0.2f * s, -0.36f}, 0.09f));
    hull(p, claw, l, 1.8f);
  }
  // The body goes on after the legs and hides their inner ends, which start at x 0.15 inside its
  // half width of 0.2.
  hull(p, p.ellipse({0.f, 0.02f}, {0.2f, 0.24f}), l);
  armour(p, p.ellipse({0.f, 0.09f}, {0.13f, 0.12f}), l);
  eye(p, {-0.07f, -0.14f}, 0.04f, l);
  eye(p, {0.07f, -0.14f}, 0.04f, l);
}

void beetle(Pen& p, const Look& l) {
  hull(p, p.circle({0.f, -0.22f}, 0.12f), l);
  for (float s : {-1.f, 1.f}) {
    // The tilt takes the sign of s too; a mirrored ellipse needs the opposite angle.
    hull(p, p.ellipse({0.13f * s, 0.06f}, {0.15f, 0.3f}, 14.f * s), l);
    seam(p, {{0.05f * s, 0.3f}, {0.2f * s, -0.18f}}, l.neon);
    light(p, {0.2f * s, 0.2f}, 0.025f, l.accent);
  }
  for (float s : {-1.f, 1.f}) p.stroke(p.line({{0.05f * s, -0.3f}, {0.12f * s, -0.42f}}, 0.f), 2.f, l.neon);
  eye(p, {0.f, -0.24f}, 0.05f, l);
}

void diamond(Pen& p, const Look& l) {
  hull(p, p.mirror({{0.f, 0.4f}, {0.32f, 0.f}, {0.f, -0.4f}}), l);
  const Shape ring = Shape::subtract(p.circle({0.f, 0.f}, 0.17f), p.circle({0.f, 0.f}, 0.12f));
  armour(p, ring, l);
  for (int i = 0; i < 4; ++i) {
    // The half step puts the lamps on the diagonals, between the corners of the diamond. At
    // distance 0.25 they land almost exactly on its sloping edges.
    const float a = kTau * (static_cast<float>(i) + 0.5f) / 4.f;
    light(p, vec2(std::cos(a), std::sin(a)) * 0.25f, 0.02f, l.neon);
  }
  eye(p, {0.f, 0.f}, 0.09f, l);
}

void bat(Pen& p, const Look& l) {
  hull(p,
       p.mirror({{0.f, 0.14f},
                 {0.14f, 0.2f},
                 {0.46f, 0.3f},
                 {0.38f, 0.02f},
                 {0.3f, -0.1f},
                 {0.22f, -0.04f},
                 {0.14f, -0.18f},
                 {0.06f, -0.1f},
                 {0.f, -0.34f}}),
       l);
  armour(p, p.mirror({{0.f, 0.1f}, {0.07f, 0.06f}, {0.05f, -0.14f}, {0.f, -0.24f}}), l);
  seam(p, {{0.06f, 0.12f}, {0.42f, 0.26f}}, l.neon);
  seam(p, {{-0.06f, 0.12f}, {-0.42f, 0.26f}}, l.neon);
  slit_eye(p, {-0.04f, -0.06f}, {0.035f, 0.014f}, -25.f, l);
  slit_eye(p, {0.04f, -0.06f}, {0.035f, 0.014f}, 25.f, l);
}

void turret(Pen& p, const Look& l) {
  // Drawn before the hull, which then covers the root and leaves only the muzzle end sticking out
  // below.
  barrel(p, {0.f, -0.15f}, 0.22f, 0.05f, l);
  hull(p, p.star({0.f, 0.03f}, 6, 0.33f, 0.f, 30.f), l);
  armour(p, p.star({0.f, 0.03f}, 6, 0.2f, 0.f, 30.f), l);
  for (int i = 0; i < 6; ++i) {
    const float a = kTau * static_cast<float>(i) / 6.f;
    light(p, vec2(0.f, 0.03f) + vec2(std::cos(a), std::sin(a)) * 0.26f, 0.018f, l.neon);
  }
  eye(p, {0.f, 0.03f}, 0.08f, l);
}

void squid(Pen& p, const Look& l) {
  for (int i = 0; i < 4; ++i) {
    const float x = -0.15f + static_cast<float>(i) * 0.1f;
    // The two left tentacles bend outward to the left and the two right ones to the right, so the
    // pairs mirror each other without a separate pass.
    const float bend = (i < 2 ? -1.f : 1.f) * 0.06f;
    const Shape t = p.line({{x, -0.05f}, {x + bend, -0.2f}, {x - bend * 0.3f, -0.3f}, {x + bend, -0.42f}}, 0.025f);
    p.fill(t, p.vertical(-0.05f, -0.42f, {{0.f, hull_light(l)}, {1.f, l.neon.with_alpha(0.6f)}}));
    p.shine(t, l.neon, 0.35f);
  }
  // United into one shape so that the rim light follows the outer outline and does not cut across
  // where the ellipses overlap.
  hull(p, Shape::unite(p.ellipse({0.f, 0.14f}, {0.22f, 0.26f}), p.ellipse({0.f, -0.04f}, {0.25f, 0.09f})), l);
  armour(p, p.ellipse({0.f, 0.22f}, {0.1f, 0.12f}), l);
  eye(p, {-0.09f, -0.01f}, 0.045f, l);
  eye(p, {0.09f, -0.01f}, 0.045f, l);
}

void manta(Pen& p, const Look& l) {
  hull(p,
       p.mirror({{0.f, 0.22f},
                 {0.12f, 0.18f},
                 {0.47f, -0.06f},
                 {0.4f, -0.12f},
                 {0.18f, -0.1f},
                 {0.1f, -0.3f},
                 {0.f, -0.26f}}),
       l);
  armour(p, p.mirror({{0.f, 0.14f}, {0.09f, 0.08f}, {0.07f, -0.16f}, {0.f, -0.2f}}), l);
  for (float s : {-1.f, 1.f}) {
    seam(p, {{0.1f * s, 0.1f}, {0.4f * s, -0.07f}}, l.neon);
    light(p, {0.4f * s, -0.09f}, 0.022f, l.accent);
  }
  eye(p, {0.f, -0.06f}, 0.05f, l);
}

void trident(Pen& p, const Look& l) {
  for (float x : {-0.22f, 0.22f})
    hull(p, p.poly({{x - 0.05f, 0.1f}, {x + 0.05f, 0.1f}, {x + 0.04f, -0.3f}, {x, -0.4f}, {x - 0.04f, -0.3f}}), l,
         1.6f);
  hull(p,
       p.mirror(
           {{0.f, 0.34f}, {0.16f, 0.26f}, {0.3f, 0.1f}, {0.26f, 0.02f}, {0.08f, 0.f}, {0.06f, -0.38f}, {0.f, -0.46f}}),
       l);
  armour(p, p.mirror({{0.f, 0.26f}, {0.1f, 0.2f}, {0.08f, 0.06f}, {0.f, 0.04f}}), l);
  eye(p, {0.f, 0.14f}, 0.05f, l);
  for (float x : {-0.22f, 0.f, 0.22f}) light(p, {x, x == 0.f ? -0.42f : -0.36f}, 0.02f, l.accent);
}

void mine(Pen& p, const Look& l) {
  hull(p, p.star({0.f, 0.f}, 10, 0.4f, 0.24f, 0.f), l, 1.8f);
  // With radius 0.25 the disc just covers the star's inner corners at 0.24, so only the spikes
  // remain visible around it.
  hull(p, p.circle({0.f, 0.f}, 0.25f), l);
  const Shape band = Shape::subtract(p.circle({0.f, 0.f}, 0.19f), p.circle({0.f, 0.f}, 0.155f));
  p.fill(band, l.accent);
  p.shine(band, l.accent, 0.7f);
  eye(p, {0.f, 0.f}, 0.08f, l);
}

void twin_pod(Pen& p, const Look& l) {
  // The crossbar is laid first: the pods cover its ends at 0.24, as they begin at 0.17, and the
  // round body covers its middle.
  armour(p, p.rect({0.f, 0.05f}, {0.24f, 0.045f}, 0.02f), l);
  for (float s : {-1.f, 1.f}) {
    hull(p, p.capsule({0.27f * s, 0.22f}, {0.27f * s, -0.2f}, 0.1f), l);
    armour(p, p.capsule({0.27f * s, 0.16f}, {0.27f * s, -0.02f}, 0.05f), l);
    light(p, {0.27f * s, -0.26f}, 0.03f, l.accent);
  }
  hull(p, p.circle({0.f, 0.05f}, 0.13f), l);
  eye(p, {0.f, 0.05f}, 0.06f, l);
}

void spinner(Pen& p, const Look& l) {
  hull(p, p.star({0.f, 0.f}, 4, 0.42f, 0.12f, 45.f), l);
  // The smaller star is turned 45 degrees from the hull, so its points fall between the long ones.
  armour(p, p.star({0.f, 0.f}, 4, 0.28f, 0.09f, 0.f), l);
  const Shape ring = Shape::subtract(p.circle({0.f, 0.f}, 0.15f), p.circle({0.f, 0.f}, 0.11f));
  p.fill(ring, l.neon);
  p.shine(ring, l.neon, 0.8f);
  eye(p, {0.f, 0.f}, 0.07f, l);
}

void moth(Pen& p, const Look& l) {
  for (float s : {-1.f, 1.f}) {
    const std::vector<vec2> wing{{0.06f, 0.1f}, {0.3f, 0.3f}, {0.44f, 0.18f}, {0.36f, -0.06f}, {0.1f, -0.08f}};
    hull(p, p.poly(s > 0 ? wing : mirrored_x(wing)), l, 1.8f);
    // The lower wing is painted over the upper one, and the body after both, which tidies the
    // places where the wings join.
    const std::vector<vec2> low{{0.08f, -0.06f}, {0.3f, -0.14f}, {0.24f, -0.32f}, {0.06f, -0.2f}};
    hull(p, p.poly(s > 0 ? low : mirrored_x(low)), l, 1.8f);
    light(p, {0.3f * s, 0.14f}, 0.035f, l.accent);
  }
  hull(p, p.capsule({0.f, 0.22f}, {0.f, -0.3f}, 0.07f), l);
  eye(p, {0.f, -0.22f}, 0.045f, l);
  for (float s : {-1.f, 1.f}) p.stroke(p.line({{0.03f * s, 0.28f}, {0.1f * s, 0.4f}}, 0.f), 2.f, l.neon);
}

// ---- boss-class ----

void mothership(Pen& p, const Look& l) {
  hull(p,
       p.mirror({{0.f, 0.7f},
                 {0.5f, 0.62f},
                 {1.25f, 0.2f},
                 {1.2f, -0.08f},
                 {0.86f, -0.2f},
                 {0.6f, -0.5f},
                 {0.3f, -0.58f},
                 {0.f, -0.72f}}),
       l, 2.6f);
  for (float s : {-1.f, 1.f}) {
    armour(p,
           p.poly(s > 0 ? std::vector<vec2>{{0.5f, 0.5f}, {1.1f, 0.16f}, {1.0f, -0.04f}, {0.55f, 0.1f}}
                        : mirrored_x({{0.5f, 0.5f}, {1.1f, 0.16f}, {1.0f, -0.04f}, {0.55f, 0.1f}})),
           l);
    for (float x : {0.75f, 1.0f}) barrel(p, {x * s, -0.06f}, 0.2f, 0.04f, l);
    for (int k = 0; k < 4; ++k)
      light(p, {(0.45f + 0.16f * static_cast<float>(k)) * s, 0.42f - 0.085f * static_cast<float>(k)}, 0.025f, l.neon);
  }
  armour(p, p.mirror({{0.f, 0.56f}, {0.3f, 0.44f}, {0.36f, -0.1f}, {0.2f, -0.4f}, {0.f, -0.5f}}), l, 2.f);
  barrel(p, {0.f, -0.5f}, 0.2f, 0.06f, l);
  const Shape socket = p.circle({0.f, 0.06f}, 0.2f);
  p.fill(socket, hex(0x05030a));
  p.stroke(socket, 2.f, l.neon);
  eye(p, {0.f, 0.06f}, 0.14f, l);
  seam(p, {{-0.3f, 0.44f}, {0.f, 0.3f}, {0.3f, 0.44f}}, l.neon);
}

void skull(Pen& p, const Look& l) {
  hull(p,
       p.mirror({{0.f, 0.8f},
                 {0.45f, 0.74f},
                 {0.8f, 0.45f},
                 {0.9f, 0.05f},
                 {0.7f, -0.3f},
                 {0.5f, -0.4f},
                 {0.45f, -0.7f},
                 {0.2f, -0.8f},
                 {0.f, -0.78f}}),
       l, 2.6f);
  for (float s : {-1.f, 1.f}) {
    // Horns.
    const std::vector<vec2> horn{{0.5f, 0.7f}, {0.95f, 1.05f}, {0.78f, 0.5f}};
    hull(p, p.poly(s > 0 ? horn : mirrored_x(horn)), l, 2.f);
    const Shape socket = p.ellipse({0.33f * s, 0.1f}, {0.24f, 0.17f}, -18.f * s);
    p.fill(socket, hex(0x050208));
    p.stroke(socket, 2.f, l.neon);
    slit_eye(p, {0.33f * s, 0.08f}, {0.15f, 0.06f}, -18.f * s, l);
  }
  p.fill(p.mirror({{0.f, -0.1f}, {0.08f, -0.28f}, {0.f, -0.3f}}), hex(0x050208));
  for (int t = -3; t <= 3; ++t) {
    const float x = static_cast<float>(t) * 0.1f;
    armour(p, p.poly({{x - 0.04f, -0.46f}, {x + 0.04f, -0.46f}, {x, -0.62f}}), l, 1.2f);
  }
  seam(p, {{0.f, 0.75f}, {0.f, 0.32f}}, l.neon, 0.8f);
  for (float s : {-1.f, 1.f}) seam(p, {{0.2f * s, 0.7f}, {0.55f * s, 0.3f}, {0.75f * s, -0.2f}}, l.neon);
}

void crab_king(Pen& p, const Look& l) {
  for (float s : {-1.f, 1.f}) {
    for (int k = 0; k < 3; ++k) {
      const float y = 0.4f - static_cast<float>(k) * 0.22f;
      const Shape leg = p.line({{0.4f * s, y}, {1.0f * s, y + 0.18f}, {1.25f * s, y - 0.12f}}, 0.045f);
      p.fill(leg, hull_light(l));
      p.stroke(leg, 1.8f, l.neon);
    }
    hull(p, p.line({{0.45f * s, -0.2f}, {0.75f * s, -0.5f}}, 0.08f), l);
    const Shape claw =
        Shape::subtract(p.circle({0.78f * s, -0.82f}, 0.34f), p.ellipse({0.7f * s, -1.02f}, {0.2f, 0.26f}, -20.f * s));
    hull(p, claw, l, 2.4f);
    light(p, {0.9f * s, -0.7f}, 0.04f, l.accent);
  }
  hull(p, p.ellipse({0.f, 0.1f}, {0.62f, 0.7f}), l, 2.8f);
  armour(p, p.mirror({{0.f, 0.68f}, {0.36f, 0.52f}, {0.44f, 0.1f}, {0.2f, 0.2f}, {0.f, 0.12f}}), l);
  armour(p, p.ellipse({0.f, -0.26f}, {0.36f, 0.2f}), l);
  for (float s : {-1.f, 1.f}) {
    p.stroke(p.line({{0.12f * s, -0.4f}, {0.16f * s, -0.6f}}, 0.f), 3.f, l.neon);
    eye(p, {0.16f * s, -0.62f}, 0.07f, l);
  }
  eye(p, {0.f, -0.26f}, 0.1f, l);
}

void eye_core(Pen& p, const Look& l) {
  // Armour petals around a great eye.
  for (int i = 0; i < 8; ++i) {
    const float a = kTau * static_cast<float>(i) / 8.f + kTau / 16.f;
    const vec2 d(std::cos(a), std::sin(a)), t(-d.y, d.x);
    hull(p, p.poly({d * 0.62f - t * 0.26f, d * 1.14f - t * 0.14f, d * 1.2f + t * 0.1f, d * 0.62f + t * 0.26f}), l,
         2.2f);
    light(p, d * 1.08f, 0.035f, l.accent);
  }
  hull(p, p.circle({0.f, 0.f}, 0.7f), l, 2.8f);
  const Shape ring = Shape::subtract(p.circle({0.f, 0.f}, 0.6f), p.circle({0.f, 0.f}, 0.5f));
  armour(p, ring, l);
  const Shape white = p.circle({0.f, 0.f}, 0.46f);
  p.fill(white, p.radial({0.f, 0.f}, 0.46f, {{0.f, hex(0x301020)}, {0.8f, hex(0x140818)}, {1.f, l.neon}}));
  const Shape iris = p.circle({0.f, -0.06f}, 0.28f);
  p.fill(iris, p.radial({0.f, -0.06f}, 0.28f,
                        {{0.f, kWhite}, {0.3f, whiten(l.accent, 0.4f)}, {0.75f, l.accent}, {1.f, l.neon}}));
  p.shine(iris, l.accent, 1.3f);
  p.fill(p.ellipse({0.f, -0.06f}, {0.05f, 0.18f}), hex(0x08020a));
  p.fill(p.circle({-0.1f, 0.06f}, 0.05f), kWhite.with_alpha(0.8f));
}

void dreadnought(Pen& p, const Look& l) {
  hull(p,
       p.mirror({{0.f, 1.2f},
                 {0.3f, 1.1f},
                 {0.42f, 0.6f},
                 {1.0f, 0.3f},
                 {1.0f, 0.05f},
                 {0.45f, 0.0f},
                 {0.4f, -0.8f},
                 {0.16f, -1.2f},
                 {0.f, -1.25f}}),
       l, 2.6f);
  for (float s : {-1.f, 1.f}) {
    armour(p, p.rect({0.75f * s, 0.18f}, {0.22f, 0.1f}, 0.04f), l);
    barrel(p, {0.75f * s, 0.08f}, 0.22f, 0.05f, l);
    for (int k = 0; k < 3; ++k) {
      const float y = 0.4f - static_cast<float>(k) * 0.4f;
      armour(p, p.circle({0.22f * s, y}, 0.1f), l);
      barrel(p, {0.22f * s, y - 0.04f}, 0.16f, 0.03f, l);
    }
    seam(p, {{0.36f * s, 0.9f}, {0.36f * s, -0.7f}}, l.neon);
  }
  armour(p, p.mirror({{0.f, 1.0f}, {0.14f, 0.9f}, {0.14f, -0.9f}, {0.f, -1.05f}}), l);
  eye(p, {0.f, 0.7f}, 0.09f, l);
  barrel(p, {0.f, -1.0f}, 0.2f, 0.05f, l);
  for (int k = 0; k < 5; ++k) light(p, {0.f, 0.45f - static_cast<float>(k) * 0.3f}, 0.03f, k % 2 ? l.neon : l.accent);
}

void hive(Pen& p, const Look& l) {
  const vec2 cells[] = {{0.f, 0.f},     {0.f, 0.6f},     {0.f, -0.6f}, {0.52f, 0.3f}, {-0.52f, 0.3f},
                        {0.52f, -0.3f}, {-0.52f, -0.3f}, {1.04f, 0.f}, {-1.04f, 0.f}};
  hull(p, Shape::offset(p.star({0.f, 0.f}, 6, 1.05f, 0.f, 0.f), p.px(0.05f)), l, 2.6f);
  for (const vec2& c : cells) {
    const bool centre = c == vec2(0.f);
    const float r = std::abs(c.x) > 1.f ? 0.2f : 0.28f;
    armour(p, p.star(c, 6, r, 0.f, 30.f), l);
    if (centre) {
      eye(p, c, 0.17f, l);
    } else {
      const Shape pod = p.star(c, 6, r * 0.55f, 0.f, 30.f);
      p.fill(pod, p.radial(c, r * 0.55f, {{0.f, whiten(l.accent, 0.5f)}, {1.f, l.accent.scaled(0.6f)}}));
      p.shine(pod, l.accent, 0.6f);
    }
  }
  for (float s : {-1.f, 1.f}) barrel(p, {0.3f * s, -0.8f}, 0.2f, 0.05f, l);
}

void serpent(Pen& p, const Look& l) {
  for (float s : {-1.f, 1.f}) {
    const std::vector<vec2> horn{{0.3f, 0.6f}, {0.9f, 1.1f}, {0.62f, 0.46f}};
    hull(p, p.poly(s > 0 ? horn : mirrored_x(horn)), l, 2.f);
    const std::vector<vec2> fin{{0.5f, 0.3f}, {1.25f, 0.35f}, {1.05f, 0.05f}, {1.2f, -0.15f}, {0.55f, -0.05f}};
    hull(p, p.poly(s > 0 ? fin : mirrored_x(fin)), l, 2.f);
    // Mandibles.
    const std::vector<vec2> jaw{{0.2f, -0.5f}, {0.42f, -0.6f}, {0.36f, -1.05f}, {0.2f, -0.8f}};
    hull(p, p.poly(s > 0 ? jaw : mirrored_x(jaw)), l, 2.f);
  }
  hull(p, p.mirror({{0.f, 0.8f}, {0.38f, 0.62f}, {0.58f, 0.2f}, {0.44f, -0.4f}, {0.2f, -0.7f}, {0.f, -0.74f}}), l,
       2.8f);
  armour(p, p.mirror({{0.f, 0.7f}, {0.2f, 0.55f}, {0.12f, 0.2f}, {0.f, 0.14f}}), l);
  for (int k = 0; k < 3; ++k) {
    const float drop = 0.14f * static_cast<float>(k);
    seam(p, {{-0.3f, 0.1f - drop}, {0.f, 0.02f - drop}, {0.3f, 0.1f - drop}}, l.neon, 0.6f);
  }
  for (float s : {-1.f, 1.f}) slit_eye(p, {0.24f * s, 0.28f}, {0.14f, 0.05f}, 30.f * s, l);
  const Shape maw = p.ellipse({0.f, -0.52f}, {0.12f, 0.16f});
  p.fill(maw, p.radial({0.f, -0.52f}, {0.12f, 0.16f}, {{0.f, kWhite}, {0.5f, l.accent}, {1.f, l.neon.scaled(0.4f)}}));
  p.shine(maw, l.accent, 1.2f);
}

void star_fortress(Pen& p, const Look& l) {
  hull(p, p.star({0.f, 0.f}, 8, 1.3f, 0.78f, 22.5f), l, 2.6f);
  const Shape ring = Shape::subtract(p.circle({0.f, 0.f}, 0.8f), p.circle({0.f, 0.f}, 0.68f));
  p.fill(ring,
         p.radial({0.f, 0.f}, 0.8f, {{0.8f, l.accent.scaled(0.5f)}, {0.92f, l.accent}, {1.f, l.accent.scaled(0.5f)}}));
  p.shine(ring, l.accent, 0.8f);
  for (int i = 0; i < 8; ++i) {
    const float a = kTau * static_cast<float>(i) / 8.f + kTau / 16.f + kTau / 4.f;
    const vec2 d(std::cos(a), std::sin(a));
    light(p, d * 1.12f, 0.045f, i % 2 ? l.neon : kWhite);
    armour(p, p.circle(d * 0.95f, 0.09f), l, 1.4f);
  }
  armour(p, p.star({0.f, 0.f}, 8, 0.6f, 0.42f, 0.f), l);
  const Shape core = p.circle({0.f, 0.f}, 0.3f);
  p.fill(core, hex(0x050208));
  p.stroke(core, 2.f, l.neon);
  eye(p, {0.f, 0.f}, 0.2f, l);
}

// One row of the table: the drawing function, the canvas it needs in its own units, and its
// colours. Rows that give no zoom get 1. The size is the full width and height, so shapes reach
// about half of it from the centre.
struct Design {
  void (*draw)(Pen&, const Look&);
  vec2 size;  // world units
  Look look;
  float zoom = 1.f;  // drawn this much larger than its own units
};

const Design kDesigns[kEnemyLooks] = {
    {dart, {0.75f, 0.8f}, {kRed, kAmber}},          // 0
    {saucer, {0.9f, 0.5f}, {kViolet, kCyan}},       // 1
    {crab, {0.85f, 0.85f}, {kMagenta, kAmber}},     // 2
    {beetle, {0.7f, 0.9f}, {kLime, kRed}},          // 3
    {diamond, {0.7f, 0.85f}, {kAmber, kRed}},       // 4
    {bat, {0.95f, 0.72f}, {kRed, kMagenta}},        // 5
    {turret, {0.72f, 0.8f}, {kBlue, kAmber}},       // 6
    {squid, {0.6f, 0.9f}, {kViolet, kMagenta}},     // 7
    {manta, {0.96f, 0.6f}, {kGreen, kMagenta}},     // 8
    {trident, {0.64f, 0.96f}, {kOrange, kCyan}},    // 9
    {mine, {0.82f, 0.82f}, {kRed, kGold}},          // 10
    {twin_pod, {0.78f, 0.68f}, {kLime, kViolet}},   // 11
    {spinner, {0.85f, 0.85f}, {kMagenta, kCyan}},   // 12
    {mothership, {2.6f, 1.6f}, {kRed, kMagenta}},   // 13
    {skull, {2.0f, 2.1f}, {kViolet, kRed}, 1.15f},  // 14
    {crab_king, {2.6f, 2.4f}, {kOrange, kRed}},     // 15
    {eye_core, {2.5f, 2.5f}, {kMagenta, kAmber}},   // 16
    {dreadnought, {2.1f, 2.6f}, {kBlue, kRed}},     // 17
    {hive, {2.3f, 2.2f}, {kAmber, kMagenta}},       // 18
    {serpent, {2.6f, 2.3f}, {kGreen, kRed}},        // 19
    {star_fortress, {2.7f, 2.7f}, {kRed, kGold}},   // 20
    {moth, {0.92f, 0.84f}, {kGold, kMagenta}},      // 21
};
}  // namespace

// Draws the looks from first to last, both included. Only the upper end is cut to the table, so
// first must not be negative.
void make_enemies(std::vector<ArtPiece>& out, bool pixels, int first, int last) {
  for (int i = first; i <= last && i < kEnemyLooks; ++i) {
    const Design& d = kDesigns[i];
    const bool boss = is_boss_look(i);
    // Zoom raises the scale of the pen but not the size in units: the skull's 2.0 units at 1.15
    // fill as many pixels as 2.3 units of an unzoomed look. Bosses get a wider margin to go with
    // their broader bloom.
    Pen p = Pen::sized(d.size, kWorldPixelsPerUnit * d.zoom, boss ? 22.f : 14.f, pixels);
    d.draw(p, d.look);
    out.push_back(world_piece(enemy_name(i), p, boss ? 7.f : 5.f));
  }
}

}  // namespace sd::art
