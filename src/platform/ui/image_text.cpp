#include "platform/ui/ui.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/layout_internal.hpp"

namespace sd::ui {

using namespace detail;

// Image

void Image::set_fill_amount(float amount) {
  // std::clamp would let NaN through, so it is dropped here and the previous amount stays.
  if (std::isnan(amount)) return;
  fill_amount_ = std::clamp(amount, 0.f, 1.f);
}

// Pixels over pixels per unit: a 200 by 100 pixel sprite at 100 per unit is 2 by 1 units. A
// density of zero or less gives a zero size instead of a division by zero.
Vec2 Image::native_size() const {
  if (!sprite || sprite->pixels_per_unit <= 0.f) return {0.f, 0.f};
  return sprite->pixel_size() / sprite->pixels_per_unit;
}

void Image::set_native_size() {
  if (!sprite) return;
  LayoutBox* rt = entity().get<LayoutBox>();
  if (!rt) return;
  rt->anchor_max = rt->anchor_min;
  rt->extra_size = native_size();
}

namespace {
struct UvRect {
  float u0, v0, u1, v1;  // top-left and bottom-right, v down
};

UvRect sprite_uv(const Sprite* s) {
  if (!s) return {0.f, 0.f, 1.f, 1.f};
  const glm::vec4 r = s->uv();
  return {r.x, r.y, r.z, r.w};
}

// Emits the local rectangle (x0, y0) .. (x1, y1) with texture coordinates uv.
void emit_rect(const Graphic::Context& ctx, const DrawState& st, float x0, float y0, float x1, float y1, UvRect uv,
               Color8 c, DrawList& out, bool wrapped = false) {
  // Empty cells are dropped here, so the nine-slice loop need not check for borders of zero width.
  if (x1 <= x0 || y1 <= y0) return;
  Vec2 p[4];
  corners(ctx.to_pixels, x0, y0, x1, y1, p);
  if (wrapped) {
    out.wrapped_quad(st, p, {uv.u0, uv.v0}, {uv.u1, uv.v1}, c);
    return;
  }
  const Vec2 t[4] = {{uv.u0, uv.v0}, {uv.u1, uv.v0}, {uv.u1, uv.v1}, {uv.u0, uv.v1}};
  out.quad(st, p, t, c);
}
}  // namespace

void Image::emit(const Context& ctx, DrawList& out) const {
  Color c = color * ctx.tint;
  if (material) c = c * material->color;
  if (c.a <= 0.f) return;
  const Color8 c8 = Color8::from(c);
  DrawState st = ctx.state;
  static const std::shared_ptr<Texture> none;
  st.texture = sprite ? &sprite->texture : &none;
  if (material) st.blend = material->blend;

  Rect r = ctx.rect;
  UvRect uv = sprite_uv(sprite.get());
  bool wrapped = false;
  if (material && (material->texture_offset != Vec2{0.f} || material->texture_scale != Vec2{1.f})) {
    const Vec2 off = material->texture_offset, sc = material->texture_scale;
    const float su = uv.u1 - uv.u0, sv = uv.v1 - uv.v0;
    // As on world renderers: +y samples what lies above, so the picture slides down.
    const float nu0 = uv.u0 + off.x * su, nv0 = uv.v0 + (1.f - off.y - sc.y) * sv;
    uv = {nu0, nv0, nu0 + sc.x * su, uv.v0 + (1.f - off.y) * sv};
    wrapped = true;
  }

  if (preserve_aspect && sprite && fit != ImageFit::NineSlice) {
    const Vec2 ps = sprite->pixel_size();
    const Vec2 rs = r.size();
    if (ps.x > 0.f && ps.y > 0.f && rs.x > 0.f && rs.y > 0.f) {
      const float sa = ps.x / ps.y, ra = rs.x / rs.y;
      const Vec2 c0 = r.center();
      Vec2 half = rs * 0.5f;
      if (sa > ra)
        half.y = half.x / sa;
      else
        half.x = half.y * sa;
      r = {c0 - half, c0 + half};
    }
  }

  switch (fit) {
    case ImageFit::Stretch: emit_rect(ctx, st, r.min.x, r.min.y, r.max.x, r.max.y, uv, c8, out, wrapped); return;
    case ImageFit::Fill: {
      const float f = fill_amount_;
      if (f <= 0.f) return;
      float x0 = r.min.x, x1 = r.max.x, y0 = r.min.y, y1 = r.max.y;
      UvRect u = uv;
      if (fill_method == FillMethod::Horizontal) {
        if (!fill_from_end) {
          x1 = x0 + (x1 - x0) * f;
          u.u1 = u.u0 + (u.u1 - u.u0) * f;
        } else {
          x0 = x1 - (x1 - x0) * f;
          u.u0 = u.u1 - (u.u1 - u.u0) * f;
        }
      } else {
        if (!fill_from_end) {  // from the bottom up: v grows downwards
          y1 = y0 + (y1 - y0) * f;
          u.v0 = u.v1 - (u.v1 - u.v0) * f;
        } else {
          y0 = y1 - (y1 - y0) * f;
          u.v1 = u.v0 + (u.v1 - u.v0) * f;
        }
      }
      emit_rect(ctx, st, x0, y0, x1, y1, u, c8, out, wrapped);
      return;
    }
    case ImageFit::NineSlice: {
      if (!sprite || sprite->border == glm::vec4{0.f} || !sprite->texture || sprite->texture->width() <= 0 ||
          sprite->texture->height() <= 0) {
        emit_rect(ctx, st, r.min.x, r.min.y, r.max.x, r.max.y, uv, c8, out);
        return;
      }
      const float k = sprite->pixels_per_unit > 0.f && pixels_per_unit_multiplier > 0.f
                          ? 1.f / (sprite->pixels_per_unit * pixels_per_unit_multiplier)
                          : 1.f;
      const glm::vec4 b = sprite->border;  // left, bottom, right, top in pixels
      float bl = b.x * k, bb = b.y * k, br = b.z * k, bt = b.w * k;
      const Vec2 rs = r.size();
      if (bl + br > rs.x && bl + br > 0.f) {
        const float s = rs.x / (bl + br);
        bl *= s;
        br *= s;
      }
      if (bb + bt > rs.y && bb + bt > 0.f) {
        const float s = rs.y / (bb + bt);
        bb *= s;
        bt *= s;
      }
      const float tw = static_cast<float>(sprite->texture->width()), th = static_cast<float>(sprite->texture->height());
      const float xs[4] = {r.min.x, r.min.x + bl, r.max.x - br, r.max.x};
      const float ys[4] = {r.min.y, r.min.y + bb, r.max.y - bt, r.max.y};  // up
      const float us[4] = {uv.u0, uv.u0 + b.x / tw, uv.u1 - b.z / tw, uv.u1};
      const float vs[4] = {uv.v1, uv.v1 - b.y / th, uv.v0 + b.w / th, uv.v0};  // matching ys
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
          emit_rect(ctx, st, xs[i], ys[j], xs[i + 1], ys[j + 1], {us[i], vs[j + 1], us[i + 1], vs[j]}, c8, out);
      return;
    }
  }
}

// Text

Text::Text(const Text& o)
    : ComponentOf<Text, Graphic>(o),
      text(o.text),
      font_size(o.font_size),
      bold(o.bold),
      alignment(o.alignment),
      wrap(o.wrap),
      shadow(o.shadow),
      shadow_offset(o.shadow_offset),
      shadow_color(o.shadow_color) {}

// Returns a reference to the member, not a copy: emit() stores its address in the draw state, and
// a later call may refill the same texture.
const std::shared_ptr<Texture>& Text::texture_for(World& world, float scale, float wrap_units) const {
  TextStyle st;
  // Rendered at its size on screen: font size 30 at scale 1.5 gives 45 pixels.
  st.pixel_size = std::max(1, static_cast<int>(std::lround(font_size * scale)));
  st.bold = bold;
  // Zero means no wrapping, so a wrap width that rounds to nothing is raised to 1.
  st.wrap_width = wrap ? std::max(1, static_cast<int>(std::lround(wrap_units * scale))) : 0;
  // The alignment value is read as a grid of three columns: value 5 is column 2 (right) and, in
  // emit(), row 1 (middle).
  const int col = static_cast<int>(alignment) % 3;
  st.align = col == 0 ? TextAlign::Left : col == 1 ? TextAlign::Center : TextAlign::Right;
  if (texture_ && cached_text_ == text && cached_style_.pixel_size == st.pixel_size && cached_style_.bold == st.bold &&
      cached_style_.wrap_width == st.wrap_width && cached_style_.align == st.align)
    return texture_;
  TextRasterizer* r = world.find_service<TextRasterizer>();
  sd::Image img = r ? r->render(text, st) : estimate_text(text, st);
  // Refills the texture in place. The copy constructor leaves texture_ out, so a copied Text makes
  // its own and the two do not overwrite each other.
  if (texture_)
    texture_->replace(std::move(img));
  else
    texture_ = Texture::make(std::move(img), false, true);
  cached_text_ = text;
  cached_style_ = st;
  return texture_;
}

void Text::emit(const Context& ctx, DrawList& out) const {
  if (text.empty() || !ctx.world) return;
  const Color c = color * ctx.tint;
  if (c.a <= 0.f) return;
  const float scale = ctx.canvas_scale > 0.f ? ctx.canvas_scale : 1.f;
  const std::shared_ptr<Texture>& tex = texture_for(*ctx.world, scale, ctx.rect.size().x);
  if (!tex || !tex->image().has_pixels()) return;
  const float w = static_cast<float>(tex->width()) / scale, h = static_cast<float>(tex->height()) / scale;
  const int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
  const Rect& r = ctx.rect;
  const float x0 = col == 0 ? r.min.x : col == 1 ? r.center().x - w * 0.5f : r.max.x - w;
  const float y1 = row == 0 ? r.max.y : row == 1 ? r.center().y + h * 0.5f : r.min.y + h;
  DrawState st = ctx.state;
  st.texture = &tex;
  if (material) st.blend = material->blend;
  const Vec2 t[4] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
  auto draw_at = [&](float ox, float oy, Color8 col8) {
    Vec2 p[4];
    corners(ctx.to_pixels, x0 + ox, y1 - h + oy, x0 + w + ox, y1 + oy, p);
    // Upright text lands on whole pixels, so its glyphs stay sharp.
    if (std::abs(p[0].y - p[1].y) < 1e-3f && std::abs(p[0].x - p[3].x) < 1e-3f) {
      const Vec2 snap = Vec2{std::round(p[0].x), std::round(p[0].y)} - p[0];
      for (Vec2& q : p) q += snap;
    }
    out.quad(st, p, t, col8);
  };
  if (shadow && shadow_color.a > 0.f)
    draw_at(shadow_offset.x, shadow_offset.y, Color8::from(shadow_color * Color{1.f, 1.f, 1.f, c.a}));
  draw_at(0.f, 0.f, Color8::from(c));
}

}  // namespace sd::ui
