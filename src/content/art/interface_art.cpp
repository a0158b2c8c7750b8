// Interface sprites, in canvas units of the 720 × 1280 reference canvas: buttons, panels,
// stars, the level map's buttons, rings and path pieces, health bars and icons.
#include <cmath>
#include <string>

#include "content/art/palette.hpp"
#include "content/art/pen.hpp"
#include "content/art/pieces.hpp"

namespace sd::art {

namespace {
using namespace palette;
constexpr float kTau = 6.2831853f;

// Call this only once the drawing is complete, because it finishes the pen into the piece's image.
// The defaults for sigma and bloom suit a button-sized sprite; large panels pass a bigger sigma
// and small dots a smaller one.
ArtPiece ui_piece(std::string name, Pen& p, float sigma = 6.f, float bloom = 1.f) {
  ArtPiece piece;
  piece.name = std::move(name);
  piece.pixels_per_unit = p.scale();
  // Callers give sigma as it would be at kInterfacePixelsPerUnit. A pen with fewer pixels per unit
  // gets a proportionally smaller blur, so the glow covers the same distance on the canvas at
  // either resolution.
  sigma *= p.scale() / kInterfacePixelsPerUnit;
  piece.image = p.finish(sigma, bloom);
  piece.kind = ArtKind::Interface;
  return piece;
}

// `ppu` image pixels per canvas unit: large, smooth plates can do with fewer.
Pen ui_pen(vec2 size, float margin_units = 8.f, bool pixels = true, float ppu = kInterfacePixelsPerUnit) {
  // The margin is given in canvas units and turned into pixels here, so it leaves the same room
  // for glow whatever ppu is.
  return Pen::sized(size, ppu, margin_units * ppu, pixels);
}

// A glossy neon plate: dark glass body tinted by the colour, bright rim, a sheen on the top half.
void plate(Pen& p, vec2 half, float corner, Color col, float rim = 3.f, float body = 1.f) {
  const Shape s = p.rect({0.f, 0.f}, half, corner);
  p.fill(s, p.vertical(half.y, -half.y,
                       {{0.f, lerp(hex(0x141a3c), col, 0.55f * body)},
                        {0.5f, lerp(hex(0x0a0e24), col, 0.28f * body)},
                        {1.f, lerp(hex(0x06081a), col, 0.18f * body)}}));
  const Shape sheen = Shape::intersect(s, p.rect({0.f, half.y * 0.5f}, {half.x, half.y * 0.5f}));
  p.fill(Shape::offset(sheen, -p.px(std::min(half.x, half.y) * 0.08f)),
         p.vertical(half.y, 0.f, {{0.f, kWhite.with_alpha(0.22f)}, {1.f, kWhite.with_alpha(0.03f)}}));
  p.stroke(s, p.px(rim), whiten(col, 0.25f));
  p.stroke(Shape::offset(s, -p.px(rim * 1.6f)), p.px(1.f), col, Blend::Over, 0.35f);
  p.shine_stroke(s, p.px(rim * 2.f), col, 1.f);
}

// Shared look of the simple icons: a nearly white fill, with the colour itself carried mostly by
// the shine around it.
void glyph(Pen& p, const Shape& s, Color col = kCyan) {
  p.fill(s, whiten(col, 0.8f));
  p.shine(s, col, 1.f);
}

// Every measure is a fraction of r, so the same code serves the 50-unit popup star, the 20-unit
// map star and the "rate" icon. The unlit star gets no shine.
void star_shape(Pen& p, float r, bool on) {
  // The star is built slightly small and then grown by 0.06r, which rounds its points. 0.92r +
  // 0.06r keeps the tips at about 0.98r, inside the requested radius.
  const Shape s = Shape::offset(p.star({0.f, 0.f}, 5, r * 0.92f, r * 0.4f), p.px(r * 0.06f));
  if (on) {
    p.fill(s, p.radial({-r * 0.15f, r * 0.3f}, r * 1.2f, {{0.f, hex(0xfffbe0)}, {0.4f, kGold}, {1.f, kOrange}}));
    p.stroke(s, p.px(r * 0.05f), hex(0xfff3b0));
    p.shine(s, kGold, 1.f);
    p.fill(p.ellipse({-r * 0.2f, r * 0.28f}, {r * 0.2f, r * 0.08f}, 30.f), kWhite.with_alpha(0.7f));
  } else {
    p.fill(s, p.vertical(r, -r, {{0.f, hex(0x2a3058)}, {1.f, hex(0x141830)}}));
    p.stroke(s, p.px(r * 0.05f), hex(0x5a6498));
  }
}

void lock_glyph(Pen& p, float k, Color col) {
  const Shape shackle = Shape::subtract(p.capsule({0.f, k * 0.2f}, {0.f, k * 0.35f}, k * 0.22f),
                                        p.capsule({0.f, k * 0.2f}, {0.f, k * 0.35f}, k * 0.13f));
  p.fill(Shape::subtract(shackle, p.rect({0.f, k * 0.05f}, {k * 0.3f, k * 0.12f})), col);
  const Shape body = p.rect({0.f, -k * 0.08f}, {k * 0.3f, k * 0.24f}, k * 0.06f);
  p.fill(body, p.vertical(k * 0.16f, -k * 0.32f, {{0.f, whiten(col, 0.3f)}, {1.f, col.scaled(0.6f)}}));
  p.fill(p.capsule({0.f, -k * 0.03f}, {0.f, -k * 0.14f}, k * 0.045f), hex(0x0a0c1c));
}

void skull_glyph(Pen& p, float k, Color col) {
  const Shape head =
      Shape::unite(p.circle({0.f, k * 0.08f}, k * 0.3f), p.rect({0.f, -k * 0.2f}, {k * 0.17f, k * 0.12f}, k * 0.04f));
  Shape face = Shape::subtract(head, p.circle({-k * 0.12f, k * 0.04f}, k * 0.085f));
  face = Shape::subtract(face, p.circle({k * 0.12f, k * 0.04f}, k * 0.085f));
  face = Shape::subtract(face, p.poly({{0.f, -k * 0.04f}, {k * 0.04f, -k * 0.12f}, {-k * 0.04f, -k * 0.12f}}));
  for (float x : {-0.08f, 0.f, 0.08f})
    face = Shape::subtract(face, p.rect({x * k, -k * 0.27f}, {k * 0.015f, k * 0.06f}));
  glyph(p, face, col);
  for (float s : {-1.f, 1.f})
    glyph(p, p.poly({{s * k * 0.2f, k * 0.3f}, {s * k * 0.42f, k * 0.52f}, {s * k * 0.3f, k * 0.2f}}), col);
}

void icon(Pen& p, const std::string& what) {
  const float k = 64.f;  // icons are drawn in a 64-unit box
  const Color c = kCyan;
  if (what == "shield") {
    const Shape s = p.mirror(
        {{0.f, k * 0.42f}, {k * 0.34f, k * 0.3f}, {k * 0.3f, -k * 0.08f}, {k * 0.12f, -k * 0.34f}, {0.f, -k * 0.44f}});
    p.fill(s, p.vertical(k * 0.42f, -k * 0.44f, {{0.f, kCyan.with_alpha(0.55f)}, {1.f, kBlue.with_alpha(0.35f)}}));
    p.stroke(s, p.px(3.f), whiten(kCyan, 0.6f));
    p.shine_stroke(s, p.px(5.f), kCyan);
    glyph(p, p.mirror({{0.f, k * 0.26f}, {k * 0.16f, k * 0.2f}, {k * 0.14f, -k * 0.04f}, {0.f, -k * 0.24f}}), kWhite);
  } else if (what == "ultimate") {
    const Shape bolt = p.poly({{k * 0.1f, k * 0.46f},
                               {-k * 0.24f, -k * 0.04f},
                               {-k * 0.02f, -k * 0.04f},
                               {-k * 0.12f, -k * 0.46f},
                               {k * 0.26f, k * 0.06f},
                               {k * 0.04f, k * 0.06f}});
    p.fill(bolt, p.vertical(k * 0.46f, -k * 0.46f, {{0.f, hex(0xfffbe0)}, {1.f, kAmber}}));
    p.stroke(bolt, p.px(2.f), whiten(kGold, 0.5f));
    p.shine(bolt, kOrange, 1.2f);
  } else if (what == "pause") {
    for (float x : {-0.14f, 0.14f}) glyph(p, p.rect({x * k, 0.f}, {k * 0.075f, k * 0.3f}, k * 0.03f), c);
  } else if (what == "play") {
    glyph(p, Shape::offset(p.poly({{-k * 0.2f, k * 0.3f}, {k * 0.3f, 0.f}, {-k * 0.2f, -k * 0.3f}}), p.px(k * 0.04f)),
          c);
  } else if (what == "sound_on" || what == "sound_off") {
    glyph(p,
          Shape::offset(p.poly({{-k * 0.34f, k * 0.1f},
                                {-k * 0.18f, k * 0.1f},
                                {k * 0.02f, k * 0.3f},
                                {k * 0.02f, -k * 0.3f},
                                {-k * 0.18f, -k * 0.1f},
                                {-k * 0.34f, -k * 0.1f}}),
                        p.px(k * 0.02f)),
          c);
    if (what == "sound_on") {
      for (float r : {0.16f, 0.28f}) {
        std::vector<vec2> arc;
        for (int i = 0; i <= 10; ++i) {
          const float a = -0.8f + 1.6f * static_cast<float>(i) / 10.f;
          arc.push_back(vec2(k * 0.06f, 0.f) + vec2(std::cos(a), std::sin(a)) * (r * k));
        }
        glyph(p, p.line(arc, k * 0.035f), c);
      }
    } else {
      glyph(p, p.capsule({k * 0.14f, k * 0.14f}, {k * 0.38f, -k * 0.14f}, k * 0.04f), kRed);
      glyph(p, p.capsule({k * 0.14f, -k * 0.14f}, {k * 0.38f, k * 0.14f}, k * 0.04f), kRed);
    }
  } else if (what == "back") {
    glyph(p, p.line({{k * 0.1f, k * 0.28f}, {-k * 0.18f, 0.f}, {k * 0.1f, -k * 0.28f}}, k * 0.06f), c);
  } else if (what == "next") {
    glyph(p, p.line({{-k * 0.2f, k * 0.28f}, {k * 0.06f, 0.f}, {-k * 0.2f, -k * 0.28f}}, k * 0.06f), c);
    glyph(p, p.capsule({k * 0.22f, k * 0.28f}, {k * 0.22f, -k * 0.28f}, k * 0.06f), c);
  } else if (what == "home") {
    glyph(p,
          Shape::subtract(p.mirror({{0.f, k * 0.36f},
                                    {k * 0.36f, k * 0.04f},
                                    {k * 0.24f, k * 0.04f},
                                    {k * 0.24f, -k * 0.32f},
                                    {0.f, -k * 0.32f}}),
                          p.rect({0.f, -k * 0.18f}, {k * 0.08f, k * 0.14f}, k * 0.02f)),
          c);
  } else if (what == "restart") {
    std::vector<vec2> arc;
    for (int i = 0; i <= 24; ++i) {
      const float a = 0.9f + 4.7f * static_cast<float>(i) / 24.f;
      arc.push_back(vec2(std::cos(a), std::sin(a)) * (k * 0.28f));
    }
    glyph(p, p.line(arc, k * 0.05f), c);
    const vec2 tip = arc.front();
    glyph(p,
          Shape::offset(p.poly({tip + vec2(-k * 0.16f, k * 0.06f), tip + vec2(k * 0.08f, k * 0.16f),
                                tip + vec2(k * 0.06f, -k * 0.12f)}),
                        p.px(1.f)),
          c);
  } else if (what == "quit") {
    std::vector<vec2> arc;
    for (int i = 0; i <= 24; ++i) {
      const float a = kTau * 0.25f + 0.55f + (kTau - 1.1f) * static_cast<float>(i) / 24.f;
      arc.push_back(vec2(std::cos(a), std::sin(a)) * (k * 0.28f));
    }
    glyph(p, p.line(arc, k * 0.05f), kRed);
    glyph(p, p.capsule({0.f, k * 0.36f}, {0.f, k * 0.06f}, k * 0.05f), kRed);
  } else if (what == "rate") {
    star_shape(p, k * 0.4f, true);
  } else if (what == "lock") {
    lock_glyph(p, k, hex(0x8a94c8));
  } else if (what == "shop") {  // a shopping bag with a star on it
    std::vector<vec2> handle;
    for (int i = 0; i <= 12; ++i) {
      const float a = kTau * 0.5f * static_cast<float>(i) / 12.f;
      handle.push_back(vec2(std::cos(a) * k * 0.15f, k * 0.14f + std::sin(a) * k * 0.2f));
    }
    glyph(p, p.line(handle, k * 0.045f), kGold);
    const Shape bag = p.mirror({{0.f, k * 0.16f}, {k * 0.3f, k * 0.16f}, {k * 0.34f, -k * 0.38f}, {0.f, -k * 0.38f}});
    const Shape body = Shape::offset(bag, p.px(k * 0.03f));
    p.fill(body, p.vertical(k * 0.16f, -k * 0.38f, {{0.f, hex(0xfff3c0)}, {1.f, kAmber}}));
    p.stroke(body, p.px(2.f), whiten(kGold, 0.5f));
    p.shine(body, kOrange, 0.8f);
    p.fill(Shape::offset(p.star({0.f, -k * 0.12f}, 5, k * 0.13f, k * 0.055f), p.px(1.f)), hex(0x7a3a08));
  } else if (what == "power") {  // two chevrons pointing up
    for (float dy : {0.16f, -0.12f})
      glyph(p,
            p.line({{-k * 0.27f, (dy - 0.16f) * k}, {0.f, (dy + 0.1f) * k}, {k * 0.27f, (dy - 0.16f) * k}}, k * 0.07f),
            kMagenta);
  } else if (what == "hand") {  // a hand pointing up, its fingertip near the top: the drag hint's
    const Shape finger = p.capsule({-k * 0.08f, -k * 0.02f}, {-k * 0.08f, k * 0.38f}, k * 0.085f);
    const Shape palm = p.rect({k * 0.04f, -k * 0.16f}, {k * 0.2f, k * 0.2f}, k * 0.12f);
    const Shape thumb = p.capsule({-k * 0.1f, -k * 0.2f}, {-k * 0.3f, -k * 0.02f}, k * 0.075f);
    Shape hand = Shape::unite(Shape::unite(finger, palm), thumb);
    for (float x : {0.06f, 0.18f})  // the folded fingers' knuckles
      hand = Shape::unite(hand, p.capsule({x * k, -k * 0.02f}, {x * k, k * 0.08f}, k * 0.07f));
    p.fill(hand, p.vertical(k * 0.46f, -k * 0.36f, {{0.f, hex(0xffffff)}, {1.f, hex(0xb8d8f0)}}));
    p.stroke(hand, p.px(2.5f), kCyan);
    p.shine_stroke(hand, p.px(4.f), kCyan, 0.8f);
    p.lamp(p.circle({-k * 0.08f, k * 0.4f}, k * 0.05f), kWhite, kCyan);  // where it touches
  } else if (what == "coin") {
    const Shape coin = p.circle({0.f, 0.f}, k * 0.4f);
    p.fill(coin,
           p.radial({-k * 0.12f, k * 0.14f}, k * 0.52f, {{0.f, hex(0xfff6c0)}, {0.5f, kGold}, {1.f, hex(0xc86a10)}}));
    p.stroke(coin, p.px(2.f), hex(0xfff0a0));
    p.stroke(p.circle({0.f, 0.f}, k * 0.3f), p.px(2.f), hex(0xb86010), Blend::Over, 0.8f);
    p.fill(Shape::offset(p.star({0.f, 0.f}, 5, k * 0.18f, k * 0.08f), p.px(1.f)), hex(0xfff8d0));
    p.shine(coin, kGold, 0.5f);
  }
}
}  // namespace

namespace {
// make_interface calls these before their bodies appear. The unnamed namespace reopened further
// down is the same one within this source file, so these declarations match those definitions.
void panels_and_stars(std::vector<ArtPiece>& out, bool pixels);
void level_map(std::vector<ArtPiece>& out, bool pixels);
void bars_and_icons(std::vector<ArtPiece>& out, bool pixels);
}  // namespace

// Appends one part of the interface set to `out` and leaves what is already there. Parts count
// from 0: the button colours come first, then the last three parts are panels and stars, the level
// map, and bars with icons.
void make_interface(std::vector<ArtPiece>& out, bool pixels, int part) {
  struct Tone {
    const char* name;
    Color col;
  };
  // The position in this table is the part number, so cyan is part 0 and red is part 4. The index
  // is in range only while kInterfaceParts equals the number of tones plus three; adding a colour
  // means raising it too.
  const Tone tones[] = {{"cyan", kCyan}, {"magenta", kMagenta}, {"green", kGreen}, {"amber", kAmber}, {"red", kRed}};
  struct Size {
    const char* name;
    vec2 half;
    float corner;
  };
  // Half extents, so the sizes are 120 by 120, 260 by 90 and 400 by 110 units.
  const Size sizes[] = {{"small", {60.f, 60.f}, 22.f}, {"medium", {130.f, 45.f}, 22.f}, {"large", {200.f, 55.f}, 26.f}};
  if (part < kInterfaceParts - 3) {  // one part per button colour
    const Tone& t = tones[part];
    for (const Size& s : sizes) {
      Pen p = ui_pen(s.half * 2.f, 10.f, pixels);
      plate(p, s.half, s.corner, t.col);
      // The names are assembled from both tables, as in "button_cyan_small", so renaming an entry
      // renames the sprites.
      out.push_back(ui_piece(std::string("button_") + t.name + "_" + s.name, p));
    }
    return;
  }
  if (part == kInterfaceParts - 3) {
    panels_and_stars(out, pixels);
  } else if (part == kInterfaceParts - 2) {
    level_map(out, pixels);
  } else {
    bars_and_icons(out, pixels);
  }
}

namespace {
void panels_and_stars(std::vector<ArtPiece>& out, bool pixels) {
  {  // Popup panels and a title ribbon.
    Pen p = ui_pen({600.f, 760.f}, 12.f, pixels, 1.f);
    plate(p, {300.f, 380.f}, 36.f, kViolet, 4.f, 0.45f);
    for (float y : {300.f, -300.f}) p.fill(p.rect({0.f, y}, {200.f, 1.5f}), kViolet.with_alpha(0.5f));
    out.push_back(ui_piece("panel", p, 10.f));
  }
  {
    Pen p = ui_pen({560.f, 360.f}, 12.f, pixels, 1.f);
    plate(p, {280.f, 180.f}, 32.f, kBlue, 4.f, 0.45f);
    out.push_back(ui_piece("panel_small", p, 10.f));
  }
  {
    Pen p = ui_pen({460.f, 96.f}, 12.f, pixels, 1.f);
    const Shape ribbon = p.mirror({{0.f, 48.f}, {200.f, 48.f}, {230.f, 0.f}, {200.f, -48.f}, {0.f, -48.f}});
    p.fill(ribbon, p.vertical(48.f, -48.f,
                              {{0.f, lerp(hex(0x200a40), kMagenta, 0.6f)}, {1.f, lerp(hex(0x100420), kViolet, 0.4f)}}));
    p.stroke(ribbon, p.px(3.f), whiten(kMagenta, 0.3f));
    p.shine_stroke(ribbon, p.px(6.f), kMagenta);
    out.push_back(ui_piece("panel_header", p, 8.f));
  }
  // Stars, large for the result popups and small for the map.
  for (int on = 1; on >= 0; --on) {
    Pen p = ui_pen({100.f, 100.f}, 10.f, pixels);
    star_shape(p, 50.f, on == 1);
    out.push_back(ui_piece(on ? "ui_star_on" : "ui_star_off", p));
  }
  for (int on = 1; on >= 0; --on) {
    Pen p = ui_pen({40.f, 40.f}, 6.f, pixels);
    star_shape(p, 20.f, on == 1);
    out.push_back(ui_piece(on ? "map_star_on" : "map_star_off", p, 3.f));
  }
}

void level_map(std::vector<ArtPiece>& out, bool pixels) {
  // Level map buttons: a bezel around a glass face, one per state. The number plate (map_box)
  // lies over the middle; the locked badge's padlock is small enough to sit inside it.
  struct Badge {
    const char* name;
    Color col;
    float body;  // how much the colour tints the metal and the glass
    float r;     // outer radius
    bool lit;
  };
  const Badge badges[] = {{"map_lock", hex(0x5a6498), 0.25f, 52.f, false},
                          {"map_open", kCyan, 0.7f, 52.f, true},
                          {"map_current", kMagenta, 0.95f, 52.f, true},
                          {"map_boss", kRed, 0.85f, 62.f, true}};
  for (const Badge& b : badges) {
    const bool boss = std::string(b.name) == "map_boss";
    const float R = b.r;
    Pen p = ui_pen({2.f * R + 6.f, 2.f * R + 6.f}, 16.f, pixels);
    // The bezel: an octagon of dark metal, spiked for bosses.
    const Shape outer = boss ? Shape::offset(p.star({0.f, 0.f}, 8, R, R * 0.8f, 22.5f), p.px(2.f))
                             : Shape::offset(p.star({0.f, 0.f}, 8, R * 0.93f, 0.f, 22.5f), p.px(R * 0.06f));
    if (b.lit) p.glow(outer, p.px(9.f), b.col.with_alpha(0.55f), 0.8f);
    p.fill(outer, p.vertical(R, -R,
                             {{0.f, lerp(hex(0x3a4678), b.col, 0.35f * b.body)},
                              {0.5f, lerp(hex(0x141a3a), b.col, 0.12f * b.body)},
                              {1.f, hex(0x070918)}}));
    p.stroke(outer, p.px(3.f), whiten(b.col, b.lit ? 0.35f : 0.1f));
    if (b.lit) p.shine_stroke(outer, p.px(7.f), b.col, 1.f);
    // Studs at the corners of the bezel.
    for (int d = 0; d < 8; ++d) {
      const float a = (22.5f + 45.f * static_cast<float>(d)) * kTau / 360.f;
      const Shape stud = p.circle(vec2(std::cos(a), std::sin(a)) * (boss ? R * 0.72f : R * 0.83f), R * 0.045f);
      if (b.lit)
        p.lamp(stud, whiten(b.col, 0.6f), b.col, 0.6f);
      else
        p.fill(stud, hex(0x2a3052));
    }
    // The glass face, lit from above, with a neon inner ring and a sheen.
    const float fr = boss ? R * 0.6f : R * 0.7f;
    const Shape face = p.circle({0.f, 0.f}, fr);
    p.fill(face, p.radial({0.f, fr * 0.35f}, fr * 1.3f,
                          {{0.f, lerp(hex(0x1c2456), b.col, 0.75f * b.body)},
                           {0.55f, lerp(hex(0x0a0e28), b.col, 0.32f * b.body)},
                           {1.f, hex(0x04050f)}}));
    p.stroke(face, p.px(2.5f), whiten(b.col, b.lit ? 0.2f : 0.f), Blend::Over, b.lit ? 1.f : 0.7f);
    if (b.lit) p.shine_stroke(face, p.px(4.f), b.col, 0.7f);
    p.fill(Shape::intersect(face, p.ellipse({0.f, fr * 0.52f}, {fr * 0.78f, fr * 0.42f})),
           kWhite.with_alpha(b.lit ? 0.16f : 0.07f));
    if (std::string(b.name) == "map_lock") lock_glyph(p, 38.f, hex(0x8a94c8));
    if (boss) skull_glyph(p, 46.f, whiten(kRed, 0.25f));
    out.push_back(ui_piece(b.name, p));
  }
  const std::pair<const char*, Color> rings[] = {{"map_ring_current", kMagenta}, {"map_ring_boss", kRed}};
  for (const auto& [name, col] : rings) {  // a dashed ring that the map turns
    Pen p = ui_pen({150.f, 150.f}, 10.f, pixels);
    for (int d = 0; d < 12; ++d) {
      std::vector<vec2> arc;
      const float a0 = kTau * static_cast<float>(d) / 12.f;
      for (int i = 0; i <= 6; ++i) {
        const float a = a0 + 0.34f * static_cast<float>(i) / 6.f;
        arc.push_back(vec2(std::cos(a), std::sin(a)) * 70.f);
      }
      const Shape dash = p.line(arc, 2.5f);
      p.fill(dash, whiten(col, 0.3f));
      p.shine(dash, col, 1.f);
    }
    for (int d = 0; d < 4; ++d) {
      const float a = kTau * static_cast<float>(d) / 4.f + 0.17f;
      p.lamp(p.circle(vec2(std::cos(a), std::sin(a)) * 70.f, 5.f), kWhite, col);
    }
    out.push_back(ui_piece(name, p));
  }
  const std::pair<const char*, Color> lines[] = {{"map_line_lock", hex(0x3a4270)}, {"map_line_unlock", kCyan}};
  for (const auto& [name, col] : lines) {  // one dot of a dotted path
    Pen p = ui_pen({16.f, 16.f}, 6.f, pixels);
    p.fill(p.circle({0.f, 0.f}, 7.f), p.radial({0.f, 2.f}, 8.f, {{0.f, whiten(col, 0.5f)}, {1.f, col}}));
    if (std::string(name) == "map_line_unlock") p.shine(p.circle({0.f, 0.f}, 7.f), col, 1.f);
    out.push_back(ui_piece(name, p, 4.f));
  }
  {  // The frame around a level number.
    Pen p = ui_pen({70.f, 44.f}, 6.f, pixels);
    const Shape box = p.rect({0.f, 0.f}, {35.f, 22.f}, 10.f);
    p.fill(box, hex(0x03040c, 0.45f));
    p.stroke(box, p.px(2.f), whiten(kCyan, 0.6f), Blend::Over, 0.55f);
    out.push_back(ui_piece("map_box", p, 4.f));
  }
  {  // The bars across the top and the bottom of the map: dark glass over a neon edge, with
     // room below the edge for its glow. Drawn for the top; the bottom bar turns it over.
    Pen p(720, 170, 1.f, pixels);
    const Shape body = p.rect({0.f, 10.f}, {362.f, 75.f});
    p.fill(body, p.vertical(85.f, -65.f, {{0.f, hex(0x04060f)}, {0.7f, hex(0x090e2a)}, {1.f, hex(0x0f1844)}}));
    const Shape edge = p.capsule({-380.f, -65.f}, {380.f, -65.f}, 2.f);
    p.fill(edge, whiten(kCyan, 0.3f));
    p.shine(p.capsule({-380.f, -65.f}, {380.f, -65.f}, 5.f), kCyan, 1.2f);
    const Shape notch = p.poly({{-150.f, -63.f}, {-130.f, -53.f}, {130.f, -53.f}, {150.f, -63.f}});
    p.fill(notch, kMagenta.with_alpha(0.8f));
    p.shine(notch, kMagenta, 1.f);
    out.push_back(ui_piece("map_bar", p, 6.f));
  }
  {  // A pill for the coin balance.
    Pen p = ui_pen({196.f, 66.f}, 8.f, pixels);
    plate(p, {98.f, 33.f}, 33.f, kAmber, 3.f, 0.45f);
    out.push_back(ui_piece("map_pill", p, 5.f));
  }
  {  // One offer of the shop.
    Pen p = ui_pen({540.f, 170.f}, 10.f, pixels, 1.f);
    plate(p, {270.f, 85.f}, 28.f, kBlue, 3.f, 0.35f);
    out.push_back(ui_piece("offer_card", p, 8.f));
  }
  {  // The current-level marker: a small ship above the button.
    Pen p = ui_pen({60.f, 70.f}, 8.f, pixels);
    const Shape pin =
        p.mirror({{0.f, 32.f}, {8.f, 18.f}, {28.f, -6.f}, {26.f, -16.f}, {8.f, -12.f}, {6.f, -22.f}, {0.f, -20.f}});
    p.fill(pin, p.vertical(32.f, -22.f, {{0.f, hex(0x8090d0)}, {1.f, hex(0x1a2050)}}));
    p.stroke(pin, p.px(2.f), kCyan);
    p.shine_stroke(pin, p.px(4.f), kCyan);
    p.lamp(p.ellipse({0.f, 10.f}, {4.f, 9.f}), hex(0xe0ffff), kCyan);
    p.fill(p.capsule({0.f, -24.f}, {0.f, -34.f}, 4.f),
           p.vertical(-22.f, -36.f, {{0.f, kWhite}, {1.f, kCyan.with_alpha(0.f)}}));
    out.push_back(ui_piece("map_marker", p));
  }
}

void bars_and_icons(std::vector<ArtPiece>& out, bool pixels) {
  // Health bars: a frame and fills that the toolkit cuts by fill amount.
  {
    Pen p = ui_pen({420.f, 44.f}, 8.f, pixels);
    const Shape frame = p.rect({0.f, 0.f}, {210.f, 22.f}, 22.f);
    p.fill(frame, hex(0x05060f, 0.85f));
    p.stroke(frame, p.px(3.f), whiten(kCyan, 0.3f));
    p.shine_stroke(frame, p.px(5.f), kCyan, 0.8f);
    out.push_back(ui_piece("bar_frame", p));
  }
  const std::pair<const char*, std::pair<Color, Color>> fills[] = {{"bar_fill", {kGreen, kCyan}},
                                                                   {"bar_fill_boss", {kRed, kMagenta}}};
  for (const auto& [name, cols] : fills) {
    Pen p = ui_pen({400.f, 28.f}, 0.f, pixels);
    const Shape bar = p.rect({0.f, 0.f}, {200.f, 14.f}, 14.f);
    p.fill(bar, p.linear({-200.f, 0.f}, {200.f, 0.f}, {{0.f, cols.first}, {1.f, cols.second}}));
    p.fill(p.rect({0.f, 6.f}, {192.f, 4.f}, 4.f), kWhite.with_alpha(0.45f));
    p.fill(bar, p.vertical(14.f, -14.f, {{0.f, kWhite.with_alpha(0.f)}, {1.f, Color{0.f, 0.f, 0.f, 0.35f}}}));
    out.push_back(ui_piece(name, p, 1.f, 0.f));
  }
  for (const char* what : {"shield", "ultimate", "pause", "play", "sound_on", "sound_off", "back", "next", "home",
                           "restart", "quit", "rate", "lock", "coin", "shop", "power", "hand"}) {
    Pen p = ui_pen({64.f, 64.f}, 8.f, pixels);
    icon(p, what);
    out.push_back(ui_piece(std::string("icon_") + what, p, 4.f));
  }
}

}  // namespace

}  // namespace sd::art
