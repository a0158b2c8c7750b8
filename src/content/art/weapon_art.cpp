// Player shots, the rocket, enemy bullets, the laser beam and its effects, and the pickups.
#include <cmath>
#include <string>

#include "content/art/palette.hpp"
#include "content/art/pen.hpp"
#include "content/art/pieces.hpp"
#include "platform/raster/noise.hpp"

namespace sd::art {

namespace {
using namespace palette;
constexpr float kTau = 6.2831853f;

// Gun colours, shared by the shots, the laser and the pickups that name the gun.
const Color kGunColour[kGuns] = {kCyan, kLime, kMagenta};
const Color kLevelUpColour = kGold;

// A bolt of light along y: white core, coloured sheath.
void bolt(Pen& p, vec2 c, float half_len, float r, Color col) {
  const Shape sheath = p.capsule(c + vec2(0.f, half_len - r), c - vec2(0.f, half_len - r), r);
  p.fill(sheath, p.linear(c - vec2(r, 0.f), c + vec2(r, 0.f),
                          {{0.f, col.with_alpha(0.f)},
                           {0.3f, col},
                           {0.5f, whiten(col, 0.6f)},
                           {0.7f, col},
                           {1.f, col.with_alpha(0.f)}}));
  p.fill(p.capsule(c + vec2(0.f, half_len - r), c - vec2(0.f, half_len - r * 2.f), r * 0.38f), kWhite);
  p.shine(sheath, col, 1.2f);
}

void blade_shot(Pen& p, int blades, float r, Color col) {
  std::vector<vec2> pts;
  for (int b = 0; b < blades; ++b) {
    const float a = kTau * static_cast<float>(b) / static_cast<float>(blades);
    // Each blade: a hooked triangle.
    const vec2 d(std::cos(a), std::sin(a)), t(-d.y, d.x);
    const Shape blade = Shape::offset(
        p.poly({d * r * 0.2f - t * r * 0.3f, d * r * 0.92f + t * r * 0.42f, d * r * 0.5f + t * r * 0.32f}),
        p.px(r * 0.06f));
    p.fill(blade, p.radial({0.f, 0.f}, r, {{0.f, kWhite}, {0.5f, whiten(col, 0.3f)}, {1.f, col}}));
    p.shine(blade, col, 0.9f);
  }
  const Shape hub = p.circle({0.f, 0.f}, r * 0.3f);
  p.fill(hub, p.radial({0.f, 0.f}, r * 0.3f, {{0.f, kWhite}, {1.f, whiten(col, 0.4f)}}));
  p.shine(hub, col, 1.f);
}

void crescent_shot(Pen& p, float w, float thick, Color col) {
  const Shape arc = Shape::subtract(p.ellipse({0.f, -thick * 0.5f}, {w, w * 0.55f}),
                                    p.ellipse({0.f, -thick * 1.6f}, {w * 0.92f, w * 0.5f}));
  p.fill(arc, p.vertical(w * 0.3f, -w * 0.3f, {{0.f, kWhite}, {0.4f, whiten(col, 0.4f)}, {1.f, col.with_alpha(0.4f)}}));
  p.shine(arc, col, 1.3f);
}

void orb(Pen& p, float r, Color col) {
  const Shape body = p.circle({0.f, 0.f}, r);
  p.fill(body,
         p.radial({0.f, 0.f}, r, {{0.f, kWhite}, {0.45f, whiten(col, 0.5f)}, {0.8f, col}, {1.f, col.scaled(0.7f)}}));
  p.stroke(body, 1.2f, whiten(col, 0.3f));
  p.shine(body, col, 1.1f);
}

void needle(Pen& p, float half_len, float r, Color col) {
  // Only the right-hand outline is listed, tip to tail, and mirror supplies the left, so the first
  // and last points must stay on x = 0.
  const Shape body = p.mirror({{0.f, half_len}, {r, half_len * 0.2f}, {r * 0.8f, -half_len * 0.6f}, {0.f, -half_len}});
  p.fill(body, p.linear({-r, 0.f}, {r, 0.f}, {{0.f, col}, {0.5f, whiten(col, 0.75f)}, {1.f, col}}));
  p.shine(body, col, 1.1f);
}

ArtPiece framed(std::string name, Pen& p, float sigma = 4.f, float bloom = 1.f) {
  return world_piece(std::move(name), p, sigma, bloom);
}
}  // namespace

void make_shots(std::vector<ArtPiece>& out, bool pixels) {
  for (int level = 0; level < kWeaponLevels; ++level) {  // gun 0: straight bolts
    const float lv = static_cast<float>(level);
    Pen p = Pen::sized({0.16f + 0.06f * lv, 0.34f + 0.04f * lv}, kWorldPixelsPerUnit, 10.f, pixels);
    const Color col = kGunColour[0];
    if (level == 0) bolt(p, {0.f, 0.f}, 0.15f, 0.032f, col);
    if (level == 1) {
      bolt(p, {-0.045f, -0.01f}, 0.15f, 0.03f, col);
      bolt(p, {0.045f, -0.01f}, 0.15f, 0.03f, col);
    }
    if (level == 2) {
      bolt(p, {0.f, 0.02f}, 0.16f, 0.045f, whiten(col, 0.2f));
      bolt(p, {-0.08f, -0.03f}, 0.12f, 0.025f, col);
      bolt(p, {0.08f, -0.03f}, 0.12f, 0.025f, col);
    }
    out.push_back(framed(shot_name(0, level), p));
  }
  for (int level = 0; level < kWeaponLevels; ++level) {  // gun 1: spinning blades
    const float r = 0.1f + 0.03f * static_cast<float>(level);
    Pen p = Pen::sized({2.f * r, 2.f * r}, kWorldPixelsPerUnit, 10.f, pixels);
    blade_shot(p, 3 + level, r, kGunColour[1]);
    if (level == 2) p.stroke(p.circle({0.f, 0.f}, r * 0.62f), 1.5f, whiten(kGunColour[1], 0.5f), Blend::Add, 0.8f);
    out.push_back(framed(shot_name(1, level), p));
  }
  for (int level = 0; level < kWeaponLevels; ++level) {  // gun 2: plasma crescents
    const float w = 0.1f + 0.035f * static_cast<float>(level);
    Pen p = Pen::sized({2.f * w, 1.4f * w}, kWorldPixelsPerUnit, 10.f, pixels);
    crescent_shot(p, w, 0.05f + 0.01f * static_cast<float>(level), kGunColour[2]);
    out.push_back(framed(shot_name(2, level), p));
  }
  // The rocket, nose up.
  Pen p = Pen::sized({0.14f, 0.4f}, kWorldPixelsPerUnit, 10.f, pixels);
  const Shape flame = p.capsule({0.f, -0.1f}, {0.f, -0.2f}, 0.028f);
  p.fill(flame, p.vertical(-0.08f, -0.23f, {{0.f, kWhite}, {0.4f, kAmber}, {1.f, kOrange.with_alpha(0.f)}}));
  p.shine(flame, kOrange, 1.f);
  for (float s : {-1.f, 1.f})
    p.part(p.poly({{0.02f * s, -0.02f}, {0.06f * s, -0.1f}, {0.02f * s, -0.09f}}), kHullLight, kHullDark, kAmber, 1.2f);
  p.part(p.mirror({{0.f, 0.16f}, {0.022f, 0.1f}, {0.024f, -0.09f}, {0.f, -0.09f}}), hex(0xc0c8e0), hex(0x3a4060),
         kAmber, 1.2f);
  p.lamp(p.circle({0.f, 0.12f}, 0.012f), kWhite, kRed);
  out.push_back(framed("rocket", p));
  // Its exhaust: a tapering plume, a little longer or shorter from frame to frame (its pivot is
  // the nozzle end, at the top of the picture).
  const float plume[] = {0.16f, 0.22f, 0.19f};
  for (int f = 0; f < 3; ++f) {
    const float len = plume[f];
    Pen e = Pen::sized({0.1f, 0.26f}, kWorldPixelsPerUnit, 6.f, pixels);
    const float top = 0.11f, bottom = top - len;
    const Shape outer = e.mirror({{0.f, top + 0.01f}, {0.03f, top - 0.01f}, {0.022f, top - len * 0.5f}, {0.f, bottom}});
    e.fill(outer,
           e.vertical(top, bottom, {{0.f, kAmber}, {0.5f, kOrange.with_alpha(0.7f)}, {1.f, kRed.with_alpha(0.f)}}));
    const Shape core =
        e.mirror({{0.f, top}, {0.014f, top - 0.015f}, {0.008f, top - len * 0.45f}, {0.f, top - len * 0.6f}});
    e.fill(core, e.vertical(top, top - len * 0.6f, {{0.f, kWhite}, {1.f, kAmber.with_alpha(0.2f)}}));
    e.shine(outer, kOrange, 1.1f);
    out.push_back(framed(frame_name("rocket_exhaust", f), e, 3.f));
  }
}

void make_enemy_bullets(std::vector<ArtPiece>& out, bool pixels) {
  struct Tone {
    const char* name;
    Color col;
  };
  const Tone tones[] = {{"red", kRed}, {"amber", kAmber}, {"violet", kViolet}, {"magenta", kMagenta}};
  // Four tones by three shapes give twelve pieces, with names such as bullet_red_small.
  for (const Tone& t : tones) {
    {
      Pen p = Pen::sized({0.15f, 0.15f}, kWorldPixelsPerUnit, 8.f, pixels);
      orb(p, 0.07f, t.col);
      out.push_back(framed(std::string("bullet_") + t.name + "_small", p, 3.f));
      // back() is the piece pushed just above, so this must directly follow the push. The needles
      // keep the field's default.
      out.back().round = true;
    }
    {
      Pen p = Pen::sized({0.27f, 0.27f}, kWorldPixelsPerUnit, 10.f, pixels);
      orb(p, 0.125f, t.col);
      p.stroke(p.circle({0.f, 0.f}, 0.09f), 1.f, kWhite, Blend::Add, 0.35f);
      out.push_back(framed(std::string("bullet_") + t.name + "_large", p, 4.f));
      out.back().round = true;
    }
    {
      Pen p = Pen::sized({0.09f, 0.3f}, kWorldPixelsPerUnit, 8.f, pixels);
      needle(p, 0.14f, 0.035f, t.col);
      out.push_back(framed(std::string("bullet_") + t.name + "_needle", p, 3.f));
    }
  }
}

void make_laser(std::vector<ArtPiece>& out, bool pixels) {
  const Color col = kGunColour[2];
  for (int level = 0; level < kLaserLevels; ++level) {
    // A strip one unit high that repeats along y: the line renderer scrolls it.
    const float half_w = 0.12f + 0.05f * static_cast<float>(level);
    const int w = static_cast<int>(std::ceil(2.f * half_w * kWorldPixelsPerUnit));
    const int h = static_cast<int>(kWorldPixelsPerUnit);
    Canvas c(w, h, pixels);
    c.set_wrap(false, true);
    const float cx = static_cast<float>(w) * 0.5f, hw = half_w * kWorldPixelsPerUnit;
    const std::uint32_t seed = 40u + static_cast<std::uint32_t>(level);
    c.fill(Shape::rounded_rect({cx, h * 0.5f}, {cx, h * 0.5f}, 0.f), Paint::custom([=](vec2 q) {
             const float x = std::abs(q.x - cx) / hw;  // 0 centre, 1 edge
             const float wobble = raster::fractal_noise({q.x / 12.f, q.y / 16.f}, {0, h / 16}, 3, seed);
             const float core = std::exp(-x * x * 40.f);
             const float sheath = std::exp(-x * x * (5.f + 5.f * wobble)) * (0.55f + 0.45f * wobble);
             Color out = lerp(col, kWhite, core);
             out.a = raster::clamp01(std::max(core, sheath) * (1.f - x * x));
             return out;
           }));
    out.push_back(ArtPiece{"laser_beam_" + std::to_string(level), c.to_image(), kWorldPixelsPerUnit, {0.5f, 0.5f}});
  }
  {  // The glow stretched along the beam.
    Pen p = Pen::sized({0.7f, 1.f}, kWorldPixelsPerUnit, 0.f, pixels);
    p.fill(p.ellipse({0.f, 0.f}, {0.35f, 0.5f}),
           p.radial(
               {0.f, 0.f}, {0.35f, 0.5f},
               {{0.f, whiten(col, 0.5f).with_alpha(0.7f)}, {0.5f, col.with_alpha(0.3f)}, {1.f, col.with_alpha(0.f)}}));
    out.push_back(world_piece("laser_glow", p, 1.f, 0.f));
  }
  for (int f = 0; f < 4; ++f) {  // Sparks where the beam hits.
    Pen p = Pen::sized({0.6f, 0.6f}, kWorldPixelsPerUnit, 8.f, pixels);
    const float k = static_cast<float>(f) / 3.f;
    p.fill(p.circle({0.f, 0.f}, 0.1f + 0.03f * std::sin(k * kTau)),
           p.radial({0.f, 0.f}, 0.14f, {{0.f, kWhite}, {0.5f, whiten(col, 0.3f)}, {1.f, col.with_alpha(0.f)}}));
    for (int s = 0; s < 7; ++s) {
      const float a =
          kTau * (0.45f + 0.6f * raster::hash01(static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(f),
                                                9u));  // back down and to the sides
      const float len =
          0.12f + 0.16f * raster::hash01(static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(f), 3u);
      const vec2 d(std::cos(a), std::sin(a));
      const Shape spark = p.line({d * 0.06f, d * len}, 0.01f);
      p.fill(spark, whiten(col, 0.6f));
      p.shine(spark, col, 0.8f);
    }
    out.push_back(world_piece(frame_name("laser_hit", f), p, 4.f));
  }
  {  // The muzzle flare.
    Pen p = Pen::sized({0.5f, 0.5f}, kWorldPixelsPerUnit, 8.f, pixels);
    p.fill(p.circle({0.f, 0.f}, 0.22f),
           p.radial({0.f, 0.f}, 0.22f,
                    {{0.f, kWhite}, {0.3f, whiten(col, 0.4f).with_alpha(0.9f)}, {1.f, col.with_alpha(0.f)}}));
    for (int r = 0; r < 6; ++r) {
      const float a = kTau * static_cast<float>(r) / 6.f + 0.26f;
      const vec2 d(std::cos(a), std::sin(a));
      p.fill(p.capsule(d * 0.04f, d * 0.2f, 0.012f), whiten(col, 0.5f).with_alpha(0.8f));
    }
    p.shine(p.circle({0.f, 0.f}, 0.1f), col, 1.f);
    out.push_back(world_piece("laser_melt", p, 4.f));
  }
}

namespace {
void pickup_icon(Pen& p, int id, Color col) {
  const Color ink = whiten(col, 0.75f);
  auto glowing = [&](const Shape& s) {
    p.fill(s, ink);
    p.shine(s, col, 1.f);
  };
  switch (id) {
    case 0:  // three-way spread
      for (float a : {-32.f, 0.f, 32.f}) {
        // Angles are measured from straight up, hence sin for x and cos for y below: 32 degrees
        // gives d = (0.53, 0.85) and a bar ending at about (0.10, 0.07).
        const float r = a * kTau / 360.f;
        const vec2 d(std::sin(r), std::cos(r)), base(0.f, -0.09f);
        glowing(p.capsule(base + d * 0.05f, base + d * 0.19f, 0.016f));
      }
      break;
    case 1:  // a blade
      for (int b = 0; b < 3; ++b) {
        const float a = kTau * static_cast<float>(b) / 3.f + 0.3f;
        const vec2 d(std::cos(a), std::sin(a)), t(-d.y, d.x);
        glowing(p.poly({d * 0.02f - t * 0.02f, d * 0.11f + t * 0.04f, d * 0.06f + t * 0.03f}));
      }
      glowing(p.circle({0.f, 0.f}, 0.03f));
      break;
    case 2:  // a beam
      glowing(p.capsule({0.f, -0.1f}, {0.f, 0.11f}, 0.022f));
      glowing(p.rect({0.f, -0.1f}, {0.06f, 0.02f}, 0.01f));
      break;
    default:  // level up: chevrons
      for (int k = 0; k < 2; ++k) {
        // The two chevrons are 0.07 apart and point up: their tips lie at -0.005 and 0.065.
        const float y = -0.04f + 0.07f * static_cast<float>(k);
        glowing(p.line({{-0.07f, y - 0.03f}, {0.f, y + 0.035f}, {0.07f, y - 0.03f}}, 0.018f));
      }
      break;
  }
}
}  // namespace

void make_pickups(std::vector<ArtPiece>& out, bool pixels) {
  for (int id = 0; id < kPickupKinds; ++id) {
    const Color col = id < kGuns ? kGunColour[id] : kLevelUpColour;
    {
      Pen p = Pen::sized({0.42f, 0.42f}, kWorldPixelsPerUnit, 10.f, pixels);
      const Shape gem = Shape::offset(p.star({0.f, 0.f}, 6, 0.17f, 0.f, 30.f), p.px(0.03f));
      p.fill(gem,
             p.radial({0.f, 0.06f}, 0.24f, {{0.f, col.scaled(0.45f).with_alpha(0.95f)}, {1.f, hex(0x070a1c, 0.95f)}}));
      p.stroke(gem, 2.5f, col);
      p.shine_stroke(gem, 4.f, col, 1.f);
      pickup_icon(p, id, col);
      out.push_back(world_piece(pickup_name(id), p, 4.f));
    }
    {
      Pen p = Pen::sized({0.56f, 0.56f}, kWorldPixelsPerUnit, 8.f, pixels);
      for (int d = 0; d < 3; ++d) {  // three arcs and three beads: visibly turning
        const float a0 = kTau * static_cast<float>(d) / 3.f;
        std::vector<vec2> arc;
        for (int k = 0; k <= 12; ++k) {
          const float a = a0 + 0.9f * static_cast<float>(k) / 12.f;
          arc.push_back(vec2(std::cos(a), std::sin(a)) * 0.25f);
        }
        const Shape s = p.line(arc, 0.012f);
        p.fill(s, p.radial({0.f, 0.f}, 0.3f, {{0.f, col}, {1.f, whiten(col, 0.5f)}}));
        p.shine(s, col, 0.8f);
        const vec2 bead = vec2(std::cos(a0 + 1.2f), std::sin(a0 + 1.2f)) * 0.25f;
        p.lamp(p.circle(bead, 0.02f), kWhite, col);
      }
      out.push_back(world_piece(pickup_spin_name(id), p, 3.f));
    }
  }
  {  // Score star.
    Pen p = Pen::sized({0.32f, 0.32f}, kWorldPixelsPerUnit, 10.f, pixels);
    const Shape s = Shape::offset(p.star({0.f, 0.f}, 5, 0.14f, 0.06f), p.px(0.012f));
    p.fill(s, p.radial({-0.02f, 0.04f}, 0.17f, {{0.f, hex(0xfffbe0)}, {0.45f, kGold}, {1.f, kOrange}}));
    p.stroke(s, 1.5f, hex(0xfff3a0));
    p.shine(s, kGold, 0.9f);
    p.fill(p.ellipse({-0.03f, 0.05f}, {0.03f, 0.015f}, 30.f), kWhite.with_alpha(0.8f));
    out.push_back(world_piece("star_score", p, 4.f));
  }
  {  // Heal pickup: a cross in a glass capsule.
    Pen p = Pen::sized({0.4f, 0.4f}, kWorldPixelsPerUnit, 10.f, pixels);
    const Shape pill = p.circle({0.f, 0.f}, 0.17f);
    p.fill(pill,
           p.radial({-0.05f, 0.06f}, 0.22f, {{0.f, kGreen.scaled(0.5f).with_alpha(0.9f)}, {1.f, hex(0x04140c, 0.9f)}}));
    p.stroke(pill, 2.f, kGreen);
    p.shine_stroke(pill, 4.f, kGreen);
    const Shape cross =
        Shape::unite(p.rect({0.f, 0.f}, {0.1f, 0.035f}, 0.015f), p.rect({0.f, 0.f}, {0.035f, 0.1f}, 0.015f));
    p.fill(cross, whiten(kGreen, 0.7f));
    p.shine(cross, kGreen, 1.f);
    p.fill(p.ellipse({-0.07f, 0.09f}, {0.05f, 0.022f}, 35.f), kWhite.with_alpha(0.55f));
    out.push_back(world_piece("heal", p, 4.f));
  }
  {  // Shield bubble around the ship.
    Pen p = Pen::sized({1.4f, 1.4f}, kWorldPixelsPerUnit, 10.f, pixels);
    const Shape bubble = p.circle({0.f, 0.f}, 0.68f);
    p.fill(bubble, p.radial({0.f, 0.f}, 0.68f,
                            {{0.f, kCyan.with_alpha(0.f)},
                             {0.7f, kCyan.with_alpha(0.06f)},
                             {0.93f, kCyan.with_alpha(0.3f)},
                             {1.f, whiten(kCyan, 0.5f).with_alpha(0.75f)}}));
    // A faint hexagonal lattice, strongest towards the rim.
    if (p.live()) {
      Canvas lattice(p.canvas.width(), p.canvas.height());
      for (int row = -6; row <= 6; ++row)
        for (int col = -6; col <= 6; ++col) {
          const vec2 c{static_cast<float>(col) * 0.19f + (row % 2 ? 0.095f : 0.f), static_cast<float>(row) * 0.165f};
          if (glm::length(c) > 0.7f) continue;
          lattice.stroke(p.star(c, 6, 0.105f, 0.f, 30.f), 1.f, kCyan);
        }
      lattice.tint(
          p.radial({0.f, 0.f}, 0.68f,
                   {{0.f, kWhite.with_alpha(0.f)}, {0.6f, kWhite.with_alpha(0.05f)}, {1.f, kWhite.with_alpha(0.5f)}}));
      lattice.tint(Paint::custom([&](vec2 q) { return Color{1, 1, 1, bubble.distance(q) < 0.f ? 1.f : 0.f}; }));
      p.canvas.composite(lattice, Blend::Add);
    }
    p.shine_stroke(bubble, 4.f, kCyan, 1.f);
    std::vector<vec2> arc;
    for (int k = 0; k <= 16; ++k) {
      const float a = 1.9f + 0.9f * static_cast<float>(k) / 16.f;
      arc.push_back(vec2(std::cos(a), std::sin(a)) * 0.56f);
    }
    p.fill(p.line(arc, 0.018f), kWhite.with_alpha(0.6f));
    out.push_back(world_piece("shield", p, 5.f));
  }
}

}  // namespace sd::art
