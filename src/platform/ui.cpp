/*
 * Lays out, draws and drives an interface of canvases without storing the layout: rectangles are
 * worked out from the canvas down whenever they are needed. collect() flattens the active canvases
 * into Nodes in drawing order; emit_canvases() reads them forwards to draw, and raycast() reads
 * them backwards so that the topmost hit wins. UiSystem::step() turns touches or the mouse into
 * Pointers, which end as clicks or as ScrollView drags, then refreshes the pressed look, and last
 * lets the scroll views move and report. Canvas space has y up and view pixels have y down; the
 * canvas matrix does the flip.
 */
#include "platform/ui.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/camera.hpp"
#include "platform/input.hpp"

namespace sd::ui {
namespace {

Vec2 view_size(const World& world) {
  if (const Screen* s = world.find_service<Screen>()) return {static_cast<float>(s->width), static_cast<float>(s->height)};
  return {720.f, 1280.f};
}

// A canvas laid out for one view size.
struct Frame {
  const Canvas* canvas = nullptr;
  float scale = 1.f;
  Vec2 size{0.f};
  glm::mat4 to_pixels{1.f};  // canvas units (y up) to view pixels (y down)
};

Frame frame_of(const Canvas& c, int vw, int vh) {
  Frame f;
  f.canvas = &c;
  f.scale = c.scale_factor(vw, vh);
  f.size = c.size(vw, vh);
  f.to_pixels = glm::mat4(1.f);
  // Scales and flips y, then shifts by the view height. With a scale of 2 and a canvas 640 high, y
  // = 640 lands on pixel 0 and y = 0 on pixel 1280.
  f.to_pixels[0][0] = f.scale;
  f.to_pixels[1][1] = -f.scale;
  f.to_pixels[3][1] = f.size.y * f.scale;
  return f;
}

// The climb goes on after a hit, so the outermost canvas wins and a nested one is laid out like an
// ordinary element. `root` is written only when a canvas is found.
const Canvas* root_canvas_of(const Entity& e, const Entity** root) {
  const Canvas* found = nullptr;
  for (const Entity* cur = &e; cur; cur = cur->parent())
    if (const Canvas* c = cur->get<Canvas>()) {
      found = c;
      *root = cur;
    }
  return found;
}

// Places `e` inside its parent's rectangle: its pivot-space-to-parent matrix and its rectangle.
void place(const glm::mat4& parent_m, const Rect& parent_rect, const Entity& e, glm::mat4& m, Rect& r) {
  // These defaults make an entity without a RectTransform fill its parent.
  Vec2 amin{0.f}, amax{1.f}, pivot{0.5f}, delta{0.f};
  if (const RectTransform* rt = e.get<RectTransform>()) {
    amin = rt->anchor_min;
    amax = rt->anchor_max;
    pivot = rt->pivot;
    delta = rt->size_delta;
  }
  const Vec2 ps = parent_rect.size();
  const Vec2 a0 = parent_rect.min + amin * ps, a1 = parent_rect.min + amax * ps;
  // size_delta adds to the span between the anchors. With equal anchors the span is 0 and
  // size_delta is the whole size; stretched across a parent 400 wide, a delta of -40 gives 360.
  const Vec2 size = a1 - a0 + delta;
  const Vec2 ref = a0 + (a1 - a0) * pivot;
  const Transform& t = e.transform();
  const Vec3 lp = t.local_position();
  glm::mat4 local = glm::mat4_cast(t.local_rotation());
  const Vec3 s = t.local_scale();
  local[0] *= s.x;
  local[1] *= s.y;
  local[2] *= s.z;
  // The local position counts from the pivot's place between the anchors. Depth is set to 0, so
  // local z has no effect on the layout.
  local[3] = glm::vec4(ref.x + lp.x, ref.y + lp.y, 0.f, 1.f);
  m = parent_m * local;
  // The rectangle is relative to the pivot, which is the origin of `m`, so rotation and scale act
  // round it. A width of 100 with a pivot of 0.25 runs from -25 to 75.
  r = {-pivot * size, (Vec2{1.f} - pivot) * size};
}

// The layout of one element, computed from its canvas down. False when it is not under a canvas.
bool layout_of(const Entity& e, glm::mat4& m, Rect& r, float* scale = nullptr) {
  const Entity* root = nullptr;
  const Canvas* canvas = root_canvas_of(e, &root);
  const Vec2 vs = view_size(e.world());
  Frame f;
  if (canvas) {
    f = frame_of(*canvas, static_cast<int>(vs.x), static_cast<int>(vs.y));
  } else {
    // Without a canvas the element is laid out against the whole view at one unit a pixel, so `m`
    // and `r` are filled in even when the result is false.
    f.size = vs;
    f.to_pixels[1][1] = -1.f;
    f.to_pixels[3][1] = vs.y;
  }
  if (scale) *scale = f.scale;
  std::vector<const Entity*> chain;
  // The root itself is left out, so the canvas entity's own transform is not applied. Without a
  // canvas `root` is null and the chain runs up to the topmost ancestor.
  for (const Entity* cur = &e; cur && cur != root; cur = cur->parent()) chain.push_back(cur);
  m = f.to_pixels;
  r = {{0.f, 0.f}, f.size};
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    glm::mat4 cm;
    Rect cr;
    place(m, r, **it, cm, cr);
    m = cm;
    r = cr;
  }
  return canvas != nullptr;
}

Vec2 apply(const glm::mat4& m, Vec2 p) {
  const glm::vec4 v = m * glm::vec4(p, 0.f, 1.f);
  return {v.x, v.y};
}

bool invert(const glm::mat4& m, glm::mat4& out) {
  // Only the plane matters: the 2 x 2 part must be invertible.
  const float det = m[0][0] * m[1][1] - m[1][0] * m[0][1];
  // Written as a negated test so that a NaN determinant is refused too. An element scaled to zero
  // on one axis also ends here.
  if (!(std::abs(det) > 1e-9f)) return false;
  out = glm::inverse(m);
  return true;
}

RectI pixel_bounds(const glm::mat4& m, const Rect& r) {
  const Vec2 c[4] = {apply(m, r.min), apply(m, {r.min.x, r.max.y}), apply(m, r.max), apply(m, {r.max.x, r.min.y})};
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vec2& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  // Rounds the edges, not the size, so areas that share an edge meet on the same pixel: 10.4 to
  // 20.6 becomes 10 to 21, a width of 11.
  const int ix0 = static_cast<int>(std::floor(x0 + 0.5f)), iy0 = static_cast<int>(std::floor(y0 + 0.5f));
  const int ix1 = static_cast<int>(std::floor(x1 + 0.5f)), iy1 = static_cast<int>(std::floor(y1 + 0.5f));
  return {ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0)};
}

RectI intersect(const RectI& a, const RectI& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Left and top edges count as inside, right and bottom do not, so a point on a shared edge belongs
// to one of two neighbours, and an empty rectangle contains nothing.
bool inside(const RectI& r, Vec2 p) {
  return p.x >= static_cast<float>(r.x) && p.x < static_cast<float>(r.x + r.w) && p.y >= static_cast<float>(r.y) &&
         p.y < static_cast<float>(r.y + r.h);
}

// One element of a canvas as the walk meets it, in drawing order.
struct Node {
  const Entity* entity;
  glm::mat4 layout;  // pivot space to view pixels, as laid out (presses are tested on this)
  glm::mat4 draw;    // as drawn (with the pressed look)
  Rect rect;
  Color tint;
  bool clipped;
  RectI clip;
  float scale;
};

// Visits a parent before its children and the children in order, which is the drawing order.
// `layout` and `draw` go down side by side, and a button's scale enters `draw` alone, so a button
// that shrinks when pressed keeps its full press area. Tint and clip are passed by value: a change
// reaches the descendants but not the siblings. An inactive entity hides its whole subtree.
void walk(const Entity& e, const glm::mat4& layout, const glm::mat4& draw, const Rect& rect, Color tint, bool clipped,
          RectI clip, float scale, std::vector<Node>& out) {
  if (!e.active_in_hierarchy()) return;
  glm::mat4 d = draw;
  if (const Button* b = e.get<Button>(); b && b->enabled()) {
    tint = tint * b->tint();
    const float s = b->scale();
    if (s != 1.f) d = d * glm::scale(glm::mat4(1.f), Vec3{s, s, 1.f});
  }
  // Added before the mask is read, so a RectMask clips its descendants but not the graphics on its
  // own entity.
  out.push_back({&e, layout, d, rect, tint, clipped, clip, scale});
  if (const RectMask* mask = e.get<RectMask>(); mask && mask->enabled()) {
    // Taken from `layout`, so a pressed look does not move the clip. A rotated mask clips to its
    // upright bounding box.
    const RectI mine = pixel_bounds(layout, rect);
    clip = clipped ? intersect(clip, mine) : mine;
    clipped = true;
  }
  for (const Transform* ct : e.transform().children()) {
    const Entity& c = ct->entity();
    glm::mat4 cl, cd;
    Rect cr;
    place(layout, rect, c, cl, cr);
    place(d, rect, c, cd, cr);
    walk(c, cl, cd, cr, tint, clipped, clip, scale, out);
  }
}

void collect(const World& world, int vw, int vh, std::vector<Node>& out) {
  out.clear();
  // Kept between calls: the event system collects on every frame a pointer is down.
  static thread_local std::vector<const Canvas*> roots;
  roots.clear();
  for (const Entity* e : world.entities()) {
    if (!e || !e->active_in_hierarchy()) continue;
    const Canvas* c = e->get<Canvas>();
    if (!c || !c->enabled()) continue;
    bool nested = false;
    // Any canvas above makes this one nested, even a disabled one. Nested canvases are reached
    // through the walk of the outermost one, so disabling that hides them as well, and their own
    // sort order is not used.
    for (const Entity* p = e->parent(); p && !nested; p = p->parent()) nested = p->get<Canvas>() != nullptr;
    if (!nested) roots.push_back(c);
  }
  // Stable by sort order; an insertion sort needs no buffer, and there are only a few canvases.
  for (std::size_t i = 1; i < roots.size(); ++i)
    for (std::size_t j = i; j > 0 && roots[j]->sort_order < roots[j - 1]->sort_order; --j) std::swap(roots[j], roots[j - 1]);
  for (const Canvas* c : roots) {
    const Frame f = frame_of(*c, vw, vh);
    walk(c->entity(), f.to_pixels, f.to_pixels, Rect{{0.f, 0.f}, f.size}, Color::white(), false, RectI{}, f.scale, out);
  }
}

template <class T>
T* nearest(const Entity* e) {
  // A disabled component is passed over and the climb goes on, so a graphic inside a disabled
  // button can still find an enabled one further up.
  for (const Entity* cur = e; cur; cur = cur->parent()) {
    if (T* t = cur->get<T>(); t && t->enabled()) return t;
    if (cur->get<Canvas>() && !cur->parent()) break;
  }
  return nullptr;
}

// Local rectangle corners in the order top-left, top-right, bottom-right, bottom-left (y up).
void corners(const glm::mat4& m, float x0, float y0, float x1, float y1, Vec2 out[4]) {
  out[0] = apply(m, {x0, y1});
  out[1] = apply(m, {x1, y1});
  out[2] = apply(m, {x1, y0});
  out[3] = apply(m, {x0, y0});
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Canvas and RectTransform

void Canvas::awake() { world().service<UiSystem>().install(world()); }

float Canvas::scale_factor(int vw, int vh) const {
  // A view or reference without area gives 1, which also keeps size() from dividing by zero.
  if (vw <= 0 || vh <= 0 || reference_resolution.x <= 0.f || reference_resolution.y <= 0.f) return 1.f;
  // The two ratios are blended as logarithms, so doubling one and halving the other cancel out at
  // a match of 0.5. Reference 720 x 1280 in a view of 1440 x 1280 gives logs 1 and 0, hence 0.5
  // and a scale of about 1.414. A match of 0 follows the width alone, 1 the height alone.
  const float lw = std::log2(static_cast<float>(vw) / reference_resolution.x);
  const float lh = std::log2(static_cast<float>(vh) / reference_resolution.y);
  const float m = std::clamp(match_width_or_height, 0.f, 1.f);
  return std::exp2(lw + (lh - lw) * m);
}

Vec2 Canvas::size(int vw, int vh) const {
  const float s = scale_factor(vw, vh);
  return {static_cast<float>(std::max(vw, 0)) / s, static_cast<float>(std::max(vh, 0)) / s};
}

Vec2 RectTransform::anchored_position() const {
  const Vec3 p = transform().local_position();
  return {p.x, p.y};
}

void RectTransform::set_anchored_position(Vec2 p) {
  const Vec3 old = transform().local_position();
  transform().set_local_position({p.x, p.y, old.z});
}

void RectTransform::stretch(float left, float bottom, float right, float top) {
  anchor_min = {0.f, 0.f};
  anchor_max = {1.f, 1.f};
  pivot = {0.5f, 0.5f};
  // The insets shrink the size and shift the centre. In a parent 400 wide, left 10 and right 30
  // give a width of 360 centred at -10, so the edges lie at 10 and 370.
  size_delta = {-(left + right), -(bottom + top)};
  set_anchored_position({(left - right) * 0.5f, (bottom - top) * 0.5f});
}

void RectTransform::place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot_at) {
  anchor_min = anchor_max = anchor;
  pivot = pivot_at;
  size_delta = size;
  set_anchored_position(position);
}

// Computed afresh on each call from the canvas down, so it reflects changes made a moment ago;
// keep the result when it is needed several times. The rectangle is relative to the element's
// pivot, not to its parent.
Rect RectTransform::rect() const {
  glm::mat4 m;
  Rect r;
  layout_of(entity(), m, r);
  return r;
}

void RectTransform::set_size(Vec2 size) {
  Rect parent{{0.f, 0.f}, view_size(world())};
  if (const Entity* p = entity().parent()) {
    glm::mat4 m;
    layout_of(*p, m, parent);
  }
  // Solves place()'s size rule for size_delta: anchors 0 and 1 in a parent 400 wide with a wanted
  // width of 300 give -100. The outcome holds for the present anchors and parent size, so set the
  // anchors first.
  size_delta = size - (anchor_max - anchor_min) * parent.size();
}

std::array<Vec2, 4> RectTransform::pixel_corners() const {
  glm::mat4 m;
  Rect r;
  layout_of(entity(), m, r);
  // The order is bottom-left, top-left, top-right, bottom-right as seen in the element's own
  // space, unlike corners(), which begins at the top left.
  return {apply(m, r.min), apply(m, {r.min.x, r.max.y}), apply(m, r.max), apply(m, {r.max.x, r.min.y})};
}

// ---------------------------------------------------------------------------------------------
// Image

void Image::set_fill_amount(float amount) {
  // std::clamp would let a NaN through, so it is dropped here and the old amount stays.
  if (std::isnan(amount)) return;
  fill_amount_ = std::clamp(amount, 0.f, 1.f);
}

Vec2 Image::native_size() const {
  if (!sprite || sprite->pixels_per_unit <= 0.f) return {0.f, 0.f};
  return sprite->pixel_size() / sprite->pixels_per_unit;
}

void Image::set_native_size() {
  if (!sprite) return;
  RectTransform* rt = entity().get<RectTransform>();
  if (!rt) return;
  // Anchors drawn together to a point make size_delta the size itself, whatever the parent
  // measures.
  rt->anchor_max = rt->anchor_min;
  rt->size_delta = native_size();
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
  // Empty pieces are dropped here, so the slicing code can ask for all nine without checking for
  // missing borders.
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
  // st.texture holds the address of a shared_ptr, so the empty one is static to keep that address
  // valid after emit() returns.
  static const std::shared_ptr<Texture> none;
  st.texture = sprite ? &sprite->texture : &none;
  if (material) st.blend = material->blend;

  Rect r = ctx.rect;
  UvRect uv = sprite_uv(sprite.get());
  bool wrapped = false;
  // Offset and scale count in sprites, not in textures: they are multiplied by the sprite's own
  // span. For a sprite from u 0.2 to 0.6, an offset of 0.25 starts at 0.3.
  if (material && (material->main_texture_offset != Vec2{0.f} || material->main_texture_scale != Vec2{1.f})) {
    const Vec2 off = material->main_texture_offset, sc = material->main_texture_scale;
    const float su = uv.u1 - uv.u0, sv = uv.v1 - uv.v0;
    // As on world renderers: +y samples what lies above, so the picture slides down.
    const float nu0 = uv.u0 + off.x * su, nv0 = uv.v0 + (1.f - off.y - sc.y) * sv;
    uv = {nu0, nv0, nu0 + sc.x * su, uv.v0 + (1.f - off.y) * sv};
    wrapped = true;
  }

  // Shrinks one side round the rectangle's centre until the shape matches the sprite's: a 2:1
  // sprite in 100 x 100 is drawn at 100 x 50. Sliced images are left out, since their borders are
  // there to absorb the stretching.
  if (preserve_aspect && sprite && type != ImageType::Sliced) {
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

  switch (type) {
    case ImageType::Simple:
      emit_rect(ctx, st, r.min.x, r.min.y, r.max.x, r.max.y, uv, c8, out, wrapped);
      return;
    // Geometry and texture coordinates are cut by the same fraction, so a growing fill uncovers
    // the picture instead of stretching it.
    case ImageType::Filled: {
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
    case ImageType::Sliced: {
      if (!sprite || sprite->border == glm::vec4{0.f} || !sprite->texture || sprite->texture->width() <= 0 ||
          sprite->texture->height() <= 0) {
        emit_rect(ctx, st, r.min.x, r.min.y, r.max.x, r.max.y, uv, c8, out);
        return;
      }
      // Turns border pixels into canvas units, the same division by pixels_per_unit that
      // native_size() makes.
      const float k = sprite->pixels_per_unit > 0.f && pixels_per_unit_multiplier > 0.f
                          ? 1.f / (sprite->pixels_per_unit * pixels_per_unit_multiplier)
                          : 1.f;
      const glm::vec4 b = sprite->border;  // left, bottom, right, top in pixels
      float bl = b.x * k, bb = b.y * k, br = b.z * k, bt = b.w * k;
      const Vec2 rs = r.size();
      // Borders that do not fit are shrunk together: 30 and 10 in a width of 20 become 15 and 5,
      // and the middle column is left empty. Otherwise the corner pieces would overlap.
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
      // The texture is cut at the unscaled border, so shrunken corners still show their whole
      // picture.
      const float us[4] = {uv.u0, uv.u0 + b.x / tw, uv.u1 - b.z / tw, uv.u1};
      const float vs[4] = {uv.v1, uv.v1 - b.y / th, uv.v0 + b.w / th, uv.v0};  // matching ys
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
          emit_rect(ctx, st, xs[i], ys[j], xs[i + 1], ys[j + 1], {us[i], vs[j + 1], us[i + 1], vs[j]}, c8, out);
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Text

Text::Text(const Text& o)
    : Behaviour<Text, Graphic>(o),
      text(o.text),
      font_size(o.font_size),
      bold(o.bold),
      alignment(o.alignment),
      wrap(o.wrap),
      shadow(o.shadow),
      shadow_offset(o.shadow_offset),
      shadow_color(o.shadow_color) {}

// Renders again only when the text or a style value that shapes the pixels has changed, because
// emit() asks for the texture on every draw. Sizes are in view pixels, so a new canvas scale
// renders new glyphs rather than stretching old ones. Colour is not part of the comparison: it is
// applied to the quad when drawing.
const std::shared_ptr<Texture>& Text::texture_for(World& world, float scale, float wrap_units) const {
  TextStyle st;
  st.pixel_size = std::max(1, static_cast<int>(std::lround(font_size * scale)));
  st.bold = bold;
  // 0 stands for no wrapping, so a very narrow box is held at 1 to keep it from switching wrapping
  // off.
  st.wrap_width = wrap ? std::max(1, static_cast<int>(std::lround(wrap_units * scale))) : 0;
  const int col = static_cast<int>(alignment) % 3;
  st.align = col == 0 ? TextAlign::Left : col == 1 ? TextAlign::Center : TextAlign::Right;
  if (texture_ && cached_text_ == text && cached_style_.pixel_size == st.pixel_size && cached_style_.bold == st.bold &&
      cached_style_.wrap_width == st.wrap_width && cached_style_.align == st.align)
    return texture_;
  TextRasterizer* r = world.find_service<TextRasterizer>();
  sd::Image img = r ? r->render(text, st) : estimate_text(text, st);
  // The picture is replaced inside the same Texture object. The copy constructor leaves texture_
  // out, so a copied Text makes its own and is not changed from here.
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
  // Back from texture pixels to canvas units; the canvas matrix multiplies by the scale again, so
  // one texel covers one pixel when the element itself is not scaled.
  const float w = static_cast<float>(tex->width()) / scale, h = static_cast<float>(tex->height()) / scale;
  // The alignment counts through three columns, row by row from the top: value 5 is column 2 and
  // row 1, right and middle.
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
      // One shift for all four corners moves the quad without changing its size.
      const Vec2 snap = Vec2{std::round(p[0].x), std::round(p[0].y)} - p[0];
      for (Vec2& q : p) q += snap;
    }
    out.quad(st, p, t, col8);
  };
  // Drawn first so that it lies beneath the text, and multiplied by the text's alpha so that both
  // fade together.
  if (shadow && shadow_color.a > 0.f) draw_at(shadow_offset.x, shadow_offset.y, Color8::from(shadow_color * Color{1.f, 1.f, 1.f, c.a}));
  draw_at(0.f, 0.f, Color8::from(c));
}

// ---------------------------------------------------------------------------------------------
// Button

SelectionState Button::state() const {
  // The order is the priority: a button that is not interactable looks disabled even while held,
  // and pressed wins over hovered.
  if (!interactable) return SelectionState::Disabled;
  if (pressed_) return SelectionState::Pressed;
  if (hovered_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

Color Button::tint() const {
  switch (state()) {
    case SelectionState::Disabled: return disabled_color;
    case SelectionState::Pressed: return pressed_color;
    case SelectionState::Highlighted: return highlighted_color;
    case SelectionState::Normal: break;
  }
  return normal_color;
}

// ---------------------------------------------------------------------------------------------
// ScrollView

void ScrollView::on_enable() {
  auto& ui = world().service<UiSystem>();
  ui.install(world());
  // step() calls late_step() for the views on this list and drops inactive ones, so enabling a
  // view has to put it back. A second entry would move the view twice a frame.
  for (auto& r : ui.scroll_views_)
    if (r.get() == this) return;
  ui.scroll_views_.emplace_back(this);
  // Makes the next late_step() record the position without comparing it, so nothing from before
  // the view was disabled counts as a change or as drag speed.
  have_prev_ = false;
}

RectTransform* ScrollView::viewport_rect() const {
  if (RectTransform* v = viewport.get()) return v;
  return entity().get<RectTransform>();
}

// Gives view and content as upright rectangles in the viewport's own space. It fails when either
// is missing or the viewport is flattened to zero scale, and its callers then leave the content
// where it is.
bool ScrollView::bounds(Bounds& out) const {
  RectTransform* vp = viewport_rect();
  RectTransform* ct = content.get();
  if (!vp || !ct) return false;
  glm::mat4 vm, cm, inv;
  Rect vr, cr;
  layout_of(vp->entity(), vm, vr);
  layout_of(ct->entity(), cm, cr);
  if (!invert(vm, inv)) return false;
  const glm::mat4 to_view = inv * cm;
  const Vec2 c[4] = {apply(to_view, cr.min), apply(to_view, {cr.min.x, cr.max.y}), apply(to_view, cr.max),
                     apply(to_view, {cr.max.x, cr.min.y})};
  Rect b{c[0], c[0]};
  for (const Vec2& p : c) {
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  // Content smaller than the view keeps to its pivot's side, as if it were as large as the view.
  const Vec2 vs = vr.size();
  for (int a = 0; a < 2; ++a) {
    const float excess = vs[a] - (b.max[a] - b.min[a]);
    if (excess > 0.f) {
      const float pv = ct->pivot[a];
      // Takes up the missing size by the pivot: in a view 100 high, content 60 high with pivot 1
      // grows by 40 at the bottom alone, so its top stays aligned with the view's top.
      b.min[a] -= excess * pv;
      b.max[a] += excess * (1.f - pv);
    }
  }
  out.view = vr;
  out.content = b;
  return true;
}

// Gives the correction that brings the content, once moved by `delta`, back over the view. With a
// view of 0 to 100, content of -50 to 120 and a delta of -30, the upper end comes to 90, so the
// correction is +10. bounds() has made the content at least as large as the view, so there is no
// gap at both ends at once. Gaps up to 0.001 count as rounding noise.
Vec2 ScrollView::offset_for(const Bounds& b, Vec2 delta) const {
  Vec2 off{0.f};
  if (movement_type == MovementType::Unrestricted) return off;
  for (int a = 0; a < 2; ++a) {
    if ((a == 0 && !horizontal) || (a == 1 && !vertical)) continue;
    const float min = b.content.min[a] + delta[a], max = b.content.max[a] + delta[a];
    const float max_off = b.view.max[a] - max;
    const float min_off = b.view.min[a] - min;
    if (max_off > 0.001f)
      off[a] = max_off;
    else if (min_off < -0.001f)
      off[a] = min_off;
  }
  return off;
}

// Works in the space of the content's parent, which stays put while the content moves, so a drag
// is not measured against its own effect.
Vec2 ScrollView::to_content_parent(Vec2 pixels) const {
  RectTransform* ct = content.get();
  if (!ct || !ct->entity().parent()) return pixels;
  glm::mat4 m, inv;
  Rect r;
  layout_of(*ct->entity().parent(), m, r);
  if (!invert(m, inv)) return pixels;
  return apply(inv, pixels);
}

void ScrollView::move_content_to(Vec2 p) {
  RectTransform* ct = content.get();
  if (!ct) return;
  const Vec2 cur = ct->anchored_position();
  if (!horizontal) p.x = cur.x;
  if (!vertical) p.y = cur.y;
  if (p != cur) ct->set_anchored_position(p);
}

// 0 shows the left or bottom end of the content and 1 the right or top end, so a list read from
// the top starts at y = 1. A view of 0 to 100 over content of -50 to 150 hides 100 and gives 0.5.
Vec2 ScrollView::normalized_position() const {
  Bounds b;
  if (!bounds(b)) return {0.f, 0.f};
  Vec2 n{0.f};
  for (int a = 0; a < 2; ++a) {
    const float hidden = (b.content.max[a] - b.content.min[a]) - (b.view.max[a] - b.view.min[a]);
    if (hidden <= 0.f)
      n[a] = b.view.min[a] > b.content.min[a] ? 1.f : 0.f;
    else
      n[a] = (b.view.min[a] - b.content.min[a]) / hidden;
  }
  return n;
}

void ScrollView::set_normalized_position(Vec2 v) {
  RectTransform* ct = content.get();
  Bounds b;
  if (!ct || !bounds(b)) return;
  Vec2 pos = ct->anchored_position();
  for (int a = 0; a < 2; ++a) {
    if ((a == 0 && !horizontal) || (a == 1 && !vertical)) continue;
    if (std::isnan(v[a])) continue;
    const float value = std::clamp(v[a], 0.f, 1.f);
    const float hidden = (b.content.max[a] - b.content.min[a]) - (b.view.max[a] - b.view.min[a]);
    // The inverse of normalized_position(): finds where the content's lower edge belongs, then
    // shifts by the difference. Clearing the velocity keeps earlier inertia from carrying the
    // content away again.
    const float want_min = b.view.min[a] - value * hidden;
    pos[a] += want_min - b.content.min[a];
    velocity_[a] = 0.f;
  }
  move_content_to(pos);
}

void ScrollView::set_vertical_normalized_position(float v) {
  Vec2 n = normalized_position();
  n.y = v;
  set_normalized_position(n);
}

void ScrollView::begin_drag(Vec2 pixels) {
  RectTransform* ct = content.get();
  if (!ct) return;
  dragging_ = true;
  // Finger and content positions are both kept from the start, so drag() works out the total
  // movement each time and neither rounding nor elastic resistance adds up from frame to frame.
  drag_start_local_ = to_content_parent(pixels);
  content_start_ = ct->anchored_position();
}

namespace {
float rubber(float over, float view_size) {
  if (view_size <= 0.f) return 0.f;
  // Grows with the pull but stays below the view size: 100 past the edge of a view of 100 gives
  // about 35.5. The sign follows `over`.
  return (1.f - 1.f / (std::abs(over) * 0.55f / view_size + 1.f)) * view_size * (over < 0.f ? -1.f : 1.f);
}

// Critically damped spring towards `target`, as used for the elastic return.
float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt) {
  smooth_time = std::max(0.0001f, smooth_time);
  const float omega = 2.f / smooth_time;
  const float x = omega * dt;
  // A polynomial approximation of exp(-x) that remains between 0 and 1 for any positive step, so a
  // long frame cannot make the spring blow up.
  const float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // True when the step went past the target; the value then stops on it with no speed left,
  // instead of swinging back.
  if ((target - current > 0.f) == (out > target)) {
    out = target;
    velocity = dt > 0.f ? (out - target) / dt : 0.f;
  }
  return out;
}
}  // namespace

void ScrollView::drag(Vec2 pixels) {
  RectTransform* ct = content.get();
  Bounds b;
  if (!dragging_ || !ct || !bounds(b)) return;
  const Vec2 delta = to_content_parent(pixels) - drag_start_local_;
  Vec2 pos = content_start_ + delta;
  const Vec2 off = offset_for(b, pos - ct->anchored_position());
  // The correction first puts the content at the edge; an elastic view then gives part of it back.
  // A finger 100 past the edge of a view of 100 leaves the content about 35.5 past it, while a
  // clamped view stays at the edge.
  pos += off;
  if (movement_type == MovementType::Elastic) {
    for (int a = 0; a < 2; ++a)
      if (off[a] != 0.f) pos[a] -= rubber(off[a], b.view.max[a] - b.view.min[a]);
  }
  move_content_to(pos);
}

void ScrollView::end_drag() { dragging_ = false; }

void ScrollView::scroll(float notches) {
  RectTransform* ct = content.get();
  Bounds b;
  if (!ct || !bounds(b) || notches == 0.f) return;
  // With positive sensitivity, a positive notch moves the content down and so shows what lies
  // above. A view that scrolls only sideways uses the wheel for x.
  Vec2 delta{0.f, -notches * scroll_sensitivity};
  if (!vertical && horizontal) delta = {notches * scroll_sensitivity, 0.f};
  Vec2 pos = ct->anchored_position() + delta;
  // The wheel stops at the ends, for an elastic view too: there is no finger to let go.
  if (movement_type != MovementType::Unrestricted) pos += offset_for(b, pos - ct->anchored_position());
  velocity_ = Vec2{0.f};
  move_content_to(pos);
}

// Runs once a frame after the pointers have been handled. An undragged view springs back or
// coasts; a dragged one has its speed measured, for coasting after the release. At the end the
// position is compared with the last frame's, so a move by drag, wheel or code is reported from
// this one place.
void ScrollView::late_step(float dt) {
  RectTransform* ct = content.get();
  Bounds b;
  if (!ct || !bounds(b)) return;
  if (dt > 0.f) {
    const Vec2 off = offset_for(b, Vec2{0.f});
    Vec2 pos = ct->anchored_position();
    if (!dragging_ && (off != Vec2{0.f} || velocity_ != Vec2{0.f})) {
      for (int a = 0; a < 2; ++a) {
        if ((a == 0 && !horizontal) || (a == 1 && !vertical)) {
          velocity_[a] = 0.f;
          continue;
        }
        if (movement_type == MovementType::Elastic && off[a] != 0.f) {
          float v = velocity_[a];
          pos[a] = smooth_damp(pos[a], pos[a] + off[a], v, elasticity, dt);
          // Speeds below one unit a second are cut to zero, since the decay alone would approach
          // zero without settling, and the view would keep moving its content every frame.
          if (std::abs(v) < 1.f) v = 0.f;
          velocity_[a] = v;
        } else if (inertia) {
          // Raising the rate to dt makes the loss per second independent of the frame rate: with a
          // rate of 0.1, a speed of 1000 is 100 after one second, in one step or in sixty.
          velocity_[a] *= std::pow(deceleration_rate, dt);
          if (std::abs(velocity_[a]) < 1.f) velocity_[a] = 0.f;
          pos[a] += velocity_[a] * dt;
        } else {
          velocity_[a] = 0.f;
        }
      }
      if (movement_type == MovementType::Clamped) {
        // `b` dates from before this step, so the new position is checked by passing the distance
        // moved. An axis that hit its end loses its speed.
        const Vec2 c = offset_for(b, pos - ct->anchored_position());
        pos += c;
        for (int a = 0; a < 2; ++a)
          if (c[a] != 0.f) velocity_[a] = 0.f;
      }
      move_content_to(pos);
    }
    if (dragging_ && inertia && have_prev_) {
      const Vec2 fresh = (ct->anchored_position() - prev_position_) / dt;
      // Moves part of the way towards the newest speed, a fifth at dt = 0.02 and all of it from
      // 0.1 s, so one uneven frame does not decide how far a released list coasts.
      velocity_ += (fresh - velocity_) * std::min(1.f, dt * 10.f);
    }
  }
  Bounds now;
  if (!bounds(now)) return;
  const Vec2 p = ct->anchored_position();
  const bool changed = have_prev_ && (p != prev_position_ || now.view.min != prev_view_.min || now.view.max != prev_view_.max ||
                                      now.content.min != prev_content_.min || now.content.max != prev_content_.max);
  have_prev_ = true;
  prev_position_ = p;
  prev_view_ = now.view;
  prev_content_ = now.content;
  // Called after the new state is stored, so content moved by a handler is seen as a fresh change
  // on the next frame. The first pass only records and reports nothing.
  if (changed) on_value_changed.invoke(normalized_position());
}

// ---------------------------------------------------------------------------------------------
// Popup

Popup::Popup() {
  operation<&Popup::Show>("Show");
  operation<&Popup::Hide>("Hide");
  operation<&Popup::Toggle>("Toggle");
}

// ---------------------------------------------------------------------------------------------
// Event system

void UiSystem::install(World& world) {
  // Every canvas and scroll view calls this; a second stage would handle each press twice in a
  // frame.
  if (installed_) return;
  installed_ = true;
  world.add_stage(this);
}

// Goes backwards through nodes and their components, so what is drawn last is hit first. The test
// uses `layout`, not the matrix with the pressed look. A point outside an element's clip passes
// through to what lies beneath, and so does one over a graphic that is not a raycast target.
Graphic* UiSystem::raycast(World& world, Vec2 at) {
  const Vec2 vs = view_size(world);
  static thread_local std::vector<Node> nodes;
  collect(world, static_cast<int>(vs.x), static_cast<int>(vs.y), nodes);
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    if (it->clipped && !inside(it->clip, at)) continue;
    const auto& comps = it->entity->components();
    for (auto c = comps.rbegin(); c != comps.rend(); ++c) {
      auto* g = dynamic_cast<Graphic*>(c->get());
      if (!g || !g->enabled() || !g->raycast_target) continue;
      glm::mat4 inv;
      if (!invert(it->layout, inv)) continue;
      if (it->rect.contains(apply(inv, at))) return g;
    }
  }
  return nullptr;
}

// The topmost graphic alone decides: a picture lying over a button blocks it, unless the button is
// on that picture's entity or one of its ancestors.
Button* UiSystem::button_at(World& world, Vec2 at) {
  Graphic* g = raycast(world, at);
  return g ? nearest<Button>(&g->entity()) : nullptr;
}

UiSystem::Pointer* UiSystem::find(int id) {
  for (auto& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

void UiSystem::pointer_down(World& world, int id, Vec2 at) {
  // A second press under the same id means the release was missed; the old pointer is cancelled
  // without a click, so ids stay unique in pointers_.
  if (Pointer* old = find(id)) pointer_up(world, *old, at, true);
  Pointer p;
  p.id = id;
  p.down = true;
  p.press_at = at;
  if (Graphic* g = raycast(world, at)) {
    // Both are remembered because a press on a button inside a list may become either a click or a
    // drag; pointer_move() decides by distance.
    p.press = nearest<Button>(&g->entity());
    p.drag_target = nearest<ScrollView>(&g->entity());
    if (ScrollView* s = p.drag_target.get()) s->stop_movement();  // a touch stops a moving list
  }
  pointers_.push_back(p);
}

void UiSystem::pointer_move(World& world, Pointer& p, Vec2 at) {
  (void)world;
  ScrollView* s = p.drag_target.get();
  if (!p.dragging && s && s->is_active_and_enabled() && glm::length(at - p.press_at) >= drag_threshold) {
    p.dragging = true;
    p.press = nullptr;  // a drag is not a click
    // Starts from the present point, not from press_at, so the content does not jump by the
    // threshold distance.
    s->begin_drag(at);
  }
  if (p.dragging && s) s->drag(at);
}

void UiSystem::pointer_up(World& world, Pointer& p, Vec2 at, bool cancelled) {
  // `p` lives inside pointers_ and is invalid after the erase below, so what is needed is copied
  // first. The pointer is gone before on_click runs, so the handler does not find it still held.
  const int id = p.id;
  Ref<Button> pressed = p.press;
  Ref<ScrollView> drag = p.drag_target;
  const bool was_dragging = p.dragging;
  pointers_.erase(std::remove_if(pointers_.begin(), pointers_.end(), [id](const Pointer& q) { return q.id == id; }),
                  pointers_.end());
  if (was_dragging) {
    if (ScrollView* s = drag.get()) s->end_drag();
    return;
  }
  Button* b = pressed.get();
  if (cancelled || !b || !b->interactable || !b->is_active_and_enabled()) return;
  if (button_at(world, at) != b) return;  // released somewhere else: no click
  b->on_click.invoke();
}

void UiSystem::step(World& world, float) {
  // The stage's own time argument is ignored; the unscaled delta keeps scroll views independent of
  // the game's time scale.
  const float dt = world.time().unscaled_delta_time;
  Input* in = world.find_service<Input>();
  if (in) {
    static thread_local std::vector<int> seen;
    seen.clear();
    if (in->touch_count() > 0) {
      // Touches drive the interface; a mouse press that the platform makes from the same touch
      // is not a second pointer.
      for (int i = 0; i < in->touch_count(); ++i) {
        const Touch& t = in->touch(i);
        seen.push_back(t.finger);
        switch (t.phase) {
          case TouchPhase::Began: pointer_down(world, t.finger, t.position); break;
          case TouchPhase::Moved:
          case TouchPhase::Stationary:
            if (Pointer* p = find(t.finger)) pointer_move(world, *p, t.position);
            break;
          case TouchPhase::Ended:
            if (Pointer* p = find(t.finger)) {
              // The last movement is applied before the release, so a quick swipe that passes the
              // threshold only in its final frame ends as a drag, not as a click.
              pointer_move(world, *p, t.position);
              if (Pointer* q = find(t.finger)) pointer_up(world, *q, t.position, false);
            }
            break;
          case TouchPhase::Cancelled:
            if (Pointer* p = find(t.finger)) pointer_up(world, *p, t.position, true);
            break;
        }
      }
      hovered_ = nullptr;
    } else {
      const Vec2 at = in->mouse_position();
      constexpr int kMouse = -1;
      if (in->mouse_button_down(0)) pointer_down(world, kMouse, at);
      if (Pointer* p = find(kMouse)) {
        seen.push_back(kMouse);
        pointer_move(world, *p, at);
        // A button that is simply no longer held counts as released too. Press and release within
        // one frame both take effect here and make a full click.
        if (Pointer* q = find(kMouse); q && (in->mouse_button_up(0) || !in->mouse_button(0)))
          pointer_up(world, *q, at, false);
      }
      // Looked up after the release, since a click handler may have changed what lies under the
      // mouse.
      hovered_ = button_at(world, at);
      if (in->wheel() != 0.f)
        if (Graphic* g = raycast(world, at))
          if (ScrollView* s = nearest<ScrollView>(&g->entity()); s && s->is_active_and_enabled()) s->scroll(in->wheel());
    }
    // Pointers whose touch or button vanished without a release are cancelled.
    for (std::size_t i = 0; i < pointers_.size();) {
      if (std::find(seen.begin(), seen.end(), pointers_[i].id) == seen.end()) {
        // This erases entry i, so the next pointer moves into its place and i must not advance. A
        // held mouse pointer also ends here when touches begin, as it is then not in `seen`.
        pointer_up(world, pointers_[i], pointers_[i].press_at, true);
        continue;
      }
      ++i;
    }
  }

  // The pressed look: a button is pressed while a pointer that pressed it is held over it.
  for (auto& r : marked_)
    if (Button* b = r.get()) b->pressed_ = b->hovered_ = false;
  // This list names the buttons whose flags need resetting on the next frame, so code that sets
  // pressed_ or hovered_ must add the button here.
  marked_.clear();
  if (Button* h = hovered_.get()) {
    h->hovered_ = true;
    marked_.emplace_back(h);
  }
  if (in) {
    for (auto& p : pointers_) {
      Button* b = p.press.get();
      if (!b || !b->interactable) continue;
      Vec2 at = p.press_at;
      if (in->touch_count() > 0) {
        for (int i = 0; i < in->touch_count(); ++i)
          if (in->touch(i).finger == p.id) at = in->touch(i).position;
      } else {
        at = in->mouse_position();
      }
      // The same test as for the click in pointer_up(): sliding off the button drops the pressed
      // look, and sliding back restores it.
      if (button_at(world, at) == b) {
        b->pressed_ = true;
        marked_.emplace_back(b);
      }
    }
  }

  // Scroll views move on their own (inertia, springing back) and report changes.
  std::vector<Ref<ScrollView>> views = scroll_views_;
  scroll_views_.clear();
  for (auto& r : views) {
    ScrollView* s = r.get();
    if (!s || !s->is_active_and_enabled()) continue;
    scroll_views_.push_back(r);
  }
  // Goes through a copy because a change handler may enable a scroll view, which appends to
  // scroll_views_ during the loop. Each view is checked again, as an earlier handler may have
  // disabled it.
  for (auto& r : std::vector<Ref<ScrollView>>(scroll_views_))
    if (ScrollView* s = r.get(); s && s->is_active_and_enabled()) s->late_step(dt);
}

// ---------------------------------------------------------------------------------------------
// Drawing

void emit_canvases(World& world, DrawList& out) {
  static thread_local std::vector<Node> nodes;
  collect(world, out.width, out.height, nodes);
  for (const Node& n : nodes) {
    for (const auto& c : n.entity->components()) {
      const auto* g = dynamic_cast<const Graphic*>(c.get());
      if (!g || !g->enabled()) continue;
      Graphic::Context ctx;
      // Takes the matrix with the pressed look, while raycast() tests presses on `layout`.
      ctx.to_pixels = n.draw;
      ctx.rect = n.rect;
      ctx.tint = n.tint;
      ctx.state.clipped = n.clipped;
      ctx.state.clip = n.clip;
      ctx.canvas_scale = n.scale;
      ctx.world = &world;
      // Nothing could show through a clip without area, so emit() is skipped, and with it any text
      // rendering.
      if (n.clipped && (n.clip.w <= 0 || n.clip.h <= 0)) continue;
      g->emit(ctx, out);
    }
  }
}

Entity& create_element(World& world, std::string name, Entity& parent) {
  Entity& e = world.create(std::move(name), &parent.transform());
  // Without a RectTransform, place() would stretch the element over its whole parent.
  e.add<RectTransform>();
  return e;
}

}  // namespace sd::ui
