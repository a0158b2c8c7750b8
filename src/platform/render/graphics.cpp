#include "platform/render/graphics.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace sd {

Color lerp(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color8 Color8::from(Color c) {
  auto byte = [](float v) {
    // Adding 0.5 makes the truncating cast round to nearest: 0.5 becomes 128, and 1 gives 255.5,
    // which still fits as 255.
    const float k = std::clamp(v, 0.f, 1.f) * 255.f + 0.5f;
    return static_cast<std::uint8_t>(k);
  };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// Tries full width first and falls back to full height. For 1920 x 1080 at 9/16 the height would
// be 3413, so h = 1080, w = 608 and x = 656. A size or aspect that is not positive gives the whole
// output, negatives cut to 0.
RectI letterbox(int out_w, int out_h, float aspect) {
  if (out_w <= 0 || out_h <= 0 || !(aspect > 0.f)) return {0, 0, std::max(out_w, 0), std::max(out_h, 0)};
  int w = out_w;
  int h = static_cast<int>(std::lround(static_cast<double>(w) / aspect));
  if (h > out_h) {
    h = out_h;
    w = static_cast<int>(std::lround(static_cast<double>(h) * aspect));
  }
  w = std::clamp(w, 1, out_w);
  h = std::clamp(h, 1, out_h);
  return {(out_w - w) / 2, (out_h - h) / 2, w, h};
}

// ---------------------------------------------------------------------------------------------

namespace {
std::atomic<std::uint64_t> g_next_texture_uid{1};
}

Texture::Texture(Image image, bool rep, bool smo)
    : repeat(rep), smooth(smo), image_(std::move(image)), uid_(g_next_texture_uid++) {}

void Texture::replace(Image image) {
  image_ = std::move(image);
  // The uid stays the same, so a cached upload can be told to be stale only by its version.
  ++version_;
}

glm::vec4 Sprite::uv() const {
  if (!texture || texture->width() <= 0 || texture->height() <= 0) return {0.f, 0.f, 1.f, 1.f};
  const float tw = static_cast<float>(texture->width());
  const float th = static_cast<float>(texture->height());
  return {static_cast<float>(rect.x) / tw, static_cast<float>(rect.y) / th, static_cast<float>(rect.x + rect.w) / tw,
          static_cast<float>(rect.y + rect.h) / th};
}

std::shared_ptr<Sprite> Sprite::from_texture(std::shared_ptr<Texture> texture, float ppu, Vec2 pivot) {
  auto s = std::make_shared<Sprite>();
  // The size is read before the move below empties the pointer.
  if (texture) s->rect = {0, 0, texture->width(), texture->height()};
  s->texture = std::move(texture);
  s->pixels_per_unit = ppu;
  s->pivot = pivot;
  return s;
}

std::shared_ptr<Sprite> Sprite::from_image(Image image, float ppu, Vec2 pivot, bool repeat) {
  return from_texture(Texture::make(std::move(image), repeat), ppu, pivot);
}

// ---------------------------------------------------------------------------------------------
// Draw list

void DrawList::reset(int w, int h) {
  width = w;
  height = h;
  vertices.clear();
  indices.clear();
  batches.clear();
}

// Only the last batch is tried, because joining an earlier one would change the drawing order. The
// clip rectangle counts only when clipping is on. The reference lasts until the next batch is
// added.
DrawBatch& DrawList::batch_for(const DrawState& s) {
  const Texture* tex = s.texture ? s.texture->get() : nullptr;
  if (!batches.empty()) {
    DrawBatch& b = batches.back();
    if (b.texture.get() == tex && b.blend == s.blend && b.clipped == s.clipped && (!s.clipped || b.clip == s.clip))
      return b;
  }
  DrawBatch b;
  if (tex) b.texture = *s.texture;
  b.blend = s.blend;
  b.clipped = s.clipped;
  b.clip = s.clip;
  b.first_vertex = static_cast<std::uint32_t>(vertices.size());
  b.first_index = static_cast<std::uint32_t>(indices.size());
  batches.push_back(std::move(b));
  return batches.back();
}

void DrawList::quad(const DrawState& state, const Vec2 pos[4], const Vec2 uv[4], Color8 color) {
  DrawBatch& b = batch_for(state);
  // Indices count from the batch's first vertex, so base is read before vertex_count grows: the
  // second quad of a batch gets 4, 5, 6, 4, 6, 7.
  const auto base = static_cast<std::int32_t>(b.vertex_count);
  for (int i = 0; i < 4; ++i) vertices.push_back({pos[i], color, uv[i]});
  for (std::int32_t k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
  b.vertex_count += 4;
  b.index_count += 6;
}

namespace {
// Cuts the coordinate range a..b (either order) at whole numbers. Each piece is given as the
// fractions of the way from a to b where it starts and ends, and its coordinates reduced into
// 0..1.
struct Piece {
  float s0, s1;  // fractions along the edge
  float c0, c1;  // coordinates inside one texture step
};
constexpr int kMaxPieces = 64;
// From 2^24 on, a float no longer holds every whole number.
constexpr float kWholeNumbers = 16777216.f;

int cut(float a, float b, Piece* out) {
  if (a == b || !std::isfinite(a) || !std::isfinite(b)) {
    const float k = std::floor(a);
    out[0] = {0.f, 1.f, a - k, b - k};
    return 1;
  }
  const float lo = std::min(a, b), hi = std::max(a, b);
  const float first = std::floor(lo);
  const float last = std::ceil(hi);
  if (last - first > static_cast<float>(kMaxPieces)) {
    out[0] = {0.f, 1.f, a, b};  // too many repeats to cut; drawn stretched instead
    return 1;
  }
  // Beyond 2^24 either way the whole numbers from first to last are not all floats, and k could
  // not step through them. The range is moved next to zero by the whole number `first` instead
  // (an exact move, as both ends lie within kMaxPieces of it): the same part of the texture.
  if (first < -kWholeNumbers || last > kWholeNumbers) return cut(a - first, b - first, out);
  // One piece for each whole number k from first up to (not including) last: the steps that
  // lo..hi reaches into.
  const int steps = static_cast<int>(last - first);
  int n = 0;
  for (int i = 0; i < steps; ++i) {
    const float k = first + static_cast<float>(i);
    const float x0 = std::max(lo, k), x1 = std::min(hi, k + 1.f);
    if (x1 <= x0) continue;
    // Keep the direction of a..b so flipped coordinates stay flipped.
    const bool forward = b > a;
    const float e0 = forward ? x0 : x1, e1 = forward ? x1 : x0;
    out[n++] = {(e0 - a) / (b - a), (e1 - a) / (b - a), e0 - k, e1 - k};
  }
  return n;
}

// Corners run round the quad, so the bottom edge goes from p[3] to p[2] to match the top edge's
// direction.
Vec2 bilerp(const Vec2 p[4], float s, float t) {
  const Vec2 top = p[0] + (p[1] - p[0]) * s;
  const Vec2 bottom = p[3] + (p[2] - p[3]) * s;
  return top + (bottom - top) * t;
}
}  // namespace

void DrawList::wrapped_quad(const DrawState& state, const Vec2 pos[4], Vec2 uv_tl, Vec2 uv_br, Color8 color) {
  const Texture* tex = state.texture ? state.texture->get() : nullptr;
  if (!tex || !tex->repeat) {
    const Vec2 uv[4] = {uv_tl, {uv_br.x, uv_tl.y}, uv_br, {uv_tl.x, uv_br.y}};
    quad(state, pos, uv, color);
    return;
  }
  Piece us[kMaxPieces + 1], vs[kMaxPieces + 1];
  const int nu = cut(uv_tl.x, uv_br.x, us);
  const int nv = cut(uv_tl.y, uv_br.y, vs);
  for (int j = 0; j < nv; ++j) {
    for (int i = 0; i < nu; ++i) {
      const Piece& u = us[i];
      const Piece& v = vs[j];
      // Corners are interpolated inside the original quad, so turned or tapered quads are cut
      // along their own edges.
      const Vec2 p[4] = {bilerp(pos, u.s0, v.s0), bilerp(pos, u.s1, v.s0), bilerp(pos, u.s1, v.s1),
                         bilerp(pos, u.s0, v.s1)};
      const Vec2 uv[4] = {{u.c0, v.c0}, {u.c1, v.c0}, {u.c1, v.c1}, {u.c0, v.c1}};
      quad(state, p, uv, color);
    }
  }
}

bool has_clear_pixels(const Image& img) {
  // Taking the smaller size keeps the scan inside the buffer; an image with a size but no pixels
  // reports false.
  const std::size_t n = std::min(img.rgba.size(), static_cast<std::size_t>(std::max(img.width, 0)) *
                                                      static_cast<std::size_t>(std::max(img.height, 0)) * 4);
  for (std::size_t i = 3; i < n; i += 4)
    if (img.rgba[i] == 0) return true;
  return false;
}

// The result refers to either src or scratch, so both must outlive its use. The scratch image is
// written only when there is something to bleed.
const Image& upload_pixels(const Image& src, Image& scratch) {
  if (!has_clear_pixels(src)) return src;
  scratch = bleed_edges(src);
  return scratch;
}

// Only the colour bytes of clear pixels change; alpha stays 0, so the picture's coverage is the
// same. A clear pixel whose known neighbours have reds 255 and 100 gets 177.
Image bleed_edges(const Image& src) {
  Image out = src;
  if (!src.has_pixels() || src.width <= 0 || src.height <= 0) return out;
  const int w = src.width, h = src.height;
  const auto index = [w](int x, int y) { return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x; };
  std::vector<std::uint8_t> known(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) known[index(x, y)] = out.at(x, y)[3] != 0;
  // Two passes reach the pixels a bilinear sample can touch beside the edge of a shape.
  for (int pass = 0; pass < 2; ++pass) {
    // Neighbours are judged by this snapshot, so each pass spreads colour by one pixel. Reading
    // the live array would let it run on along the scan direction.
    const std::vector<std::uint8_t> before = known;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (before[index(x, y)]) continue;
        int r = 0, g = 0, b = 0, n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || !before[index(nx, ny)]) continue;
            const std::uint8_t* q = out.at(nx, ny);
            r += q[0];
            g += q[1];
            b += q[2];
            ++n;
          }
        // No known neighbour yet: the pixel waits for the next pass or keeps its colour, and the
        // division by n is avoided.
        if (n == 0) continue;
        std::uint8_t* p = out.at(x, y);
        p[0] = static_cast<std::uint8_t>(r / n);
        p[1] = static_cast<std::uint8_t>(g / n);
        p[2] = static_cast<std::uint8_t>(b / n);
        known[index(x, y)] = 1;
      }
    }
  }
  return out;
}

}  // namespace sd
