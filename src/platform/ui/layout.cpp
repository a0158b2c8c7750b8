#include "platform/ui/ui.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/camera.hpp"

#include "platform/ui/layout_internal.hpp"

namespace sd::ui {

using namespace detail;

namespace detail {

Vec2 view_size(const World& world) {
  if (const Screen* s = world.find_service<Screen>())
    return {static_cast<float>(s->width), static_cast<float>(s->height)};
  return {720.f, 1280.f};
}

Frame frame_of(const Canvas& c, int vw, int vh) {
  Frame f;
  f.canvas = &c;
  f.scale = c.scale_factor(vw, vh);
  f.size = c.size(vw, vh);
  f.to_pixels = glm::mat4(1.f);
  f.to_pixels[0][0] = f.scale;
  // Flips y, as canvas units run up and pixels run down. At scale 2 and height 640, y = 0 lands on
  // pixel 1280 and y = 640 on pixel 0.
  f.to_pixels[1][1] = -f.scale;
  f.to_pixels[3][1] = f.size.y * f.scale;
  return f;
}

const Canvas* root_canvas_of(const Entity& e, const Entity** root) {
  const Canvas* found = nullptr;
  for (const Entity* cur = &e; cur; cur = cur->parent())
    if (const Canvas* c = cur->get<Canvas>()) {
      // The climb goes on after a match, so the outermost canvas wins. Without a canvas `root` is
      // left as the caller set it.
      found = c;
      *root = cur;
    }
  return found;
}

// Places `e` inside its parent's rectangle: its pivot-space-to-parent matrix and its rectangle.
void place(const glm::mat4& parent_m, const Rect& parent_rect, const Entity& e, glm::mat4& m, Rect& r) {
  Vec2 amin{0.f}, amax{1.f}, pivot{0.5f}, delta{0.f};
  if (const LayoutBox* rt = e.get<LayoutBox>()) {
    amin = rt->anchor_min;
    amax = rt->anchor_max;
    pivot = rt->pivot;
    delta = rt->extra_size;
  }
  const Vec2 ps = parent_rect.size();
  const Vec2 a0 = parent_rect.min + amin * ps, a1 = parent_rect.min + amax * ps;
  const Vec2 size = a1 - a0 + delta;
  const Vec2 ref = a0 + (a1 - a0) * pivot;
  const Transform& t = e.transform();
  const Vec3 lp = t.local_position();
  glm::mat4 local = glm::mat4_cast(t.local_rotation());
  const Vec3 s = t.local_scale();
  local[0] *= s.x;
  local[1] *= s.y;
  local[2] *= s.z;
  local[3] = glm::vec4(ref.x + lp.x, ref.y + lp.y, 0.f, 1.f);
  m = parent_m * local;
  r = {-pivot * size, (Vec2{1.f} - pivot) * size};
}

namespace {

// Places the entities from below `root` down to `e` in turn, starting from `m` and `r` (the
// frame): the parents first, by recursion, so that no list of them is made.
void place_down(const Entity* e, const Entity* root, glm::mat4& m, Rect& r) {
  if (!e || e == root) return;
  place_down(e->parent(), root, m, r);
  glm::mat4 cm;
  Rect cr;
  place(m, r, *e, cm, cr);
  m = cm;
  r = cr;
}

}  // namespace

// The layout of one element, computed from its canvas down. False when it is not under a canvas.
bool layout_of(const Entity& e, glm::mat4& m, Rect& r, float* scale) {
  const Entity* root = nullptr;
  const Canvas* canvas = root_canvas_of(e, &root);
  const Vec2 vs = view_size(e.world());
  Frame f;
  if (canvas) {
    f = frame_of(*canvas, static_cast<int>(vs.x), static_cast<int>(vs.y));
  } else {
    f.size = vs;
    f.to_pixels[1][1] = -1.f;
    f.to_pixels[3][1] = vs.y;
  }
  if (scale) *scale = f.scale;
  m = f.to_pixels;
  r = {{0.f, 0.f}, f.size};
  place_down(&e, root, m, r);
  return canvas != nullptr;
}

Vec2 apply(const glm::mat4& m, Vec2 p) {
  const glm::vec4 v = m * glm::vec4(p, 0.f, 1.f);
  return {v.x, v.y};
}

bool invert(const glm::mat4& m, glm::mat4& out) {
  // Only the plane matters: the 2 x 2 part must be invertible.
  const float det = m[0][0] * m[1][1] - m[1][0] * m[0][1];
  // The negated comparison also refuses a NaN determinant.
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
  // Edges are rounded, not the width, so neighbours that share an edge leave no gap: 10.4 to 20.6
  // becomes 10 to 21, a width of 11.
  const int ix0 = static_cast<int>(std::floor(x0 + 0.5f)), iy0 = static_cast<int>(std::floor(y0 + 0.5f));
  const int ix1 = static_cast<int>(std::floor(x1 + 0.5f)), iy1 = static_cast<int>(std::floor(y1 + 0.5f));
  return {ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0)};
}

RectI intersect(const RectI& a, const RectI& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  // Rectangles that do not meet give a zero width or height, which inside() matches for no point.
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool inside(const RectI& r, Vec2 p) {
  return p.x >= static_cast<float>(r.x) && p.x < static_cast<float>(r.x + r.w) && p.y >= static_cast<float>(r.y) &&
         p.y < static_cast<float>(r.y + r.h);
}

void walk(const Entity& e, const glm::mat4& layout, const glm::mat4& draw, const Rect& rect, Color tint, bool clipped,
          RectI clip, float scale, std::vector<Node>& out) {
  if (!e.active_in_tree()) return;
  glm::mat4 d = draw;
  if (const Button* b = e.get<Button>(); b && b->enabled()) {
    tint = tint * b->tint();
    const float s = b->scale();
    if (s != 1.f) d = d * glm::scale(glm::mat4(1.f), Vec3{s, s, 1.f});
  }
  out.push_back({&e, layout, d, rect, tint, clipped, clip, scale});
  if (const ClipRect* mask = e.get<ClipRect>(); mask && mask->enabled()) {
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

// An insertion sort needs no buffer, and there are only a few canvases.
void roots_in_order(const std::vector<const Canvas*>& canvases, std::vector<const Canvas*>& roots) {
  roots.clear();
  for (const Canvas* c : canvases) {
    bool nested = false;
    for (const Entity* p = c->entity().parent(); p && !nested; p = p->parent()) nested = p->get<Canvas>() != nullptr;
    if (!nested) roots.push_back(c);
  }
  const auto before = [](const Canvas* a, const Canvas* b) {
    if (a->sort_order != b->sort_order) return a->sort_order < b->sort_order;
    return a->entity().list_index() < b->entity().list_index();
  };
  for (std::size_t i = 1; i < roots.size(); ++i)
    for (std::size_t j = i; j > 0 && before(roots[j], roots[j - 1]); --j) std::swap(roots[j], roots[j - 1]);
}

void collect(const World& world, int vw, int vh, std::vector<Node>& out) {
  out.clear();
  // Kept between calls: the event system collects on every frame a pointer is down.
  static thread_local std::vector<const Canvas*> roots;
  roots.clear();
  // The canvases come from the event system's list of those active and enabled, so finding them
  // does not depend on how many other entities the world holds.
  const UiSystem* ui = world.find_service<UiSystem>();
  if (!ui) return;
  roots_in_order(ui->canvases(), roots);
  for (const Canvas* c : roots) {
    const Frame f = frame_of(*c, vw, vh);
    walk(c->entity(), f.to_pixels, f.to_pixels, Rect{{0.f, 0.f}, f.size}, Color::white(), false, RectI{}, f.scale, out);
  }
}

// Local rectangle corners in the order top-left, top-right, bottom-right, bottom-left (y up).
void corners(const glm::mat4& m, float x0, float y0, float x1, float y1, Vec2 out[4]) {
  out[0] = apply(m, {x0, y1});
  out[1] = apply(m, {x1, y1});
  out[2] = apply(m, {x1, y0});
  out[3] = apply(m, {x0, y0});
}

}  // namespace detail

void Canvas::on_create() { world().service<UiSystem>().install(world()); }

void Canvas::on_activate() {
  UiSystem& ui = world().service<UiSystem>();
  ui.canvases_.push_back(this);
  ui.changed();
}

void Canvas::on_deactivate() {
  UiSystem* ui = world().find_service<UiSystem>();
  if (!ui) return;
  auto& list = ui->canvases_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  ui->changed();
}

void detail::interface_changed(World& world) {
  if (UiSystem* ui = world.find_service<UiSystem>()) ui->changed();
}

void ClipRect::on_activate() { interface_changed(world()); }
void ClipRect::on_deactivate() { interface_changed(world()); }
void Graphic::on_activate() {
  UiSystem& ui = world().service<UiSystem>();
  ui.targets_.push_back(this);
  ui.changed();
}

void Graphic::on_deactivate() {
  UiSystem* ui = world().find_service<UiSystem>();
  if (!ui) return;
  auto& list = ui->targets_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  ui->changed();
}

float Canvas::scale_factor(int vw, int vh) const {
  // The fallback of 1 keeps log2 away from zero and negative ratios, and size() from dividing by
  // zero.
  if (vw <= 0 || vh <= 0 || reference_resolution.x <= 0.f || reference_resolution.y <= 0.f) return 1.f;
  const float lw = std::log2(static_cast<float>(vw) / reference_resolution.x);
  const float lh = std::log2(static_cast<float>(vh) / reference_resolution.y);
  const float m = std::clamp(match_width_or_height, 0.f, 1.f);
  // Blends the two ratios by their logarithms, so a doubling and a halving cancel out. A 1440 by
  // 1280 view against 720 by 1280 has lw 1 and lh 0, and a match of 0.5 gives about 1.41.
  return std::exp2(lw + (lh - lw) * m);
}

Vec2 Canvas::size(int vw, int vh) const {
  const float s = scale_factor(vw, vh);
  return {static_cast<float>(std::max(vw, 0)) / s, static_cast<float>(std::max(vh, 0)) / s};
}

Vec2 LayoutBox::anchored_position() const {
  const Vec3 p = transform().local_position();
  return {p.x, p.y};
}

void LayoutBox::set_anchored_position(Vec2 p) {
  const Vec3 old = transform().local_position();
  transform().set_local_position({p.x, p.y, old.z});
}

void LayoutBox::stretch(float left, float bottom, float right, float top) {
  anchor_min = {0.f, 0.f};
  anchor_max = {1.f, 1.f};
  pivot = {0.5f, 0.5f};
  extra_size = {-(left + right), -(bottom + top)};
  set_anchored_position({(left - right) * 0.5f, (bottom - top) * 0.5f});
}

void LayoutBox::place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot_at) {
  anchor_min = anchor_max = anchor;
  pivot = pivot_at;
  extra_size = size;
  set_anchored_position(position);
}

Rect LayoutBox::rect() const {
  glm::mat4 m;
  Rect r;
  layout_of(entity(), m, r);
  return r;
}

void LayoutBox::set_size(Vec2 size) {
  Rect parent{{0.f, 0.f}, view_size(world())};
  if (const Entity* p = entity().parent()) {
    glm::mat4 m;
    layout_of(*p, m, parent);
  }
  extra_size = size - (anchor_max - anchor_min) * parent.size();
}

std::array<Vec2, 4> LayoutBox::pixel_corners() const {
  glm::mat4 m;
  Rect r;
  layout_of(entity(), m, r);
  return {apply(m, r.min), apply(m, {r.min.x, r.max.y}), apply(m, r.max), apply(m, {r.max.x, r.min.y})};
}

Rect LayoutBox::pixel_box() const {
  const auto c = pixel_corners();
  Rect box{c[0], c[0]};
  for (const Vec2& p : c) {
    box.min = glm::min(box.min, p);
    box.max = glm::max(box.max, p);
  }
  return box;
}

void Stack::arrange() {
  const int a = axis == Axis::Down ? 1 : 0;
  // A child's length is read while its anchors are still its own. `start` is where the child
  // before began, `end` how far the line reaches so far.
  float start = padding_start, end = padding_start;
  std::size_t placed = 0;
  const auto& kids = transform().children();
  for (std::size_t i = fixed_count; i < kids.size(); ++i) {
    Entity& c = kids[i]->entity();
    LayoutBox* box = c.get<LayoutBox>();
    if (!box || !c.active()) continue;
    const float len = box->size()[a];
    const StackPlace* how = c.get<StackPlace>();
    const bool beside = how && how->beside_previous && placed > 0;
    if (!beside && placed > 0) start = end + (how && how->space_before >= 0.f ? how->space_before : spacing);
    ++placed;
    // Anchored at the starting edge on this axis: the top (1) going down, the left (0) going across.
    const float edge = axis == Axis::Down ? 1.f : 0.f;
    box->anchor_min[a] = box->anchor_max[a] = edge;
    box->pivot[a] = edge;
    box->extra_size[a] = len;
    Vec2 at = box->anchored_position();
    at[a] = axis == Axis::Down ? -start : start;
    box->set_anchored_position(at);
    end = beside ? std::max(end, start + len) : start + len;
  }
  length_ = end + padding_end;
  if (!fit_length) return;
  LayoutBox* own = entity().get<LayoutBox>();
  if (!own) return;
  Vec2 size = own->size();
  size[a] = length_;
  own->set_size(size);
}

Entity& Stack::add(Entity& child) {
  child.transform().set_parent(&transform(), false);
  arrange();
  return child;
}

Entity& create_element(World& world, std::string name, Entity& parent) {
  Entity& e = world.create(std::move(name), &parent.transform());
  e.add<LayoutBox>();
  return e;
}

}  // namespace sd::ui
