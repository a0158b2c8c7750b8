// The player's ship, facing up, in two looks for its engine flicker.
#include "content/art/palette.hpp"
#include "content/art/pen.hpp"
#include "content/art/pieces.hpp"

namespace sd::art {

namespace {
using namespace palette;

void draw_ship(Pen& p, float flame) {
  // Engine flames first, under the hull.
  for (float side : {-1.f, 1.f}) {
    const vec2 nozzle{0.095f * side, -0.36f};
    const float len = 0.16f + 0.14f * flame;
    const Shape plume = p.capsule(nozzle, nozzle + vec2(0.f, -len), 0.045f);
    p.fill(plume, p.vertical(nozzle.y, nozzle.y - len - 0.05f,
                             {{0.f, kWhite}, {0.25f, whiten(kCyan, 0.3f)}, {1.f, kBlue.with_alpha(0.f)}}));
    p.shine(plume, kCyan.with_alpha(0.8f), 0.6f + 0.4f * flame);
  }
  // Wings.
  const Shape wings = p.mirror(
      {{0.f, 0.06f}, {0.16f, 0.04f}, {0.45f, -0.2f}, {0.44f, -0.31f}, {0.3f, -0.3f}, {0.13f, -0.27f}, {0.f, -0.27f}});
  p.part(wings, lerp(kHullLight, kCyan, 0.15f), kHullDark, kCyan, 2.f);
  // Wing stripes and tip lights.
  for (float side : {-1.f, 1.f}) {
    const Shape stripe = p.line({{0.17f * side, -0.08f}, {0.39f * side, -0.24f}}, 0.012f);
    p.fill(stripe, kMagenta);
    p.shine(stripe, kMagenta, 0.8f);
    p.lamp(p.circle({0.425f * side, -0.27f}, 0.022f), kWhite, kMagenta);
  }
  // Hull.
  const Shape hull = p.mirror(
      {{0.f, 0.5f}, {0.05f, 0.42f}, {0.1f, 0.18f}, {0.14f, -0.12f}, {0.14f, -0.34f}, {0.06f, -0.39f}, {0.f, -0.37f}});
  p.part(hull, hex(0x6b7cb3), hex(0x141a3a), kCyan, 2.2f);
  // A keel highlight and panel seams.
  p.fill(p.mirror({{0.f, 0.46f}, {0.025f, 0.38f}, {0.03f, -0.2f}, {0.f, -0.28f}}),
         p.vertical(0.46f, -0.28f, {{0.f, hex(0xc8d6ff, 0.55f)}, {1.f, hex(0x8090c0, 0.f)}}));
  p.stroke(p.line({{-0.12f, -0.16f}, {0.12f, -0.16f}}, 0.004f), 1.f, kCyan, Blend::Over, 0.5f);
  // Nozzles.
  for (float side : {-1.f, 1.f})
    p.part(p.rect({0.095f * side, -0.345f}, {0.04f, 0.035f}, 0.012f), hex(0x4a5680), hex(0x0a0d1c), kCyan, 1.5f, 0.5f);
  // Cockpit.
  const Shape glass = p.ellipse({0.f, 0.17f}, {0.048f, 0.13f});
  p.fill(glass,
         p.linear({-0.04f, 0.28f}, {0.04f, 0.06f}, {{0.f, hex(0xe8ffff)}, {0.35f, kCyan}, {1.f, hex(0x0a3a80)}}));
  p.stroke(glass, 1.5f, kWhite, Blend::Over, 0.7f);
  p.shine(glass, kCyan, 0.5f);
  // Nose tip.
  p.lamp(p.circle({0.f, 0.44f}, 0.014f), kWhite, kCyan, 0.8f);
}
}  // namespace

void make_ship(std::vector<ArtPiece>& out, bool pixels) {
  for (int look = 0; look < 2; ++look) {
    // Both looks use the same canvas size and centre, so swapping them makes the flames flicker
    // without moving the ship.
    Pen p = Pen::sized({0.92f, 1.36f}, kWorldPixelsPerUnit, 14.f, pixels);
    draw_ship(p, look == 0 ? 0.35f : 1.f);
    out.push_back(world_piece(look == 0 ? "ship" : "ship_alt", p));
  }
}

}  // namespace sd::art
