#include "platform/raster/canvas.hpp"

#include <algorithm>
#include <cmath>

namespace sd::raster {

Canvas::Canvas(int width, int height, bool with_pixels)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {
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
      dst[3] = std::min(1.f, dst[3] + src.a * k);
      break;
    case Blend::Erase: {
      const float keep = 1.f - src.a * k;
      for (int c = 0; c < 4; ++c) dst[c] *= keep;
      break;
    }
  }
}

// Runs `coverage(p)` (0..1) over every pixel the box touches, once per wrapped copy.
template <class Coverage>
void Canvas::cover(Box box, const Paint& paint, Blend blend, float opacity, Coverage&& coverage) {
  if (px_.empty() || box.empty() || opacity <= 0.f) return;
  const int nx = wrap_x_ ? 1 : 0;
  const int ny = wrap_y_ ? 1 : 0;
  for (int oy = -ny; oy <= ny; ++oy) {
    for (int ox = -nx; ox <= nx; ++ox) {
      const vec2 shift(static_cast<float>(ox * width_), static_cast<float>(oy * height_));
      const int x0 = std::max(0, static_cast<int>(std::floor(box.min.x + shift.x)) - 1);
      const int y0 = std::max(0, static_cast<int>(std::floor(box.min.y + shift.y)) - 1);
      const int x1 = std::min(width_, static_cast<int>(std::ceil(box.max.x + shift.x)) + 1);
      const int y1 = std::min(height_, static_cast<int>(std::ceil(box.max.y + shift.y)) + 1);
      for (int y = y0; y < y1; ++y) {
        float* row = px_.data() + static_cast<std::size_t>(y) * width_ * 4;
        for (int x = x0; x < x1; ++x) {
          // The shape's own coordinates of this pixel's centre.
          const vec2 p(static_cast<float>(x) + 0.5f - shift.x, static_cast<float>(y) + 0.5f - shift.y);
          const float k = coverage(p);
          if (k <= 0.f) continue;
          blend_pixel(row + x * 4, paint.at(p), std::min(k, 1.f) * opacity, blend);
        }
      }
    }
  }
}

void Canvas::fill(const Shape& s, const Paint& paint, Blend blend, float opacity) {
  cover(s.bounds(), paint, blend, opacity, [&](vec2 p) { return 0.5f - s.distance(p); });
}

void Canvas::stroke(const Shape& s, float width, const Paint& paint, Blend blend, float opacity) {
  const float half = width * 0.5f;
  cover(s.bounds().grown(half + 1.f), paint, blend, opacity,
        [&](vec2 p) { return 0.5f - (std::abs(s.distance(p)) - half); });
}

void Canvas::glow(const Shape& s, float radius, const Paint& paint, float strength, Blend blend) {
  if (radius <= 0.f) return;
  const float reach = radius * 6.f;
  cover(s.bounds().grown(reach), paint, blend, strength, [&](vec2 p) {
    const float d = s.distance(p);
    if (d <= 0.f) return 1.f;
    if (d >= reach) return 0.f;
    const float fade = 1.f - d / reach;
    return std::exp(-d / radius) * fade * fade;
  });
}

void Canvas::blur(float sigma) {
  if (px_.empty() || sigma <= 0.f) return;
  // Three box passes of width w have variance (w² − 1) / 4 together.
  const float radius = (std::sqrt(4.f * sigma * sigma + 1.f) - 1.f) * 0.5f;
  const int whole = static_cast<int>(std::floor(radius));
  const float frac = radius - static_cast<float>(whole);
  const float norm = 1.f / (2.f * radius + 1.f);
  // Each pass is a box of half width `whole` + `frac`: `frac` weights the two samples just
  // outside the whole-pixel window, so the radius need not be whole. Prefix sums keep a pass
  // linear in the line length whatever the radius.

  for (int dir = 0; dir < 2; ++dir) {
    const bool horizontal = dir == 0;
    const int n = horizontal ? width_ : height_;
    const int lines = horizontal ? height_ : width_;
    const bool wrap = horizontal ? wrap_x_ : wrap_y_;
    const std::size_t step = horizontal ? 4 : static_cast<std::size_t>(width_) * 4;
    const int pad = whole + 1;
    std::vector<double> prefix(static_cast<std::size_t>(n + 2 * pad + 1));
    std::vector<float> ext(static_cast<std::size_t>(n + 2 * pad));
    for (int pass = 0; pass < 3; ++pass) {
      for (int line = 0; line < lines; ++line) {
        float* base = px_.data() + (horizontal ? static_cast<std::size_t>(line) * width_ * 4
                                               : static_cast<std::size_t>(line) * 4);
        for (int c = 0; c < 4; ++c) {
          for (int i = -pad; i < n + pad; ++i) {
            int j = i;
            if (wrap) j = ((i % n) + n) % n;
            ext[static_cast<std::size_t>(i + pad)] = (j >= 0 && j < n) ? base[static_cast<std::size_t>(j) * step + c] : 0.f;
          }
          prefix[0] = 0.0;
          for (std::size_t k = 0; k < ext.size(); ++k) prefix[k + 1] = prefix[k] + ext[k];
          for (int i = 0; i < n; ++i) {
            const int e = i + pad;  // index of sample i in ext
            double sum = prefix[static_cast<std::size_t>(e + whole + 1)] - prefix[static_cast<std::size_t>(e - whole)];
            sum += frac * (ext[static_cast<std::size_t>(e - whole - 1)] + ext[static_cast<std::size_t>(e + whole + 1)]);
            base[static_cast<std::size_t>(i) * step + c] = static_cast<float>(sum * norm);
          }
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
      blend_pixel(px_.data() + (static_cast<std::size_t>(dy) * width_ + dx) * 4, Color{s[0], s[1], s[2], s[3]},
                  opacity, blend);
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
      const Color c = Color{s[0] / 255.f, s[1] / 255.f, s[2] / 255.f, s[3] / 255.f}.premultiplied();
      blend_pixel(px_.data() + (static_cast<std::size_t>(dy) * width_ + dx) * 4, c, 1.f, Blend::Over);
    }
  }
}

void Canvas::tint(const Paint& paint) {
  for (int y = 0; y < height_ && !px_.empty(); ++y) {
    for (int x = 0; x < width_; ++x) {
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
  auto to8 = [](float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.f)); };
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
