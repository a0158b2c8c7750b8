// The main menu's pieces, in canvas units of the 720 × 1280 reference canvas: the title logo
// (the game's name in neon tubes), the settings and endless icons, the volume slider and the
// on/off switch.
#include <cmath>
#include <string>
#include <vector>

#include "content/art/palette.hpp"
#include "content/art/pen.hpp"
#include "content/art/pieces.hpp"

namespace sd::art {

namespace {
using namespace palette;
constexpr float kTau = 6.2831853f;

ArtPiece menu_piece(std::string name, Pen& p, float sigma, float bloom = 1.f) {
  ArtPiece piece;
  piece.name = std::move(name);
  piece.pixels_per_unit = p.scale();
  piece.image = p.finish(sigma * p.scale() / kInterfacePixelsPerUnit, bloom);
  piece.kind = ArtKind::Interface;
  return piece;
}

Pen menu_pen(vec2 size, float margin_units, bool pixels, float ppu = kInterfacePixelsPerUnit) {
  return Pen::sized(size, ppu, margin_units * ppu, pixels);
}

// --- The title ------------------------------------------------------------------------------

// Letters as centre lines in a box one unit high and kLetterWidth wide (x right, y up), angular
// with cut corners, drawn as tubes of kTube radius.
constexpr float kLetterWidth = 0.6f;
constexpr float kTube = 0.1f;
constexpr float kGap = 0.16f;   // between the tubes of neighbouring letters
constexpr float kSlant = 0.2f;  // italic lean: x moves by this much per unit of height

using Stroke = std::vector<vec2>;

std::vector<Stroke> letter(char c) {
  const float w = kLetterWidth;
  switch (c) {
    case 'S':
      return {{{w, 1.f},
               {0.2f, 1.f},
               {0.f, 0.8f},
               {0.f, 0.64f},
               {0.14f, 0.5f},
               {w - 0.14f, 0.5f},
               {w, 0.36f},
               {w, 0.2f},
               {w - 0.2f, 0.f},
               {0.f, 0.f}}};
    case 'T': return {{{0.f, 1.f}, {w, 1.f}}, {{w * 0.5f, 1.f}, {w * 0.5f, 0.f}}};
    case 'A':
      return {{{0.f, 0.f}, {0.f, 0.76f}, {0.24f, 1.f}, {w - 0.24f, 1.f}, {w, 0.76f}, {w, 0.f}},
              {{0.f, 0.42f}, {w, 0.42f}}};
    case 'R':
      return {{{0.f, 0.f}, {0.f, 1.f}, {w - 0.16f, 1.f}, {w, 0.84f}, {w, 0.66f}, {w - 0.16f, 0.5f}, {0.f, 0.5f}},
              {{w - 0.28f, 0.5f}, {w, 0.f}}};
    case 'D': return {{{0.f, 0.f}, {0.f, 1.f}, {w - 0.26f, 1.f}, {w, 0.74f}, {w, 0.26f}, {w - 0.26f, 0.f}, {0.f, 0.f}}};
    case 'I': return {{{0.f, 0.f}, {0.f, 1.f}}};
    case 'F': return {{{w, 1.f}, {0.f, 1.f}, {0.f, 0.f}}, {{0.f, 0.52f}, {w - 0.12f, 0.52f}}};
    default: return {};
  }
}

float letter_width(char c) { return c == 'I' ? 0.f : kLetterWidth; }

float word_width(const std::string& word) {
  float x = 0.f;
  for (std::size_t i = 0; i < word.size(); ++i)
    x += letter_width(word[i]) + (i + 1 < word.size() ? 2.f * kTube + kGap : 0.f);
  return x + kSlant;  // the lean widens the word's box
}

// The word as one shape: letters `height` canvas units high, centred on `centre`.
Shape word_shape(const Pen& p, const std::string& word, vec2 centre, float height) {
  const float width = word_width(word) * height;
  float x = centre.x - width * 0.5f;
  std::vector<Shape> tubes;
  for (char c : word) {
    for (const Stroke& s : letter(c)) {
      std::vector<vec2> pts;
      for (const vec2& q : s) {
        const float lean = (q.y - 0.5f) * kSlant + kSlant * 0.5f;
        pts.push_back({x + (q.x + lean) * height, centre.y + (q.y - 0.5f) * height});
      }
      tubes.push_back(p.line(pts, kTube * height));
    }
    x += (letter_width(c) + 2.f * kTube + kGap) * height;
  }
  Shape all = tubes.at(0);
  for (std::size_t i = 1; i < tubes.size(); ++i) all = Shape::unite(all, tubes[i]);
  return all;
}

// One word of the title in neon tubes of colour `neon`, with a white-hot core, a dark backing that
// keeps it readable over any background, and bloom.
void neon_word(Pen& p, const std::string& word, vec2 centre, float height, Color neon, Color deep) {
  const Shape s = word_shape(p, word, centre, height);
  const float r = kTube * height;
  const float top = centre.y + height * 0.5f + r, bottom = centre.y - height * 0.5f - r;
  p.fill(Shape::offset(s, p.px(r * 0.7f)), hex(0x04050f, 0.85f));
  p.shine(Shape::offset(s, p.px(r * 0.9f)), deep, 0.9f);
  p.fill(s, p.vertical(top, bottom, {{0.f, whiten(neon, 0.25f)}, {0.5f, neon}, {1.f, deep}}));
  p.stroke(s, p.px(r * 0.16f), whiten(neon, 0.6f));
  p.fill(Shape::offset(s, -p.px(r * 0.74f)), p.vertical(top, bottom, {{0.f, kWhite}, {1.f, whiten(neon, 0.45f)}}),
         Blend::Over, 0.8f);
  p.shine(Shape::offset(s, -p.px(r * 0.3f)), neon, 0.55f);
}

void title(std::vector<ArtPiece>& out, bool pixels) {
  // Two words stacked: "STAR" over "DRIFT", the second a little wider.
  constexpr float kHeight = 132.f;
  Pen p = menu_pen({640.f, 330.f}, 24.f, pixels, 1.5f);
  if (p.live()) {
    // A horizon streak between the words, like light off a planet's rim.
    const Shape streak = p.ellipse({0.f, -6.f}, {300.f, 3.f});
    p.fill(streak, p.linear({-300.f, 0.f}, {300.f, 0.f},
                            {{0.f, kMagenta.with_alpha(0.f)}, {0.5f, kWhite}, {1.f, kCyan.with_alpha(0.f)}}));
    p.shine(p.ellipse({0.f, -6.f}, {260.f, 10.f}), kViolet, 0.8f);
  }
  neon_word(p, "STAR", {-8.f, 80.f}, kHeight, kCyan, kBlue);
  neon_word(p, "DRIFT", {8.f, -92.f}, kHeight, kMagenta, kViolet);
  out.push_back(menu_piece("title_logo", p, 12.f, 1.f));
}

// --- Icons, the slider and the switch --------------------------------------------------------

void glyph(Pen& p, const Shape& s, Color col) {
  p.fill(s, whiten(col, 0.8f));
  p.shine(s, col, 1.f);
}

void icons(std::vector<ArtPiece>& out, bool pixels) {
  const float k = 64.f;  // drawn in a 64-unit box, like the other icons
  {
    Pen p = menu_pen({k, k}, 8.f, pixels);
    Shape gear = p.circle({0.f, 0.f}, k * 0.26f);
    for (int i = 0; i < 8; ++i) {
      const float a = kTau * static_cast<float>(i) / 8.f;
      const vec2 at = vec2(std::cos(a), std::sin(a)) * (k * 0.3f);
      gear = Shape::unite(gear, p.rect(at, {k * 0.07f, k * 0.065f}, k * 0.02f, a * 360.f / kTau));
    }
    gear = Shape::subtract(gear, p.circle({0.f, 0.f}, k * 0.11f));
    glyph(p, gear, kCyan);
    out.push_back(menu_piece("icon_settings", p, 4.f));
  }
  {
    Pen p = menu_pen({k, k}, 8.f, pixels);
    std::vector<vec2> loop;
    for (int i = 0; i <= 64; ++i) {  // a lemniscate
      const float t = kTau * static_cast<float>(i) / 64.f;
      const float d = 1.f + std::sin(t) * std::sin(t);
      loop.push_back(vec2(std::cos(t) / d, std::sin(t) * std::cos(t) / d) * (k * 0.4f));
    }
    glyph(p, p.line(loop, k * 0.055f), kMagenta);
    out.push_back(menu_piece("icon_endless", p, 4.f));
  }
  {
    Pen p = menu_pen({k, k}, 8.f, pixels);
    const Shape trophy = Shape::unite(Shape::unite(p.mirror({{0.f, k * 0.34f},
                                                             {k * 0.24f, k * 0.34f},
                                                             {k * 0.2f, k * 0.06f},
                                                             {k * 0.08f, -k * 0.06f},
                                                             {0.f, -k * 0.06f}}),
                                                   p.rect({0.f, -k * 0.14f}, {k * 0.05f, k * 0.1f})),
                                      p.rect({0.f, -k * 0.3f}, {k * 0.18f, k * 0.05f}, k * 0.02f));
    Shape handles =
        Shape::subtract(p.circle({-k * 0.24f, k * 0.2f}, k * 0.11f), p.circle({-k * 0.24f, k * 0.2f}, k * 0.06f));
    handles = Shape::unite(handles, Shape::subtract(p.circle({k * 0.24f, k * 0.2f}, k * 0.11f),
                                                    p.circle({k * 0.24f, k * 0.2f}, k * 0.06f)));
    glyph(p, Shape::unite(trophy, handles), kGold);
    out.push_back(menu_piece("icon_trophy", p, 4.f));
  }
}

void slider_and_switch(std::vector<ArtPiece>& out, bool pixels) {
  {  // The track: a dark groove with a faint rim.
    Pen p = menu_pen({400.f, 28.f}, 6.f, pixels);
    const Shape groove = p.rect({0.f, 0.f}, {200.f, 14.f}, 14.f);
    p.fill(groove, p.vertical(14.f, -14.f, {{0.f, hex(0x02030a)}, {1.f, hex(0x10163a)}}));
    p.stroke(groove, p.px(2.f), hex(0x3a4680));
    out.push_back(menu_piece("slider_track", p, 3.f, 0.f));
  }
  {  // The lit part, cut to the value (nine-sliced: its round ends keep their shape).
    Pen p = menu_pen({400.f, 20.f}, 0.f, pixels);
    const Shape lit = p.rect({0.f, 0.f}, {200.f, 10.f}, 10.f);
    p.fill(lit, p.linear({-200.f, 0.f}, {200.f, 0.f}, {{0.f, kBlue}, {0.5f, kCyan}, {1.f, whiten(kCyan, 0.5f)}}));
    p.fill(p.rect({0.f, 4.f}, {194.f, 2.5f}, 2.5f), kWhite.with_alpha(0.5f));
    out.push_back(menu_piece("slider_fill", p, 1.f, 0.f));
  }
  {  // The knob: a lit disc with a cyan halo.
    Pen p = menu_pen({60.f, 60.f}, 10.f, pixels);
    const Shape knob = p.circle({0.f, 0.f}, 24.f);
    p.fill(knob, p.radial({-6.f, 8.f}, 30.f, {{0.f, kWhite}, {0.6f, hex(0xbdf6ff)}, {1.f, hex(0x4a8ab8)}}));
    p.stroke(knob, p.px(3.f), kCyan);
    p.shine_stroke(knob, p.px(6.f), kCyan, 1.2f);
    p.fill(p.circle({0.f, 0.f}, 8.f), kCyan.with_alpha(0.6f));
    out.push_back(menu_piece("slider_knob", p, 5.f));
  }
  for (int on = 1; on >= 0; --on) {  // The switch: a pill with its knob at the right (on) or left.
    Pen p = menu_pen({120.f, 56.f}, 10.f, pixels);
    const Shape pill = p.rect({0.f, 0.f}, {60.f, 28.f}, 28.f);
    const Color col = on ? kGreen : hex(0x4a5480);
    p.fill(pill, p.vertical(28.f, -28.f,
                            {{0.f, lerp(hex(0x0a0e24), col, on ? 0.55f : 0.2f)},
                             {1.f, lerp(hex(0x05060f), col, on ? 0.3f : 0.1f)}}));
    p.stroke(pill, p.px(3.f), whiten(col, 0.25f));
    if (on) p.shine_stroke(pill, p.px(6.f), col, 1.f);
    const vec2 at{on ? 32.f : -32.f, 0.f};
    const Shape knob = p.circle(at, 21.f);
    p.fill(knob,
           p.radial(at + vec2(-5.f, 6.f), 26.f, {{0.f, kWhite}, {1.f, on ? whiten(kGreen, 0.3f) : hex(0x8a94c8)}}));
    if (on) p.shine(knob, kGreen, 0.6f);
    out.push_back(menu_piece(on ? "switch_on" : "switch_off", p, 5.f));
  }
}

}  // namespace

void make_menu(std::vector<ArtPiece>& out, bool pixels, int part) {
  if (part == 0)
    title(out, pixels);
  else
    icons(out, pixels), slider_and_switch(out, pixels);
}

}  // namespace sd::art
