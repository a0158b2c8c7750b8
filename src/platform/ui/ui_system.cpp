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
}

Graphic* UiSystem::element_at(World& world, Vec2 at) {
  const Vec2 vs = view_size(world);
  static thread_local std::vector<Node> nodes;
  collect(world, static_cast<int>(vs.x), static_cast<int>(vs.y), nodes);
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    if (it->clipped && !inside(it->clip, at)) continue;
    const auto& comps = it->entity->components();
    for (auto c = comps.rbegin(); c != comps.rend(); ++c) {
      auto* g = dynamic_cast<Graphic*>(c->get());
      if (!g || !g->enabled() || !g->catches_pointer) continue;
      glm::mat4 inv;
      if (!invert(it->layout, inv)) continue;
      if (it->rect.contains(apply(inv, at))) return g;
    }
  }
  return nullptr;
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
  std::vector<Node> nodes;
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
