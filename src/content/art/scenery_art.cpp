// Scenery: three seamless vertically tiling backgrounds, a planet and decorations.
#include <cmath>
#include <string>

#include "content/art/palette.hpp"
#include "content/art/pen.hpp"
#include "content/art/pieces.hpp"
#include "platform/raster/noise.hpp"

namespace sd::art {

namespace {
using namespace palette;
using raster::fractal_noise;
using raster::hash01;
constexpr float kTau = 6.2831853f;

// Backgrounds are as wide as the view (5.625 units) and twice as high as wide, so one tile
// spans 11.25 units of scrolling.
constexpr int kBgWidth = 512;
constexpr int kBgHeight = 1024;
// 512 / 5.625 is about 91 pixels per unit, and 1024 / 91 gives the 11.25 units of height.
constexpr float kBgPixelsPerUnit = static_cast<float>(kBgWidth) / 5.625f;

struct Sky {
  Color base;
  Color cloud_a;
  Color cloud_b;
  Color star_tint;
  // CloudField adds 1 to 9 to this for its noise layers, so keep seeds at least 10 apart or two
  // skies can share a layer.
  std::uint32_t seed;
};

const Sky kSkies[kBackgrounds] = {
    {hex(0x060818), hex(0x5a1fa8), hex(0xd02a8c), hex(0xd8c8ff), 11u},  // violet and magenta
    {hex(0x03101a), hex(0x0f5f8c), hex(0x1fb3a0), hex(0xc8f4ff), 23u},  // teal and blue
    {hex(0x0e0610), hex(0x8c1f3a), hex(0xd86a1f), hex(0xffe0c8), 37u},  // crimson and ember
};

// A coarse field of nebula density and hue, tiled, sampled bilinearly: clouds are soft, so a
// quarter resolution is plenty and keeps start-up quick.
struct CloudField {
  // These have to stay ahead of the vectors: members are initialised in declaration order, and the
  // vector sizes are computed from w and h.
  int w, h;
  std::vector<float> density, hue, dust;

  static std::size_t cells(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  }
  CloudField(int width, int height, std::uint32_t seed)
      : w(width), h(height), density(cells(w, h)), hue(cells(w, h)), dust(cells(w, h)) {
    const float cell = static_cast<float>(w) / 4.f;  // four noise cells across
    const glm::ivec2 period(4, h * 4 / w);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const vec2 q(static_cast<float>(x) / cell, static_cast<float>(y) / cell);
        // A warped fractal: the first field displaces the lookup of the second, for wisps.
        const float wx = fractal_noise(q, period, 2, seed + 1u),
                    wy = fractal_noise(q + vec2(5.2f, 1.3f), period, 2, seed + 2u);
        const vec2 warped = q + vec2(wx - 0.5f, wy - 0.5f) * 1.6f;
        float d = fractal_noise(warped, period, 4, seed + 3u);
        d = raster::clamp01((d - 0.38f) * 2.1f);
        density[y * w + x] = d * d * (3.f - 2.f * d);
        hue[y * w + x] = fractal_noise(q * 0.5f + vec2(9.1f, 0.f), period / 2, 2, seed + 4u);
        dust[y * w + x] = fractal_noise(q * 4.f, period * 4, 2, seed + 9u);
      }
    }
  }

  // Bilinear, wrapping on both axes; (u, v) in field cells.
  void sample(vec2 uv, float& d, float& hh, float& fine) const {
    const float fx = std::floor(uv.x), fy = std::floor(uv.y);
    const float tx = uv.x - fx, ty = uv.y - fy;
    // Lookups can start half a cell before the first column: canvas x = 0.5 gives -0.375, which
    // blends 37.5% of cell 127 with 62.5% of cell 0.
    auto wrap = [](int v, int n) { return v < 0 ? v + n : (v >= n ? v - n : v); };  // one step at most
    const int xa = wrap(static_cast<int>(fx), w), xb = wrap(xa + 1, w);
    // Rows are held as offsets already multiplied by w, so ya / w recovers the row before stepping
    // to the next one.
    const int ya = wrap(static_cast<int>(fy), h) * w, yb = wrap(ya / w + 1, h) * w;
    auto mix = [&](const std::vector<float>& f) {
      const float a = f[ya + xa], b = f[ya + xb], c = f[yb + xa], e = f[yb + xb];
      return (a + (b - a) * tx) + ((c + (e - c) * tx) - (a + (b - a) * tx)) * ty;
    };
    d = mix(density);
    hh = mix(hue);
    fine = mix(dust);
  }
};

// The caller sets wrapping on the canvas first, so that stars crossing an edge continue on the
// opposite side. Base, clouds, stars and glints are painted in that order, and the bloom is added
// last.
void draw_sky(Canvas& c, const Sky& sky) {
  const float W = static_cast<float>(c.width()), H = static_cast<float>(c.height());
  c.clear(sky.base);
  // Leaving here also skips building the noise field, which is useless without pixels.
  if (!c.has_pixels()) return;
  const int scale = 4;
  const CloudField field(c.width() / scale, c.height() / scale, sky.seed);
  c.fill(Shape::rounded_rect({W * 0.5f, H * 0.5f}, {W * 0.5f, H * 0.5f}, 0.f), Paint::custom([&](vec2 p) {
           float d, hh, fine;
           // The half-cell shift places each field sample at the centre of its 4 × 4 pixel block.
           field.sample(p / static_cast<float>(scale) - vec2(0.5f), d, hh, fine);
           // Clouds, over a faint veil of fine dust.
           const float veil = raster::clamp01(fine - 0.45f) * 0.25f;
           // Hue noise of 0.3 or less gives pure cloud_a, 0.7 or more pure cloud_b.
           Color col = lerp(sky.cloud_a, sky.cloud_b, raster::clamp01((hh - 0.3f) * 2.5f));
           col = lerp(sky.base, col, 0.2f + 0.8f * d);
           const float a = d * 0.6f;  // kept dim: bullets must read against the clouds
           // Merges two layers into one colour: the cloud at opacity a over the veil, which is
           // tinted cloud_a. With a = 0.3 and veil = 0.1 the total opacity is 0.37 and the cloud
           // colour weighs 0.81. The tiny minimum avoids 0 / 0 where both layers are absent.
           col = lerp(sky.cloud_a, col, a / std::max(a + veil * (1.f - a), 1e-6f));
           col.a = a + veil * (1.f - a);
           return col;
         }));
  // Stars: many faint dots, fewer bright ones, a handful with glints; all wrap at the seam.
  Canvas bloom(c.width() / 2, c.height() / 2);  // half size: it is blurred anyway
  bloom.set_wrap(true, true);
  for (int i = 0; i < 520; ++i) {
    // The second hash argument separates the random values: stars use 1 to 4 and glints 11 to 13,
    // so glints do not land on the stars of the same index.
    const vec2 at(hash01(i, 1, sky.seed) * W, hash01(i, 2, sky.seed) * H);
    const float k = hash01(i, 3, sky.seed);
    // One k drives brightness and size together. k = 0.5 gives only 0.34 brightness and a radius
    // of 0.73, k = 1 gives 1 and 1.55.
    const float b = 0.25f + 0.75f * k * k * k;
    const float r = 0.45f + 1.1f * k * k;
    const Color tint = lerp(sky.star_tint, hash01(i, 4, sky.seed) < 0.5f ? sky.cloud_b : kWhite, 0.3f);
    c.fill(Shape::circle(at, r), whiten(tint, 0.4f).with_alpha(b));
    // Positions are halved for the half-size canvas but the radius is not, so the glow is 2.2
    // times as wide as the star even before the blur.
    if (k > 0.8f) bloom.fill(Shape::circle(at * 0.5f, r * 1.1f), tint, Blend::Add, b * 0.7f);
  }
  for (int i = 0; i < 10; ++i) {
    const vec2 at(hash01(i, 11, sky.seed) * W, hash01(i, 12, sky.seed) * H);
    const float len = 7.f + 9.f * hash01(i, 13, sky.seed);
    for (float a : {0.f, 90.f}) {
      const float r = a * kTau / 360.f;
      const vec2 d(std::cos(r), std::sin(r));
      c.fill(Shape::capsule(at - d * len, at + d * len, 0.6f),
             Paint::radial(at, len, {{0.f, kWhite}, {1.f, sky.star_tint.with_alpha(0.f)}}), Blend::Add);
    }
    c.fill(Shape::circle(at, 1.8f), kWhite);
    bloom.fill(Shape::circle(at * 0.5f, 2.f), sky.star_tint, Blend::Add, 0.8f);
  }
  bloom.blur(1.5f);
  c.composite_stretched(bloom, Blend::Add);
}
}  // namespace

// look indexes kSkies directly, so it must lie between 0 and kBackgrounds - 1.
void make_backgrounds(std::vector<ArtPiece>& out, bool pixels, int look) {
  Canvas c(kBgWidth, kBgHeight, pixels);
  c.set_wrap(true, true);
  draw_sky(c, kSkies[look]);
  out.push_back(ArtPiece{background_name(look), c.to_image(), kBgPixelsPerUnit, {0.5f, 0.5f}, ArtKind::Background});
}

void make_map_background(std::vector<ArtPiece>& out, bool pixels) {
  Canvas c(kBgWidth, kBgHeight, pixels);
  c.set_wrap(true, true);
  // A deep blue sky with violet clouds, under the faint grid of a star chart.
  draw_sky(c, {hex(0x040a1e), hex(0x1c4cb0), hex(0x8a3ad0), hex(0xd0e4ff), 53u});
  if (c.has_pixels()) {
    const float W = static_cast<float>(kBgWidth), H = static_cast<float>(kBgHeight);
    constexpr int kCell = 64;  // divides both sides, so the grid tiles
    static_assert(kBgWidth % (2 * kCell) == 0 && kBgHeight % (2 * kCell) == 0);
    for (int i = 0; i < kBgWidth / kCell; ++i) {
      const float x = static_cast<float>(i * kCell);
      c.fill(Shape::rounded_rect({x, H * 0.5f}, {0.6f, H * 0.5f + 2.f}, 0.f), hex(0x5fb8ff), Blend::Add, 0.06f);
    }
    for (int j = 0; j < kBgHeight / kCell; ++j) {
      const float y = static_cast<float>(j * kCell);
      c.fill(Shape::rounded_rect({W * 0.5f, y}, {W * 0.5f + 2.f, 0.6f}, 0.f), hex(0x5fb8ff), Blend::Add, 0.06f);
    }
    // A cross at every other crossing.
    for (int j = 0; j < kBgHeight / (2 * kCell); ++j)
      for (int i = 0; i < kBgWidth / (2 * kCell); ++i) {
        const float x = static_cast<float>(i * 2 * kCell), y = static_cast<float>(j * 2 * kCell);
        c.fill(Shape::rounded_rect({x, y}, {5.f, 0.7f}, 0.f), hex(0x8fd8ff), Blend::Add, 0.18f);
        c.fill(Shape::rounded_rect({x, y}, {0.7f, 5.f}, 0.f), hex(0x8fd8ff), Blend::Add, 0.18f);
      }
  }
  out.push_back(ArtPiece{"map_background", c.to_image(), kBgPixelsPerUnit, {0.5f, 0.5f}, ArtKind::Background});
}

namespace {
void planet(Pen& p) {
  const float R = 1.1f;
  const Shape disc = p.circle({0.f, 0.f}, R);
  // Atmosphere halo first, under the disc.
  p.glow(disc, p.px(0.06f), hex(0x3fa0ff, 0.8f), 0.9f);
  const vec2 centre = p.at(0.f, 0.f);
  const float rpx = p.px(R);
  // The callback works in canvas pixels, so the centre and radius are converted beforehand and
  // captured by value.
  p.fill(disc, Paint::custom([=](vec2 q) {
           const vec2 n2 = (q - centre) / rpx;  // −1..1 across the disc, y down
           // Height of a unit sphere over this point: 1 in the middle, 0 at the limb. The max
           // covers edge pixels just outside the disc, where the root would be of a negative
           // number.
           const float z = std::sqrt(std::max(0.f, 1.f - glm::dot(n2, n2)));
           // Bands follow latitude, bent by turbulence; the sphere squeezes them towards the limb.
           const float lat = n2.y;
           // Dividing by 0.5 + z raises the sideways frequency from about 1.07 at the centre to
           // 3.2 at the limb, so the pattern seems to curve away.
           const float turb = fractal_noise(vec2(n2.x * 1.6f / (0.5f + z), lat * 3.f) + vec2(3.f), {0, 0}, 5, 71u);
           const float band = 0.5f + 0.5f * std::sin(lat * 10.f + turb * 4.f);
           Color surf = lerp(hex(0x1c2170), hex(0x3fb4dc), band * band);
           surf = lerp(surf, hex(0xb8f0ff), raster::clamp01((band - 0.85f) * 4.f) * 0.6f);
           surf = lerp(surf, hex(0xd04aa0), raster::clamp01((turb - 0.66f) * 5.f) * 0.8f);
           // Light from the upper left, and a soft terminator.
           const glm::vec3 normal(n2.x, -n2.y, z);
           // The normal has y flipped to point up, matching the light direction; surfaces turned
           // away clamp to 0 and keep only the 0.06 base light.
           const float lit = std::max(0.f, glm::dot(normal, glm::normalize(glm::vec3(-0.55f, 0.6f, 0.6f))));
           const float shade = 0.06f + 1.05f * std::pow(lit, 1.1f);
           Color out = surf.scaled(shade);
           // Rim light of the atmosphere.
           const float rim = std::pow(1.f - z, 3.f);
           // Mixed in after shading, so the night side keeps its bright edge too: 70% at the limb,
           // under 9% where z is 0.5.
           out = lerp(out, hex(0x8fe8ff), rim * 0.7f);
           out.a = 1.f;
           return out;
         }));
  p.stroke(disc, 1.5f, hex(0x9ff0ff), Blend::Add, 0.6f);
  p.shine_stroke(disc, p.px(0.05f), hex(0x3fa0ff), 0.8f);
}

void asteroid(Pen& p, int n, float r) {
  std::vector<vec2> pts;
  const int sides = 11;
  for (int i = 0; i < sides; ++i) {
    const float a = kTau * static_cast<float>(i) / static_cast<float>(sides);
    const float k = 0.72f + 0.28f * hash01(i, n, 5u);
    pts.push_back(vec2(std::cos(a), std::sin(a)) * r * k);
  }
  const Shape rock = Shape::offset(p.poly(pts), p.px(r * 0.06f));
  p.fill(rock, p.radial({-r * 0.3f, r * 0.35f}, r * 1.4f,
                        {{0.f, hex(0x6a6488)}, {0.6f, hex(0x2c2840)}, {1.f, hex(0x0e0c18)}}));
  for (int c = 0; c < 4; ++c) {
    const float a = kTau * (static_cast<float>(c) + hash01(c, n, 6u) * 0.6f) / 4.f;
    const vec2 at = vec2(std::cos(a), std::sin(a)) * r * (0.2f + 0.4f * hash01(c, n, 7u));
    const float cr = r * (0.1f + 0.12f * hash01(c, n, 8u));
    p.fill(p.circle(at, cr),
           p.radial(at + vec2(cr * 0.3f, -cr * 0.3f), cr, {{0.f, hex(0x14121f)}, {1.f, hex(0x3c3754)}}));
    p.stroke(p.circle(at, cr), 1.f, hex(0x8a84a8), Blend::Over, 0.35f);
  }
  p.stroke(rock, 1.5f, p.linear({-r, r}, {r, -r}, {{0.f, hex(0x9ad8ff, 0.9f)}, {0.5f, hex(0x9ad8ff, 0.f)}}));
}

void wisp(Pen& p, int n, Color a, Color b) {
  if (!p.live()) return;
  const vec2 half = p.half_extent();
  const vec2 c0 = p.at(-half.x, half.y);
  const float pw = p.px(half.x * 2.f), ph = p.px(half.y * 2.f);
  p.fill(
      p.rect({0.f, 0.f}, half), Paint::custom([=](vec2 q) {
        const vec2 uv = (q - c0) / vec2(pw, ph);  // 0..1
        const vec2 e = (uv - vec2(0.5f)) * 2.f;
        const float fall = raster::clamp01(1.f - glm::dot(e, e));
        const float d = fractal_noise(uv * vec2(4.f, 3.f) + vec2(static_cast<float>(n) * 7.f, 0.f), {0, 0}, 5, 90u + n);
        const float v = raster::clamp01((d - 0.3f) * 2.2f) * fall;
        Color col = lerp(a, b, uv.x);
        col.a = v * 0.85f;
        return col;
      }));
}

void twinkle(Pen& p, Color col, float r) {
  const Shape cross = p.star({0.f, 0.f}, 4, r, r * 0.12f);
  p.fill(cross, p.radial({0.f, 0.f}, r, {{0.f, kWhite}, {0.4f, whiten(col, 0.5f)}, {1.f, col.with_alpha(0.2f)}}));
  p.fill(p.star({0.f, 0.f}, 4, r * 0.5f, r * 0.08f, 45.f), kWhite.with_alpha(0.6f));
  p.shine(p.circle({0.f, 0.f}, r * 0.25f), col, 1.f);
}
}  // namespace

void make_scenery(std::vector<ArtPiece>& out, bool pixels) {
  {
    Pen p = Pen::sized({2.2f, 2.2f}, kWorldPixelsPerUnit, 24.f, pixels);
    planet(p);
    out.push_back(world_piece("planet", p, 8.f));
  }
  const float rocks[] = {0.32f, 0.22f, 0.45f};
  for (int i = 0; i < 3; ++i) {
    Pen p = Pen::sized({2.f * rocks[i], 2.f * rocks[i]}, kWorldPixelsPerUnit, 6.f, pixels);
    asteroid(p, i, rocks[i]);
    // asteroid puts nothing on the bloom canvas, hence the strength of 0.
    out.push_back(world_piece("asteroid_" + std::to_string(i), p, 3.f, 0.f));
  }
  const Color wisps[2][2] = {{kViolet, kMagenta}, {kBlue, kCyan}};
  for (int i = 0; i < 2; ++i) {
    Pen p = Pen::sized({3.f, 2.f}, kWorldPixelsPerUnit * 0.5f, 0.f, pixels);  // soft: half resolution
    wisp(p, i, wisps[i][0], wisps[i][1]);
    ArtPiece piece = world_piece("nebula_wisp_" + std::to_string(i), p, 1.f, 0.f);
    // Has to equal the scale the pen was made with, or the piece would not measure 3 × 2 units in
    // the world.
    piece.pixels_per_unit = kWorldPixelsPerUnit * 0.5f;
    out.push_back(std::move(piece));
  }
  const Color twinkles[2] = {kCyan, kGold};
  for (int i = 0; i < 2; ++i) {
    Pen p = Pen::sized({0.34f, 0.34f}, kWorldPixelsPerUnit, 6.f, pixels);
    twinkle(p, twinkles[i], 0.16f);
    out.push_back(world_piece("star_small_" + std::to_string(i), p, 3.f));
  }
}

}  // namespace sd::art
