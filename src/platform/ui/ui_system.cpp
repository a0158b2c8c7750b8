#include "platform/ui/ui.hpp"

#include <algorithm>
#include <cmath>

#include "platform/input/input.hpp"
#include "platform/ui/navigation.hpp"

#include "platform/ui/layout_internal.hpp"

namespace sd::ui {

using namespace detail;

namespace {

// The slider that takes a press on `e`: the nearest one up its parents, unless a button is
// nearer.
Slider* slider_for(const Entity* e) {
  for (const Entity* cur = e; cur; cur = cur->parent()) {
    if (const Button* b = cur->get<Button>(); b && b->enabled()) return nullptr;
    if (Slider* s = cur->get<Slider>(); s && s->enabled()) return s;
    if (cur->get<Canvas>() && !cur->parent()) break;
  }
  return nullptr;
}

}  // namespace

// The event system

void UiSystem::install(World& world) {
  if (installed_) return;
  installed_ = true;
  world.add_stage(this);
  // Room for a few fingers and the buttons they press: the first press allocates nothing.
  pointers_.reserve(kPointersAhead);
  marked_.reserve(kPointersAhead + 1);
}

namespace {

// Where an element lies as the drawing walk lays it out from its root canvas down: its matrix,
// its rectangle and the masks above it (a mask cuts off what lies under it, not itself).
struct Placed {
  glm::mat4 m{1.f};
  Rect rect;
  bool clipped = false;
  RectI clip;
};

void place_from_root(const Entity& e, const Entity& root, const Frame& f, Placed& out) {
  const Entity* parent = e.parent();
  if (&e == &root || !parent) {
    out.m = f.to_pixels;
    out.rect = {{0.f, 0.f}, f.size};
    out.clipped = false;
    return;
  }
  place_from_root(*parent, root, f, out);
  if (const ClipRect* mask = parent->get<ClipRect>(); mask && mask->enabled()) {
    const RectI mine = pixel_bounds(out.m, out.rect);
    out.clip = out.clipped ? intersect(out.clip, mine) : mine;
    out.clipped = true;
  }
  glm::mat4 m;
  Rect r;
  place(out.m, out.rect, e, m, r);
  out.m = m;
  out.rect = r;
}

// The entities from the root down to `e`, both included.
void path_from(const Entity& root, const Entity& e, std::vector<const Entity*>& out) {
  out.clear();
  for (const Entity* cur = &e; cur; cur = cur->parent()) {
    out.push_back(cur);
    if (cur == &root) break;
  }
  std::reverse(out.begin(), out.end());
}

// Whether graphic `a` is drawn after (on top of) graphic `b`, both under the same root canvas:
// depth first in child order, a parent before its children, and on one entity the later
// component on top.
bool drawn_after(const Graphic& a, const Graphic& b, const Entity& root) {
  const Entity& ea = a.entity();
  const Entity& eb = b.entity();
  if (&ea == &eb) {
    for (const auto& c : ea.components()) {
      if (c.get() == &a) return false;
      if (c.get() == &b) return true;
    }
    return false;
  }
  static thread_local std::vector<const Entity*> pa, pb;
  path_from(root, ea, pa);
  path_from(root, eb, pb);
  std::size_t i = 0;
  while (i < pa.size() && i < pb.size() && pa[i] == pb[i]) ++i;
  if (i == pa.size()) return false;  // a is above b in the tree: drawn first
  if (i == pb.size()) return true;
  return pa[i]->transform().sibling_index() > pb[i]->transform().sibling_index();
}

}  // namespace

// Only the registered graphics are tested, each laid out from its root canvas down; of those
// under the point, the one drawn last wins, as it would in a walk of the whole tree in drawing
// order.
Graphic* UiSystem::element_at(World& world, Vec2 at) {
  const Vec2 vs = view_size(world);
  static thread_local std::vector<const Canvas*> roots;
  detail::roots_in_order(canvases_, roots);
  Graphic* best = nullptr;
  std::size_t best_rank = 0;
  for (Graphic* g : targets_) {
    if (!g->catches_pointer || !g->enabled()) continue;
    const Entity& e = g->entity();
    if (!e.active_in_tree()) continue;
    const Entity* root = nullptr;
    const Canvas* canvas = root_canvas_of(e, &root);
    if (!canvas || !root) continue;
    const auto found = std::find(roots.begin(), roots.end(), canvas);
    if (found == roots.end()) continue;
    const auto rank = static_cast<std::size_t>(found - roots.begin());
    // Only an element drawn after the best so far can take its place.
    if (best && (rank < best_rank || (rank == best_rank && !drawn_after(*g, *best, *root)))) continue;
    Placed p;
    place_from_root(e, *root, frame_of(*canvas, static_cast<int>(vs.x), static_cast<int>(vs.y)), p);
    if (p.clipped && !inside(p.clip, at)) continue;
    glm::mat4 inv;
    if (!invert(p.m, inv)) continue;
    if (!p.rect.contains(apply(inv, at))) continue;
    best = g;
    best_rank = rank;
  }
  return best;
}

Button* UiSystem::button_at(World& world, Vec2 at) {
  Graphic* g = element_at(world, at);
  return g ? nearest<Button>(&g->entity()) : nullptr;
}

namespace {

// The first non-empty text on `e` or below it, depth first in child order.
const Text* first_text(const Entity& e) {
  if (const Text* t = e.get<Text>(); t && t->enabled() && !t->text.empty()) return t;
  for (const Transform* c : e.transform().children()) {
    if (!c->entity().active_in_tree()) continue;
    if (const Text* t = first_text(c->entity())) return t;
  }
  return nullptr;
}

}  // namespace

void UiSystem::visible_buttons(World& world, std::vector<VisibleButton>& out) {
  out.clear();
  const Vec2 vs = view_size(world);
  static thread_local std::vector<Node> nodes;
  collect(world, static_cast<int>(vs.x), static_cast<int>(vs.y), nodes);
  for (const Node& n : nodes) {
    Button* b = n.entity->get<Button>();
    if (!b || !b->enabled()) continue;
    const Vec2 centre = apply(n.layout, n.rect.center());
    if (!(centre.x >= 0.f && centre.y >= 0.f && centre.x < vs.x && centre.y < vs.y)) continue;
    if (n.clipped && !inside(n.clip, centre)) continue;
    if (button_at(world, centre) != b) continue;
    VisibleButton v;
    v.button = b;
    v.name = n.entity->name;
    if (const Text* t = first_text(*n.entity)) v.label = t->text;
    v.centre = centre;
    v.interactable = b->interactable;
    out.push_back(std::move(v));
  }
}

UiSystem::Pointer* UiSystem::find(int id) {
  for (auto& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

void UiSystem::pointer_down(World& world, int id, Vec2 at) {
  if (Pointer* old = find(id)) pointer_up(world, *old, at, true);
  Pointer p;
  p.id = id;
  p.down = true;
  p.press_at = at;
  if (Graphic* g = element_at(world, at)) {
    if (Slider* s = slider_for(&g->entity()); s && s->interactable && s->is_active_and_enabled()) {
      p.slider = s;
      pointers_.push_back(p);
      s->press(at);
      return;
    }
    p.press = nearest<Button>(&g->entity());
    p.drag_target = nearest<ScrollView>(&g->entity());
    if (ScrollView* s = p.drag_target.get()) s->stop_movement();  // a touch stops a moving list
  }
  pointers_.push_back(p);
}

void UiSystem::pointer_move(World& world, Pointer& p, Vec2 at) {
  (void)world;
  if (p.slider) {
    if (Slider* held = p.slider.get()) held->drag(at);
    return;
  }
  ScrollView* s = p.drag_target.get();
  if (!p.dragging && s && s->is_active_and_enabled() && glm::length(at - p.press_at) >= drag_threshold) {
    p.dragging = true;
    p.press = nullptr;  // a drag is not a click
    s->begin_drag(at);
  }
  if (p.dragging && s) s->drag(at);
}

void UiSystem::pointer_up(World& world, Pointer& p, Vec2 at, bool cancelled) {
  const int id = p.id;
  Ref<Button> pressed = p.press;
  Ref<ScrollView> drag = p.drag_target;
  Ref<Slider> slider = p.slider;
  const bool was_dragging = p.dragging;
  pointers_.erase(std::remove_if(pointers_.begin(), pointers_.end(), [id](const Pointer& q) { return q.id == id; }),
                  pointers_.end());
  if (Slider* held = slider.get()) {
    held->release();
    return;
  }
  if (was_dragging) {
    if (ScrollView* s = drag.get()) s->end_drag();
    return;
  }
  Button* b = pressed.get();
  if (cancelled || !b || !b->interactable || !b->is_active_and_enabled()) return;
  if (button_at(world, at) != b) return;  // released somewhere else: no click
  b->on_click.emit();
}

void UiSystem::step(World& world, float) {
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
      hover_key_.valid = false;
    } else {
      const Vec2 at = in->mouse_position();
      constexpr int kMouse = -1;
      if (in->mouse_button_down(0)) pointer_down(world, kMouse, at);
      if (Pointer* p = find(kMouse)) {
        seen.push_back(kMouse);
        pointer_move(world, *p, at);
        if (Pointer* q = find(kMouse); q && (in->mouse_button_up(0) || !in->mouse_button(0)))
          pointer_up(world, *q, at, false);
      }
      // The hover test runs again only when the pointer moved, the view changed size or an element
      // came, went or scrolled: nothing else can change what lies under a still mouse, short of code
      // moving elements, which the next of those changes then shows.
      const HoverKey key{at, view_size(world), revision_, true};
      if (!(key == hover_key_)) {
        hovered_ = button_at(world, at);
        hover_key_ = key;
      }
      if (in->wheel() != 0.f)
        if (Graphic* g = element_at(world, at))
          if (ScrollView* s = nearest<ScrollView>(&g->entity()); s && s->is_active_and_enabled())
            s->scroll(in->wheel());
    }
    // Pointers whose touch or button vanished without a release are cancelled.
    for (std::size_t i = 0; i < pointers_.size();) {
      if (std::find(seen.begin(), seen.end(), pointers_[i].id) == seen.end()) {
        pointer_up(world, pointers_[i], pointers_[i].press_at, true);
        continue;
      }
      ++i;
    }
  }

  // The pressed look: a button is pressed while a pointer that pressed it is held over it.
  for (auto& r : marked_)
    if (Button* b = r.get()) b->pressed_ = b->hovered_ = false;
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
      if (button_at(world, at) == b) {
        b->pressed_ = true;
        marked_.emplace_back(b);
      }
    }
  }

  // Keyboard and controller focus and shortcuts (navigation.cpp).
  world.service<Navigator>().step(world);

  // Scroll views move on their own (inertia, springing back) and report changes.
  std::vector<Ref<ScrollView>> views = scroll_views_;
  scroll_views_.clear();
  for (auto& r : views) {
    ScrollView* s = r.get();
    if (!s || !s->is_active_and_enabled()) continue;
    scroll_views_.push_back(r);
  }
  for (auto& r : std::vector<Ref<ScrollView>>(scroll_views_))
    if (ScrollView* s = r.get(); s && s->is_active_and_enabled()) s->late_step(dt);
}

// Drawing the canvases

void emit_canvases(World& world, DrawList& out) {
  static thread_local std::vector<Node> nodes;
  collect(world, out.width, out.height, nodes);
  for (const Node& n : nodes) {
    for (const auto& c : n.entity->components()) {
      const auto* g = dynamic_cast<const Graphic*>(c.get());
      if (!g || !g->enabled()) continue;
      Graphic::Context ctx;
      ctx.to_pixels = n.draw;
      ctx.rect = n.rect;
      ctx.tint = n.tint;
      ctx.state.clipped = n.clipped;
      ctx.state.clip = n.clip;
      ctx.canvas_scale = n.scale;
      ctx.world = &world;
      if (n.clipped && (n.clip.w <= 0 || n.clip.h <= 0)) continue;
      g->emit(ctx, out);
    }
  }
  emit_focus(world, out);
}

}  // namespace sd::ui
