#include "platform/raster/canvas.hpp"

#include <algorithm>
#include <cmath>

namespace sd::raster {

Canvas::Canvas(int width, int height, bool with_pixels) : width_(std::max(width, 0)), height_(std::max(height, 0)) {
  if (with_pixels) px_.assign(static_cast<std::size_t>(width_) * height_ * 4, 0.f);
}

void Canvas::clear(Color c) {
  const Color p = c.premultiplied();
  for (std::size_t i = 0; i < px_.size(); i += 4) {
    px_[i] = p.r;
    px_[i + 1] = p.g;
    px_[i + 2] = p.b;
    px_[i + 3] = p.a;
  }
}

// `src` must already be premultiplied, so scaling its four channels by `k` acts as partial
// coverage. With source alpha 0.5 and `k` 0.5, Over adds a quarter of alpha and keeps 0.75 of the
// destination, so an opaque pixel stays at 0.25 + 0.75 = 1.
void Canvas::blend_pixel(float* dst, const Color& src, float k, Blend blend) {
  switch (blend) {
    case Blend::Over: {
      const float keep = 1.f - src.a * k;
      dst[0] = src.r * k + dst[0] * keep;
      dst[1] = src.g * k + dst[1] * keep;
      dst[2] = src.b * k + dst[2] * keep;
      dst[3] = src.a * k + dst[3] * keep;
      break;
    }
    case Blend::Add:
      dst[0] += src.r * k;
      dst[1] += src.g * k;
      dst[2] += src.b * k;
      // Only alpha is capped. Colour may grow past 1 so that overlapping lights keep their sum
      // until `to_image` clamps it.
      dst[3] = std::min(1.f, dst[3] + src.a * k);
      break;
    case Blend::Erase: {
      const float keep = 1.f - src.a * k;
      // Colour shrinks together with alpha, which keeps the pixel premultiplied; the source's own
      // colour plays no part.
      for (int c = 0; c < 4; ++c) dst[c] *= keep;
      break;
    }
  }
}

// Runs a coverage rule over every pixel the box touches, once per wrapped copy. The rule gives
// `at(p)` (0..1) for a pixel centre and `tile(d, slack)`, which classifies an 8 × 8 tile from
// the distance at its centre: −1 nothing covered, 1 all fully covered, 0 look at each pixel.
// Distances change by at most one pixel per pixel, so `slack` (a little more than the tile's
// half diagonal) bounds how far any pixel of the tile can differ from the centre.
template <class Coverage>
void Canvas::cover(const Shape& s, Box box, const Paint& paint, Blend blend, float opacity, Coverage&& rule) {
  if (px_.empty() || box.empty() || opacity <= 0.f) return;
  constexpr int kTile = 8;
  constexpr float kSlack = 1.5f * 5.6569f + 0.5f;  // generous: approximate fields may be a little steeper
  const int nx = wrap_x_ ? 1 : 0;
  const int ny = wrap_y_ ? 1 : 0;
  for (int oy = -ny; oy <= ny; ++oy) {
    for (int ox = -nx; ox <= nx; ++ox) {
      const vec2 shift(static_cast<float>(ox * width_), static_cast<float>(oy * height_));
      const int x0 = std::max(0, static_cast<int>(std::floor(box.min.x + shift.x)) - 1);
      const int y0 = std::max(0, static_cast<int>(std::floor(box.min.y + shift.y)) - 1);
      const int x1 = std::min(width_, static_cast<int>(std::ceil(box.max.x + shift.x)) + 1);
      const int y1 = std::min(height_, static_cast<int>(std::ceil(box.max.y + shift.y)) + 1);
      for (int ty = y0; ty < y1; ty += kTile) {
        for (int tx = x0; tx < x1; tx += kTile) {
          const int ex = std::min(tx + kTile, x1), ey = std::min(ty + kTile, y1);
          const vec2 mid(static_cast<float>(tx + ex) * 0.5f - shift.x, static_cast<float>(ty + ey) * 0.5f - shift.y);
          const int kind = rule.tile(s.distance(mid), kSlack);
          if (kind < 0) continue;
          for (int y = ty; y < ey; ++y) {
            float* row = px_.data() + static_cast<std::size_t>(y) * width_ * 4;
            for (int x = tx; x < ex; ++x) {
              // The shape's own coordinates of this pixel's centre.
              const vec2 p(static_cast<float>(x) + 0.5f - shift.x, static_cast<float>(y) + 0.5f - shift.y);
              const float k = kind > 0 ? 1.f : rule.at(p);
              if (k <= 0.f) continue;
              blend_pixel(row + static_cast<std::size_t>(x) * 4, paint.at(p), std::min(k, 1.f) * opacity, blend);
            }
          }
        }
      }
    }
  }
}

namespace {
struct FillCover {
  const Shape& s;
  // A one-pixel ramp across the outline: distance −0.5 gives 1, 0 gives 0.5 and +0.5 gives 0.
  // Values outside 0..1 are left for `cover` to limit.
  float at(vec2 p) const { return 0.5f - s.distance(p); }
  // The 0.5 is half of the ramp in `at`. With a slack of about 8.99, a tile is skipped beyond a
  // centre distance of 9.49 and taken as solid below −9.49.
  int tile(float d, float slack) const { return d > slack + 0.5f ? -1 : (d < -slack - 0.5f ? 1 : 0); }
};
struct StrokeCover {
  const Shape& s;
  float half;
  // Taking the absolute distance turns the outline into the middle of a band. For a width of 3,
  // `half` is 1.5, so coverage is 1 at distance 1, 0.5 at 1.5 and 0 at 2, on both sides.
  float at(vec2 p) const { return 0.5f - (std::abs(s.distance(p)) - half); }
  int tile(float d, float slack) const {
    if (std::abs(d) - half > slack + 0.5f) return -1;
    return std::abs(d) + slack < half - 0.5f ? 1 : 0;
  }
};
struct GlowCover {
  const Shape& s;
  float radius, reach;
  float at(vec2 p) const {
    const float d = s.distance(p);
    if (d <= 0.f) return 1.f;
    if (d >= reach) return 0.f;
    // The exponential alone never reaches zero, so the squared fade brings it smoothly down to
    // nothing at `reach` and no rim shows. For radius 10 and reach 60, distance 10 gives about
    // 0.368 × 0.694 = 0.255.
    const float fade = 1.f - d / reach;
    return std::exp(-d / radius) * fade * fade;
  }
  // No half-pixel margin is needed here, because `at` is exactly 1 from the outline inwards and
  // exactly 0 from `reach` outwards.
  int tile(float d, float slack) const { return d > reach + slack ? -1 : (d < -slack ? 1 : 0); }
};
}  // namespace

void Canvas::fill(const Shape& s, const Paint& paint, Blend blend, float opacity) {
  cover(s, s.bounds(), paint, blend, opacity, FillCover{s});
}

void Canvas::stroke(const Shape& s, float width, const Paint& paint, Blend blend, float opacity) {
  const float half = width * 0.5f;
  // The shape's box encloses only its inside, while half of the band lies outside it.
  cover(s, s.bounds().grown(half + 1.f), paint, blend, opacity, StrokeCover{s, half});
}

void Canvas::glow(const Shape& s, float radius, const Paint& paint, float strength, Blend blend) {
  // The rule divides by `radius`, so zero must not get past this point.
  if (radius <= 0.f) return;
  const float reach = radius * 6.f;
  cover(s, s.bounds().grown(reach), paint, blend, strength, GlowCover{s, radius, reach});
}

void Canvas::blur(float sigma) {
  if (px_.empty() || sigma <= 0.f) return;
  // Three box passes of width w have variance (w² − 1) / 4 together. Each pass is a box of
  // half width `whole` + `frac`: `frac` weights the two samples just outside the whole-pixel
  // window, so the radius need not be whole. Running sums keep a pass linear in the line
  // length whatever the radius; all four channels go together.
  const float radius = (std::sqrt(4.f * sigma * sigma + 1.f) - 1.f) * 0.5f;
  // For sigma 2 the radius is (√17 − 1) / 2 ≈ 1.56, so `whole` is 1 and `frac` about 0.56. The
  // weights add up to 3 + 2 × 0.56 ≈ 4.12, and `norm` is the inverse of that, so a flat area keeps
  // its value.
  const int whole = static_cast<int>(std::floor(radius));
  const float frac = radius - static_cast<float>(whole);
  const float norm = 1.f / (2.f * radius + 1.f);
  const int pad = whole + 1;

  // Along rows: one extended copy of the row, with wrapped or empty samples on both sides.
  {
    const int n = width_;
    std::vector<float> ext(static_cast<std::size_t>(n + 2 * pad) * 4);
    for (int pass = 0; pass < 3; ++pass) {
      for (int y = 0; y < height_; ++y) {
        float* row = px_.data() + static_cast<std::size_t>(y) * width_ * 4;
        // Results are written back into the row, so the copy preserves the unfiltered samples that
        // later positions still need.
        for (int i = -pad; i < n + pad; ++i) {
          // The second remainder handles negative `i`, and the padding may be longer than the row:
          // with n = 4, i = −6 gives −2, then 2.
          const int j = wrap_x_ ? ((i % n) + n) % n : i;
          float* e = ext.data() + static_cast<std::size_t>(i + pad) * 4;
          if (j >= 0 && j < n) {
            std::copy_n(row + static_cast<std::size_t>(j) * 4, 4, e);
          } else {
            std::fill_n(e, 4, 0.f);
          }
        }
        float sum[4] = {0.f, 0.f, 0.f, 0.f};
        // The running sum starts as the whole-pixel window around sample 0.
        for (int k = -whole; k <= whole; ++k)
          for (int c = 0; c < 4; ++c) sum[c] += ext[static_cast<std::size_t>(pad + k) * 4 + c];
        for (int i = 0; i < n; ++i) {
          // `lo` and `hi` sit one sample outside the window. The padding is just enough: `lo`
          // starts at the first sample of `ext` and `hi` ends at its last.
          const float* lo = ext.data() + static_cast<std::size_t>(i + pad - whole - 1) * 4;
          const float* hi = ext.data() + static_cast<std::size_t>(i + pad + whole + 1) * 4;
          for (int c = 0; c < 4; ++c) {
            row[static_cast<std::size_t>(i) * 4 + c] = (sum[c] + frac * (lo[c] + hi[c])) * norm;
            // Slide the window one sample right: drop the one past its left edge, take in `hi`.
            sum[c] += hi[c] - lo[c + 4];
          }
        }
      }
    }
  }
  // Along columns: whole rows at a time, so memory is read in order.
  {
    const int n = height_;
    const std::size_t w4 = static_cast<std::size_t>(width_) * 4;
    std::vector<float> src(px_.size());
    std::vector<float> sum(w4);
    const std::vector<float> zero(w4, 0.f);
    for (int pass = 0; pass < 3; ++pass) {
      // Rows are overwritten as the pass goes down, so it reads from a snapshot taken afresh for
      // each pass.
      src = px_;
      auto row = [&](int i) -> const float* {
        // Beyond an edge that does not wrap, the shared zero row stands for transparent pixels.
        const int j = wrap_y_ ? ((i % n) + n) % n : i;
        return (j >= 0 && j < n) ? src.data() + static_cast<std::size_t>(j) * w4 : zero.data();
      };
      std::fill(sum.begin(), sum.end(), 0.f);
      for (int k = -whole; k <= whole; ++k) {
        const float* r = row(k);
        for (std::size_t c = 0; c < w4; ++c) sum[c] += r[c];
      }
      for (int i = 0; i < n; ++i) {
        const float* lo = row(i - whole - 1);
        const float* hi = row(i + whole + 1);
        // `drop` is the window's own first row, one below `lo`; it leaves the sum only after this
        // row's output is written.
        const float* drop = row(i - whole);
        float* out = px_.data() + static_cast<std::size_t>(i) * w4;
        for (std::size_t c = 0; c < w4; ++c) {
          out[c] = (sum[c] + frac * (lo[c] + hi[c])) * norm;
          sum[c] += hi[c] - drop[c];
        }
      }
    }
  }
}

void Canvas::composite(const Canvas& src, Blend blend, float opacity, int x, int y) {
  if (px_.empty() || src.px_.empty()) return;
  for (int sy = 0; sy < src.height_; ++sy) {
    const int dy = sy + y;
    if (dy < 0 || dy >= height_) continue;
    for (int sx = 0; sx < src.width_; ++sx) {
      const int dx = sx + x;
      if (dx < 0 || dx >= width_) continue;
      const float* s = src.px_.data() + (static_cast<std::size_t>(sy) * src.width_ + sx) * 4;
      if (s[3] <= 0.f && s[0] <= 0.f && s[1] <= 0.f && s[2] <= 0.f) continue;
      blend_pixel(px_.data() + (static_cast<std::size_t>(dy) * width_ + dx) * 4, Color{s[0], s[1], s[2], s[3]}, opacity,
                  blend);
    }
  }
}

void Canvas::composite_stretched(const Canvas& src, Blend blend, float opacity) {
  if (px_.empty() || src.px_.empty()) return;
  // Source columns and rows under each destination pixel centre, with their weights. Edges
  // clamp, or wrap where this canvas wraps, so a stretched layer tiles like the canvas.
  struct Tap {
    std::size_t a, b;
    float t;
  };
  auto taps = [](int dst, int n, bool wrap, std::size_t stride) {
    std::vector<Tap> out(static_cast<std::size_t>(dst));
    const float k = static_cast<float>(n) / static_cast<float>(dst);
    for (int i = 0; i < dst; ++i) {
      const float f = (static_cast<float>(i) + 0.5f) * k - 0.5f;
      const int i0 = static_cast<int>(std::floor(f));
      auto at = [&](int v) { return wrap ? ((v % n) + n) % n : std::clamp(v, 0, n - 1); };
      out[static_cast<std::size_t>(i)] = {static_cast<std::size_t>(at(i0)) * stride,
                                          static_cast<std::size_t>(at(i0 + 1)) * stride, f - static_cast<float>(i0)};
    }
    return out;
  };
  const std::vector<Tap> cols = taps(width_, src.width_, wrap_x_, 4);
  const std::vector<Tap> rows = taps(height_, src.height_, wrap_y_, static_cast<std::size_t>(src.width_) * 4);
  const float* s = src.px_.data();
  for (int y = 0; y < height_; ++y) {
    const Tap& r = rows[static_cast<std::size_t>(y)];
    float* out = px_.data() + static_cast<std::size_t>(y) * width_ * 4;
    for (int x = 0; x < width_; ++x) {
      const Tap& c = cols[static_cast<std::size_t>(x)];
      const float* p00 = s + r.a + c.a;
      const float* p01 = s + r.a + c.b;
      const float* p10 = s + r.b + c.a;
      const float* p11 = s + r.b + c.b;
      float v[4];
      bool any = false;
      for (int ch = 0; ch < 4; ++ch) {
        const float top = p00[ch] + (p01[ch] - p00[ch]) * c.t;
        const float bottom = p10[ch] + (p11[ch] - p10[ch]) * c.t;
        v[ch] = top + (bottom - top) * r.t;
        any |= v[ch] > 0.f;
      }
      if (any) blend_pixel(out + static_cast<std::size_t>(x) * 4, Color{v[0], v[1], v[2], v[3]}, opacity, blend);
    }
  }
}

void Canvas::draw_image(const Image& img, int x, int y) {
  if (px_.empty() || !img.has_pixels()) return;
  for (int sy = 0; sy < img.height; ++sy) {
    const int dy = sy + y;
    if (dy < 0 || dy >= height_) continue;
    for (int sx = 0; sx < img.width; ++sx) {
      const int dx = sx + x;
      if (dx < 0 || dx >= width_) continue;
      const std::uint8_t* s = img.at(sx, sy);
      if (s[3] == 0) continue;
      const Color c = Color{static_cast<float>(s[0]) / 255.f, static_cast<float>(s[1]) / 255.f,
                            static_cast<float>(s[2]) / 255.f, static_cast<float>(s[3]) / 255.f}
                          .premultiplied();
      blend_pixel(px_.data() + (static_cast<std::size_t>(dy) * width_ + dx) * 4, c, 1.f, Blend::Over);
    }
  }
}

void Canvas::tint(const Paint& paint) {
  for (int y = 0; y < height_ && !px_.empty(); ++y) {
    for (int x = 0; x < width_; ++x) {
      // `Paint::at` returns premultiplied colour, so white at alpha 0.5 halves colour and alpha
      // alike and the pixel stays premultiplied.
      const Color c = paint.at({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
      float* d = px_.data() + (static_cast<std::size_t>(y) * width_ + x) * 4;
      d[0] *= c.r;
      d[1] *= c.g;
      d[2] *= c.b;
      d[3] *= c.a;
    }
  }
}

Color Canvas::pixel(int x, int y) const {
  // Outside the canvas, or without pixels, the answer is transparent black.
  if (px_.empty() || x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  const float* d = px_.data() + (static_cast<std::size_t>(y) * width_ + x) * 4;
  return {d[0], d[1], d[2], d[3]};
}

Image Canvas::to_image() const {
  Image img;
  img.width = width_;
  img.height = height_;
  if (px_.empty()) return img;
  img.rgba.resize(px_.size());
  // To the nearest byte, halves up: what std::lround gives for 0..255, without a library call for
  // every channel of every pixel.
  auto to8 = [](float v) {
    const float x = clamp01(v) * 255.f;
    const int whole = static_cast<int>(x);
    return static_cast<std::uint8_t>(whole + (x - static_cast<float>(whole) >= 0.5f ? 1 : 0));
  };
  for (std::size_t i = 0; i < px_.size(); i += 4) {
    const float r = std::max(px_[i], 0.f), g = std::max(px_[i + 1], 0.f), b = std::max(px_[i + 2], 0.f);
    const float a = std::min(1.f, std::max({px_[i + 3], r, g, b}));
    if (a <= 0.f) {
      img.rgba[i] = img.rgba[i + 1] = img.rgba[i + 2] = img.rgba[i + 3] = 0;
      continue;
    }
    img.rgba[i] = to8(r / a);
    img.rgba[i + 1] = to8(g / a);
    img.rgba[i + 2] = to8(b / a);
    img.rgba[i + 3] = to8(a);
  }
  return img;
}

}  // namespace sd::raster
