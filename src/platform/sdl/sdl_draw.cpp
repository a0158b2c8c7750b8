#include "platform/sdl/sdl_draw.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sd::sdl {

static_assert(sizeof(Color8) == sizeof(SDL_Color), "vertex colours are handed to SDL as they are");
static_assert(offsetof(SDL_Color, r) == 0 && offsetof(SDL_Color, a) == 3);

namespace {

constexpr std::size_t kFramesKeptLists = 120;  // a frame not drawn for this many lists is let go

bool near(float a, float b, float tolerance) { return std::abs(a - b) <= tolerance; }

bool opaque_image(const Image& img) {
  const std::size_t n = static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4;
  for (std::size_t i = 3; i < n; i += 4)
    if (img.rgba[i] != 255) return false;
  return true;
}

std::uint32_t argb(float r, float g, float b, float a) {
  const auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.f, 255.f))); };
  return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Samples an RGBA image at (x, y) texels (texel centres at .5) with bilinear weights over
// premultiplied colours, so that the colour of transparent texels never bleeds in; the result
// is straight alpha. Texels outside [x0, x1) x [y0, y1) are read clamped to it, or wrapped
// vertically when `wrap_y`.
struct Sampler {
  const Image& img;
  int x0, y0, x1, y1;
  bool wrap_y;

  std::uint32_t at(float x, float y) const {
    const float fx = x - 0.5f, fy = y - 0.5f;
    const float bx = std::floor(fx), by = std::floor(fy);
    const float wx = fx - bx, wy = fy - by;
    float acc[4] = {0.f, 0.f, 0.f, 0.f};
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) {
        const float w = (i ? wx : 1.f - wx) * (j ? wy : 1.f - wy);
        if (w <= 0.f) continue;
        const int tx = std::clamp(static_cast<int>(bx) + i, x0, x1 - 1);
        int ty = static_cast<int>(by) + j;
        if (wrap_y) {
          const int h = y1 - y0;
          ty = y0 + ((ty - y0) % h + h) % h;
        } else {
          ty = std::clamp(ty, y0, y1 - 1);
        }
        const std::uint8_t* p = img.at(tx, ty);
        const float a = static_cast<float>(p[3]) * w;
        acc[0] += static_cast<float>(p[0]) * a;
        acc[1] += static_cast<float>(p[1]) * a;
        acc[2] += static_cast<float>(p[2]) * a;
        acc[3] += a;
      }
    if (acc[3] <= 0.f) return 0;
    return argb(acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], acc[3]);
  }
};

// What makes a frame: its picture, size and turn, all whole numbers.
struct FrameKey {
  std::uint64_t uid;
  std::uint32_t version;
  std::int32_t u0, v0, u1, v1;  // texels at the top-left and bottom-right corners
  std::int32_t w, h;            // pixels along the top and left edges
  std::int32_t turn;            // in 1/kTurnSteps of a full turn
  bool mirrored;
};

// The key as the words a frame keeps to tell it from another of the same hash.
std::array<std::int64_t, 6> key_words(const FrameKey& k) {
  const auto pair = [](std::int32_t a, std::int32_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32 |
                                     static_cast<std::uint32_t>(b));
  };
  return {static_cast<std::int64_t>(k.uid),
          pair(static_cast<std::int32_t>(k.version), k.mirrored ? 1 : 0),
          pair(k.u0, k.v0),
          pair(k.u1, k.v1),
          pair(k.w, k.h),
          k.turn};
}

std::uint64_t key_hash(const std::array<std::int64_t, 6>& words) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::int64_t x : words) h = (h ^ static_cast<std::uint64_t>(x)) * 0x100000001b3ull + (h >> 29);
  return h;
}

// x * y / 255, rounded, for bytes.
inline unsigned times(unsigned x, unsigned y) {
  const unsigned t = x * y + 128u;
  return (t + (t >> 8)) >> 8;
}

// Blends premultiplied pixels (blue, green, red, alpha bytes) onto a row of the target, one at
// a time. `k` is the tint for blue, green and red, each times its alpha, and the tint's alpha;
// `plain` when all are 255.
void blend_pixels(std::uint8_t* d, const std::uint8_t* s, int pixels, const unsigned k[4], bool plain, bool add) {
  for (int i = 0; i < pixels; ++i, d += 4, s += 4) {
    if ((s[0] | s[1] | s[2] | s[3]) == 0) continue;
    if (add) {
      for (int j = 0; j < 3; ++j)
        d[j] = static_cast<std::uint8_t>(std::min(255u, d[j] + (plain ? s[j] : times(s[j], k[j]))));
      continue;
    }
    const unsigned a = plain ? s[3] : times(s[3], k[3]);
    for (int j = 0; j < 4; ++j)
      d[j] = static_cast<std::uint8_t>(std::min(255u, (plain ? s[j] : times(s[j], k[j])) + times(d[j], 255u - a)));
  }
}

#if defined(__SSE2__)
// x * y / 255 in 16-bit lanes, as `times`.
inline __m128i times16(__m128i x, __m128i y) {
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// blend_pixels four pixels at a time.
void blend_row(std::uint8_t* d, const std::uint8_t* s, int pixels, const unsigned k[4], bool plain, bool add) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i tint = _mm_set_epi16(static_cast<short>(k[3]), static_cast<short>(k[2]), static_cast<short>(k[1]),
                                     static_cast<short>(k[0]), static_cast<short>(k[3]), static_cast<short>(k[2]),
                                     static_cast<short>(k[1]), static_cast<short>(k[0]));
  const __m128i colour_only = _mm_set1_epi32(0x00ffffff);
  const __m128i full = _mm_set1_epi16(255);
  int i = 0;
  for (; i + 4 <= pixels; i += 4, d += 16, s += 16) {
    __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(src, zero)) == 0xffff) continue;
    __m128i lo = _mm_unpacklo_epi8(src, zero), hi = _mm_unpackhi_epi8(src, zero);
    if (!plain) {
      lo = times16(lo, tint);
      hi = times16(hi, tint);
    }
    const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    __m128i result;
    if (add) {
      result = _mm_adds_epu8(dst, _mm_and_si128(_mm_packus_epi16(lo, hi), colour_only));
    } else {
      // Each pixel's alpha in all four of its lanes.
      const __m128i alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, 0xff), 0xff);
      const __m128i ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, 0xff), 0xff);
      const __m128i dlo = times16(_mm_unpacklo_epi8(dst, zero), _mm_sub_epi16(full, alo));
      const __m128i dhi = times16(_mm_unpackhi_epi8(dst, zero), _mm_sub_epi16(full, ahi));
      result = _mm_packus_epi16(_mm_add_epi16(lo, dlo), _mm_add_epi16(hi, dhi));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), result);
  }
  blend_pixels(d, s, pixels - i, k, plain, add);
}
#else
void blend_row(std::uint8_t* d, const std::uint8_t* s, int pixels, const unsigned k[4], bool plain, bool add) {
  blend_pixels(d, s, pixels, k, plain, add);
}
#endif

void premultiply(const std::uint32_t* from, std::uint32_t* to, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t p = from[i], a = p >> 24;
    to[i] = a << 24 | times(p >> 16 & 0xffu, a) << 16 | times(p >> 8 & 0xffu, a) << 8 | times(p & 0xffu, a);
  }
}
}  // namespace

bool quad_shape(const Vertex v[4], QuadShape& out) {
  const Vec2 p0 = v[0].position, e1 = v[1].position - p0, e2 = v[3].position - p0;
  const float w = std::hypot(e1.x, e1.y), h = std::hypot(e2.x, e2.y);
  if (!(w > 0.f) || !(h > 0.f) || !std::isfinite(w) || !std::isfinite(h)) return false;
  const Vec2 far = p0 + e1 + e2;
  const float tolerance = 0.05f + 1e-3f * (w + h);
  if (!near(far.x, v[2].position.x, tolerance) || !near(far.y, v[2].position.y, tolerance)) return false;
  if (std::abs(e1.x * e2.x + e1.y * e2.y) > 2e-3f * w * h) return false;
  const Vec2 a = v[0].uv, c = v[2].uv;
  constexpr float kUv = 1e-5f;
  if (!near(v[1].uv.x, c.x, kUv) || !near(v[1].uv.y, a.y, kUv) || !near(v[3].uv.x, a.x, kUv) ||
      !near(v[3].uv.y, c.y, kUv))
    return false;
  if (!(v[0].color == v[1].color && v[0].color == v[2].color && v[0].color == v[3].color)) return false;
  out.centre = p0 + (e1 + e2) * 0.5f;
  out.width = w;
  out.height = h;
  out.turn = std::atan2(e1.y, e1.x);
  out.mirrored = e1.x * e2.y - e1.y * e2.x < 0.f;
  out.uv_tl = a;
  out.uv_br = c;
  out.color = v[0].color;
  return true;
}

Drawer::Drawer(SDL_Renderer* renderer, bool copies, SDL_Surface* target) : renderer_(renderer), target_(target) {
  SDL_RendererInfo info;
  copies_ = copies && renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

Drawer::~Drawer() {
  for (auto& [uid, c] : cache_) {
    if (c.texture) SDL_DestroyTexture(c.texture);
    if (c.scaled) SDL_DestroyTexture(c.scaled);
  }
  for (auto& [k, f] : frames_)
    if (f.texture) SDL_DestroyTexture(f.texture);
}

SDL_Texture* Drawer::make_texture(int w, int h, const std::uint8_t* rgba, bool smooth) {
  const Uint32 format = copies_ ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32;
  SDL_Texture* t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!t) {
    std::fprintf(stderr, "stardrift: warning: cannot make a %dx%d texture: %s\n", w, h, SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureScaleMode(t, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  if (rgba) {
    if (copies_) {
      scratch_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
      SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, rgba, w * 4, SDL_PIXELFORMAT_ARGB8888, scratch_.data(), w * 4);
      SDL_UpdateTexture(t, nullptr, scratch_.data(), w * 4);
    } else {
      SDL_UpdateTexture(t, nullptr, rgba, w * 4);
    }
  }
  return t;
}

Drawer::Cached* Drawer::entry_for(const std::shared_ptr<const Texture>& t) {
  if (!t || !t->image().has_pixels() || t->width() <= 0 || t->height() <= 0) return nullptr;
  const Image& img = t->image();
  if (img.rgba.size() < static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4) return nullptr;
  Cached& c = cache_[t->uid()];
  if (c.version == t->version()) return &c;
  // New pixels (or a texture not seen before): whatever was made from the old ones goes.
  if (c.texture) SDL_DestroyTexture(c.texture);
  if (c.scaled) SDL_DestroyTexture(c.scaled);
  c = Cached{};
  c.w = t->width();
  c.h = t->height();
  c.version = t->version();
  c.owner = t;
  return &c;
}

SDL_Texture* Drawer::texture_for(const std::shared_ptr<const Texture>& t) {
  Cached* c = entry_for(t);
  if (!c) return nullptr;
  if (c->texture || c->upload_failed) return c->texture;
  Image bled;
  const Image& pixels = upload_pixels(t->image(), bled);
  c->texture = make_texture(t->width(), t->height(), pixels.rgba.data(), t->smooth);
  c->upload_failed = c->texture == nullptr;  // said once; tried again when the pixels change
  return c->texture;
}

void Drawer::sweep() {
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->second.owner.expired()) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      if (it->second.scaled) SDL_DestroyTexture(it->second.scaled);
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = frames_.begin(); it != frames_.end();) {
    if (it->second.owner.expired() || it->second.used + kFramesKeptLists < lists_) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      frame_pixels_ -= static_cast<long>(it->second.w) * it->second.h;
      it = frames_.erase(it);
    } else {
      ++it;
    }
  }
}

bool Drawer::scaled_copy(const Texture& t, Cached& c, int w, int h) {
  const bool made = c.scaled_w > 0;
  if (made && c.scaled_w == w && c.scaled_h == h && (c.scaled || target_now_)) return true;
  // A size that keeps changing (a beam's length) is not copied again and again: SDL scales it.
  if (made && c.scaled_at + kFramesKeptLists > lists_) return false;
  // Made at once even on a busy list: SDL's own scaled copy under a tint costs more.
  if (c.scaled) SDL_DestroyTexture(c.scaled);
  c.scaled = nullptr;
  c.scaled_w = c.scaled_h = 0;
  c.scaled_pixels.clear();
  c.premultiplied.clear();
  // Scaled once, bilinear, from the upload copy (edges bled) in the copies' pixel format.
  const Image& img = t.image();
  Image bled;
  const Image& pixels = upload_pixels(img, bled);
  std::vector<std::uint32_t> from(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height));
  std::vector<std::uint32_t> to(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  SDL_ConvertPixels(img.width, img.height, SDL_PIXELFORMAT_RGBA32, pixels.rgba.data(), img.width * 4,
                    SDL_PIXELFORMAT_ARGB8888, from.data(), img.width * 4);
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(from.data(), img.width, img.height, 32, img.width * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(to.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
  const bool scaled = src && dst && SDL_SoftStretchLinear(src, nullptr, dst, nullptr) == 0;
  if (src) SDL_FreeSurface(src);
  if (dst) SDL_FreeSurface(dst);
  if (!scaled) return false;
  // SDL draws from a texture of it only where the drawer cannot write the target itself.
  if (!target_now_) {
    c.scaled = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!c.scaled) return false;
    SDL_UpdateTexture(c.scaled, nullptr, to.data(), w * 4);
  }
  c.scaled_pixels = std::move(to);
  c.premultiplied.clear();
  c.scaled_w = w;
  c.scaled_h = h;
  c.scaled_at = lists_;
  return true;
}

namespace {
// A copy's tint and blend mode: an opaque picture under an opaque plain tint needs no blending.
void set_copy_state(SDL_Texture* tex, Color8 color, SDL_BlendMode mode, bool opaque) {
  SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
  SDL_SetTextureAlphaMod(tex, color.a);
  SDL_SetTextureBlendMode(tex, opaque && color.a == 255 && mode == SDL_BLENDMODE_BLEND ? SDL_BLENDMODE_NONE : mode);
}
}  // namespace

bool Drawer::copy_large(const Texture& t, Cached& c, const QuadShape& q, SDL_BlendMode mode) {
  // Upright only, the way it was drawn (a turned or mirrored large quad goes to triangles).
  if (q.mirrored || std::abs(q.turn) > 1e-4f) return false;
  const float du = std::abs(q.uv_br.x - q.uv_tl.x), dv = std::abs(q.uv_br.y - q.uv_tl.y);
  if (du <= 0.f || dv <= 0.f || du > 1.0001f || dv > 1.0001f) return false;
  // The whole texture at the size this quad draws it at.
  const int sw = std::max(1, static_cast<int>(std::lround(q.width / du)));
  const int sh = std::max(1, static_cast<int>(std::lround(q.height / dv)));
  if (static_cast<long long>(sw) * sh > 4096LL * 4096LL) return false;
  // Drawn from: the texture itself at its own size, else its scaled copy (by the drawer, or by
  // SDL from the copy's texture), else the texture, scaled by SDL.
  const bool own_size = sw == c.w && sh == c.h;
  const bool scaled = !own_size && scaled_copy(t, c, sw, sh);
  SDL_Texture* tex = scaled ? c.scaled : nullptr;
  int tw = sw, th = sh;
  if (!scaled) {
    tex = texture_for(c.owner.lock());
    if (!tex) return false;
    tw = c.w;
    th = c.h;
  }
  // Edges rounded to whole pixels, so that pieces of one picture meet exactly.
  const Vec2 tl = q.centre - Vec2{q.width, q.height} * 0.5f;
  const int x0 = static_cast<int>(std::lround(tl.x)), x1 = static_cast<int>(std::lround(tl.x + q.width));
  const int y0 = static_cast<int>(std::lround(tl.y)), y1 = static_cast<int>(std::lround(tl.y + q.height));
  if (x1 <= x0 || y1 <= y0) return true;  // nothing to show
  const SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
  const float u = std::min(q.uv_tl.x, q.uv_br.x), v = std::min(q.uv_tl.y, q.uv_br.y);
  SDL_Rect src{static_cast<int>(std::lround(u * static_cast<float>(tw))),
               static_cast<int>(std::lround(v * static_cast<float>(th))),
               std::max(1, static_cast<int>(std::lround(du * static_cast<float>(tw)))),
               std::max(1, static_cast<int>(std::lround(dv * static_cast<float>(th))))};
  if (scaled || own_size) {
    src.w = dst.w;  // unscaled: as many texels as pixels
    src.h = dst.h;
  }
  src.w = std::min(src.w, tw);
  src.h = std::min(src.h, th);
  src.x = std::clamp(src.x, 0, tw - src.w);
  src.y = std::clamp(src.y, 0, th - src.h);
  int flip = SDL_FLIP_NONE;
  if (q.uv_br.x < q.uv_tl.x) flip |= SDL_FLIP_HORIZONTAL;
  if (q.uv_br.y < q.uv_tl.y) flip |= SDL_FLIP_VERTICAL;
  if (flip == SDL_FLIP_NONE && scaled && target_now_) {
    if (c.opaque < 0) c.opaque = opaque_image(t.image()) ? 1 : 0;
    if (c.opaque == 1 && q.color == Color8{255, 255, 255, 255} && mode == SDL_BLENDMODE_BLEND)
      return blend_onto_target(c.scaled_pixels.data(), sw, sh, src, dst, q.color, SDL_BLENDMODE_NONE);
    if (c.premultiplied.empty()) {
      c.premultiplied.resize(c.scaled_pixels.size());
      premultiply(c.scaled_pixels.data(), c.premultiplied.data(), c.scaled_pixels.size());
    }
    return blend_onto_target(c.premultiplied.data(), sw, sh, src, dst, q.color, mode);
  }
  if (!tex) return false;
  if (c.opaque < 0) c.opaque = opaque_image(t.image()) ? 1 : 0;
  set_copy_state(tex, q.color, mode, c.opaque == 1);
  queued_ = true;
  if (flip == SDL_FLIP_NONE) return SDL_RenderCopy(renderer_, tex, &src, &dst) == 0;
  return SDL_RenderCopyEx(renderer_, tex, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip)) == 0;
}

SDL_Surface* Drawer::writable_target() {
  SDL_Surface* target = target_;
  if (!target)
    if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) target = SDL_GetWindowSurface(window);
  if (!target || !target->format || target->format->BytesPerPixel != 4) return nullptr;
  // Both keep blue, green, red in the low three bytes; the fourth is left as it is.
  if (target->format->format != SDL_PIXELFORMAT_ARGB8888 && target->format->format != SDL_PIXELFORMAT_RGB888)
    return nullptr;
  return target;
}

bool Drawer::blend_onto_target(const std::uint32_t* pixels, int pw, int ph, const SDL_Rect& src, const SDL_Rect& dst,
                               Color8 tint, SDL_BlendMode mode) {
  SDL_Surface* target = target_now_;
  if (!target || mode == SDL_BLENDMODE_MOD || mode == SDL_BLENDMODE_MUL) return false;
  // Where it lands on the target: the viewport's place, inside the viewport, the clip and the
  // target.
  SDL_Rect area{dst.x + view_.x, dst.y + view_.y, dst.w, dst.h};
  SDL_Rect keep = view_;
  if (clipped_) {
    const SDL_Rect clip{clip_.x + view_.x, clip_.y + view_.y, clip_.w, clip_.h};
    if (!SDL_IntersectRect(&keep, &clip, &keep)) return true;
  }
  const SDL_Rect whole{0, 0, target->w, target->h};
  if (!SDL_IntersectRect(&keep, &whole, &keep)) return true;
  SDL_Rect out;
  if (!SDL_IntersectRect(&area, &keep, &out)) return true;
  const int sx = src.x + (out.x - area.x), sy = src.y + (out.y - area.y);
  if (sx < 0 || sy < 0 || sx + out.w > pw || sy + out.h > ph) return false;
  // What the renderer has queued lands first.
  if (queued_) {
    SDL_RenderFlush(renderer_);
    queued_ = false;
  }
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
  const unsigned a = tint.a;
  const unsigned k[4] = {times(tint.b, a), times(tint.g, a), times(tint.r, a), a};
  const bool plain = tint.r == 255 && tint.g == 255 && tint.b == 255 && a == 255;
  for (int y = 0; y < out.h; ++y) {
    auto* row = static_cast<std::uint8_t*>(target->pixels) + static_cast<std::ptrdiff_t>(out.y + y) * target->pitch +
                static_cast<std::ptrdiff_t>(out.x) * 4;
    const std::uint32_t* from = pixels + static_cast<std::size_t>(sy + y) * static_cast<std::size_t>(pw) + sx;
    if (mode == SDL_BLENDMODE_NONE)
      std::memcpy(row, from, static_cast<std::size_t>(out.w) * 4);
    else
      blend_row(row, reinterpret_cast<const std::uint8_t*>(from), out.w, k, plain, mode == SDL_BLENDMODE_ADD);
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  return true;
}

bool Drawer::copy_frame(const Texture& t, const QuadShape& q, SDL_BlendMode mode) {
  constexpr float kStep = 2.f * std::numbers::pi_v<float> / static_cast<float>(kTurnSteps);
  FrameKey k{};
  k.uid = t.uid();
  k.version = t.version();
  const float tw = static_cast<float>(t.width()), th = static_cast<float>(t.height());
  k.u0 = static_cast<std::int32_t>(std::lround(q.uv_tl.x * tw));
  k.v0 = static_cast<std::int32_t>(std::lround(q.uv_tl.y * th));
  k.u1 = static_cast<std::int32_t>(std::lround(q.uv_br.x * tw));
  k.v1 = static_cast<std::int32_t>(std::lround(q.uv_br.y * th));
  k.w = std::max(1, static_cast<int>(std::lround(q.width)));
  k.h = std::max(1, static_cast<int>(std::lround(q.height)));
  k.turn = static_cast<std::int32_t>(std::lround(q.turn / kStep));
  k.turn = ((k.turn % kTurnSteps) + kTurnSteps) % kTurnSteps;
  k.mirrored = q.mirrored;
  if (k.u0 == k.u1 || k.v0 == k.v1) return false;
  if (std::min(k.u0, k.u1) < 0 || std::max(k.u0, k.u1) > t.width() || std::min(k.v0, k.v1) < 0 ||
      std::max(k.v0, k.v1) > t.height())
    return false;  // coordinates past the picture (a repeating texture's tiling): triangles
  const std::array<std::int64_t, 6> words = key_words(k);
  const std::uint64_t hash = key_hash(words);
  auto it = frames_.find(hash);
  if (it != frames_.end() && it->second.key != words) return false;  // another frame has this hash
  if (it == frames_.end()) {
    if (frames_.size() >= kMaxFrames) return false;
    // The rectangle's sides at the frame's whole size and turn, about the frame's centre.
    const float a = static_cast<float>(k.turn) * kStep;
    const Vec2 along{std::cos(a), std::sin(a)};
    const Vec2 across = q.mirrored ? Vec2{along.y, -along.x} : Vec2{-along.y, along.x};
    const Vec2 e1 = along * static_cast<float>(k.w), e2 = across * static_cast<float>(k.h);
    const bool upright = k.turn % (kTurnSteps / 4) == 0;
    const int fw = static_cast<int>(std::ceil(std::abs(e1.x) + std::abs(e2.x) - 0.01f)) + (upright ? 0 : 2);
    const int fh = static_cast<int>(std::ceil(std::abs(e1.y) + std::abs(e2.y) - 0.01f)) + (upright ? 0 : 2);
    const long area = static_cast<long>(fw) * fh;
    if (new_frame_pixels_ > 0 && new_frame_pixels_ + area > kNewFramePixelsPerList) return false;
    if (frame_pixels_ + area > kMaxFramePixels) return false;
    new_frame_pixels_ += area;
    const Vec2 p0 = Vec2{static_cast<float>(fw), static_cast<float>(fh)} * 0.5f - (e1 + e2) * 0.5f;
    // Pixel -> (s, t) along the sides: the inverse of [e1 e2].
    const float det = e1.x * e2.y - e1.y * e2.x;
    const Sampler s{t.image(), std::min(k.u0, k.u1), std::min(k.v0, k.v1), std::max(k.u0, k.u1), std::max(k.v0, k.v1),
                    false};
    std::vector<std::uint32_t> px(static_cast<std::size_t>(fw) * static_cast<std::size_t>(fh), 0u);
    const float du = static_cast<float>(k.u1 - k.u0), dv = static_cast<float>(k.v1 - k.v0);
    for (int y = 0; y < fh; ++y)
      for (int x = 0; x < fw; ++x) {
        const Vec2 d = Vec2{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f} - p0;
        const float sa = (d.x * e2.y - d.y * e2.x) / det, ta = (e1.x * d.y - e1.y * d.x) / det;
        if (sa < 0.f || sa > 1.f || ta < 0.f || ta > 1.f) continue;
        px[static_cast<std::size_t>(y) * static_cast<std::size_t>(fw) + static_cast<std::size_t>(x)] =
            s.at(static_cast<float>(k.u0) + sa * du, static_cast<float>(k.v0) + ta * dv);
      }
    Frame f;
    if (target_now_) {
      f.pixels.resize(px.size());
      premultiply(px.data(), f.pixels.data(), px.size());
    } else {
      // SDL draws from a texture of it only where the drawer cannot write the target itself.
      f.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, fw, fh);
      if (!f.texture) return false;
      SDL_UpdateTexture(f.texture, nullptr, px.data(), fw * 4);
    }
    f.w = fw;
    f.h = fh;
    f.key = words;
    frame_pixels_ += area;
    it = frames_.emplace(hash, f).first;
  }
  Frame& f = it->second;
  if (f.owner.expired()) f.owner = cache_[t.uid()].owner;  // the entry exists: entry_for made it
  f.used = lists_;
  const SDL_Rect dst{static_cast<int>(std::lround(q.centre.x - static_cast<float>(f.w) * 0.5f)),
                     static_cast<int>(std::lround(q.centre.y - static_cast<float>(f.h) * 0.5f)), f.w, f.h};
  if (!f.pixels.empty() && blend_onto_target(f.pixels.data(), f.w, f.h, SDL_Rect{0, 0, f.w, f.h}, dst, q.color, mode))
    return true;
  if (!f.texture) return false;
  set_copy_state(f.texture, q.color, mode, false);
  queued_ = true;
  return SDL_RenderCopy(renderer_, f.texture, nullptr, &dst) == 0;
}

int Drawer::draw_quads(const DrawList& list, const DrawBatch& b, SDL_BlendMode mode) {
  const Vertex* v = list.vertices.data() + b.first_vertex;
  const std::int32_t* idx = list.indices.data() + b.first_index;
  const int stride = static_cast<int>(sizeof(Vertex));
  int calls = 0;
  // Quads that are not copied are drawn as triangles, a run of them at a time, in their order.
  std::uint32_t run = 0, run_end = 0;
  const auto flush = [&] {
    SDL_Texture* tex = run_end > run ? texture_for(b.texture) : nullptr;
    if (tex) {
      SDL_SetTextureColorMod(tex, 255, 255, 255);
      SDL_SetTextureAlphaMod(tex, 255);
      SDL_SetTextureBlendMode(tex, mode);
      queued_ = true;
      if (SDL_RenderGeometryRaw(renderer_, tex, &v->position.x, stride, reinterpret_cast<const SDL_Color*>(&v->color),
                                stride, &v->uv.x, stride, static_cast<int>(b.vertex_count), idx + std::size_t{run} * 6,
                                static_cast<int>((run_end - run) * 6), 4) == 0)
        ++calls;
    }
    run = run_end;
  };
  const Texture& t = *b.texture;
  Cached& c = cache_[t.uid()];
  const std::uint32_t quads = b.index_count / 6;
  for (std::uint32_t i = 0; i < quads; ++i) {
    const std::int32_t* q = idx + std::size_t{i} * 6;
    const auto base = static_cast<std::int32_t>(i * 4);
    bool copied = false;
    QuadShape shape;
    if (q[0] == base && q[1] == base + 1 && q[2] == base + 2 && q[3] == base && q[4] == base + 2 && q[5] == base + 3 &&
        static_cast<std::uint32_t>(base + 3) < b.vertex_count && quad_shape(v + base, shape)) {
      flush();  // the triangles before a copy are drawn before it
      // A repeating texture's pieces change as it scrolls: copied from its scaled copy, never framed.
      const bool small = shape.width <= kFrameSide && shape.height <= kFrameSide && !t.repeat;
      copied = small ? copy_frame(t, shape, mode) : copy_large(t, c, shape, mode);
      if (copied) ++calls;
    }
    if (!copied) {
      if (run == run_end) run = i;  // a run of triangles begins (the pending one ends just before i)
      run_end = i + 1;
    }
  }
  flush();
  return calls;
}

int Drawer::draw(const DrawList& list, const SDL_Rect& view) {
  if (++frames_since_sweep_ >= 120) {
    frames_since_sweep_ = 0;
    sweep();
  }
  ++lists_;
  new_frame_pixels_ = 0;
  queued_ = true;  // the clear and the background fill below
  target_now_ = copies_ ? writable_target() : nullptr;
  view_ = view;
  clipped_ = false;
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderSetViewport(renderer_, &view);
  const Color8 bg = Color8::from(list.background);
  SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
  SDL_RenderFillRect(renderer_, nullptr);

  int calls = 0;
  bool clipped = false;
  for (const DrawBatch& b : list.batches) {
    if (b.index_count == 0) continue;
    if (b.first_vertex + b.vertex_count > list.vertices.size() || b.first_index + b.index_count > list.indices.size())
      continue;
    // Nothing to show without pixels. The drawer's copies read the texture's own pixels: its
    // upload waits for the first quad that SDL draws from it.
    SDL_Texture* tex = nullptr;
    if (b.texture && !(copies_ ? entry_for(b.texture) != nullptr : (tex = texture_for(b.texture)) != nullptr)) continue;
    const SDL_BlendMode mode = b.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    if (b.clipped) {
      const SDL_Rect r{b.clip.x, b.clip.y, b.clip.w, b.clip.h};
      SDL_RenderSetClipRect(renderer_, &r);
      clipped = true;
    } else if (clipped) {
      SDL_RenderSetClipRect(renderer_, nullptr);
      clipped = false;
    }
    clipped_ = clipped;
    clip_ = SDL_Rect{b.clip.x, b.clip.y, b.clip.w, b.clip.h};
    if (b.texture && copies_) {
      calls += draw_quads(list, b, mode);
      continue;
    }
    if (tex)
      SDL_SetTextureBlendMode(tex, mode);
    else
      SDL_SetRenderDrawBlendMode(renderer_, mode);
    const Vertex* v = list.vertices.data() + b.first_vertex;
    const std::int32_t* idx = list.indices.data() + b.first_index;
    const int stride = static_cast<int>(sizeof(Vertex));
    if (SDL_RenderGeometryRaw(renderer_, tex, &v->position.x, stride, reinterpret_cast<const SDL_Color*>(&v->color),
                              stride, &v->uv.x, stride, static_cast<int>(b.vertex_count), idx,
                              static_cast<int>(b.index_count), 4) == 0)
      ++calls;
  }
  if (clipped) SDL_RenderSetClipRect(renderer_, nullptr);
  return calls;
}

}  // namespace sd::sdl
