#include "platform/ui/navigation.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/layout_internal.hpp"

namespace sd::ui {

using namespace detail;

namespace {

// A press target as the frame's layout has it.
struct Target {
  Component* element;  // the Button or Slider
  Button* button;
  Slider* slider;
  std::size_t node;    // in the frame's node list
  Vec2 centre;         // view pixels
  bool reachable;      // a press at the centre reaches it
  ScrollView* scroll;  // the scroll view whose content holds it, if any
};

// A raycast target with the inverse of its layout matrix, kept because many points are tested
// against it in one frame.
struct Hit {
  std::size_t node;
  glm::mat4 inverse;
  const Graphic* graphic;
};

// A press target among the frame's nodes: its node, its place among its entity's components.
struct Found {
  std::size_t node;
  std::size_t component;
  const Graphic* graphic;
};

// The frame's scratch lists, kept between frames so that a steady frame allocates nothing.
struct Scratch {
  std::vector<Node> nodes;
  std::vector<std::pair<const Entity*, std::size_t>> by_entity;  // node index by entity, sorted
  std::vector<Found> found;
  std::vector<Hit> hits;
  std::vector<Target> targets;
  // This frame's answers from scroll_reachable, so a view that holds many targets is tested once.
  std::vector<std::pair<const ScrollView*, bool>> scroll_reach;
  Vec2 view{0.f};
};

Scratch& scratch() {
  static thread_local Scratch s;
  return s;
}

// What a press on `e` reaches: the nearest enabled button or slider on it or above it.
Component* press_target(const Entity* e) {
  for (const Entity* cur = e; cur; cur = cur->parent()) {
    // Only enabled() is asked, so a button that is not interactable still ends the climb and a
    // press on it does not fall through to one above.
    if (Button* b = cur->get<Button>(); b && b->enabled()) return b;
    if (Slider* s = cur->get<Slider>(); s && s->enabled()) return s;
    if (cur->get<Canvas>() && !cur->parent()) break;
  }
  return nullptr;
}

// A skip hint counts for everything below it, while preferred() looks at the element's own hint
// alone.
bool skipped(const Entity* e) {
  for (const Entity* cur = e; cur; cur = cur->parent()) {
    if (const NavigationHint* h = cur->get<NavigationHint>(); h && h->enabled() && h->skip) return true;
    if (cur->get<Canvas>() && !cur->parent()) break;
  }
  return false;
}

bool preferred(const Entity* e) {
  const NavigationHint* h = e->get<NavigationHint>();
  return h && h->enabled() && h->preferred;
}

// The topmost element that catches the pointer under `at`, as UiSystem::element_at finds it, over
// the frame's nodes.
const Graphic* element_at(const Scratch& s, Vec2 at) {
  for (auto it = s.hits.rbegin(); it != s.hits.rend(); ++it) {
    const Node& n = s.nodes[it->node];
    if (n.clipped && !inside(n.clip, at)) continue;
    if (n.rect.contains(apply(it->inverse, at))) return it->graphic;
  }
  return nullptr;
}

Component* reached_at(const Scratch& s, Vec2 at) {
  if (!(at.x >= 0.f && at.y >= 0.f && at.x < s.view.x && at.y < s.view.y)) return nullptr;
  const Graphic* g = element_at(s, at);
  return g ? press_target(&g->entity()) : nullptr;
}

// The scroll view whose content holds `e`.
ScrollView* scroll_holding(const Entity* e) {
  for (const Entity* cur = e->parent(); cur; cur = cur->parent()) {
    if (ScrollView* v = cur->get<ScrollView>(); v && v->is_active_and_enabled()) {
      const LayoutBox* content = v->content.get();
      for (const Entity* c = e; content && c && c != cur; c = c->parent())
        if (&c->transform() == &content->transform()) return v;
      return nullptr;
    }
    if (cur->get<Canvas>() && !cur->parent()) break;
  }
  return nullptr;
}

// A press at the middle of the scroll view's viewport reaches the scroll view (nothing covers it).
bool scroll_reachable(Scratch& s, ScrollView& v) {
  for (const auto& [view, ok] : s.scroll_reach)
    if (view == &v) return ok;
  bool ok = false;
  if (const LayoutBox* port = v.viewport_rect()) {
    glm::mat4 m;
    Rect r;
    if (layout_of(port->entity(), m, r)) {
      const Vec2 c = apply(m, r.center());
      if (c.x >= 0.f && c.y >= 0.f && c.x < s.view.x && c.y < s.view.y)
        if (const Graphic* g = element_at(s, c)) ok = nearest<ScrollView>(&g->entity()) == &v;
    }
  }
  s.scroll_reach.emplace_back(&v, ok);
  return ok;
}

void gather(World& world, Scratch& s) {
  s.view = view_size(world);
  collect(world, static_cast<int>(s.view.x), static_cast<int>(s.view.y), s.nodes);
  s.hits.clear();
  s.targets.clear();
  s.scroll_reach.clear();
  // The press targets are the graphics the event system keeps (active and enabled), found among
  // the frame's nodes by their entity; in drawing order: by node, and on one entity by component.
  s.by_entity.clear();
  for (std::size_t i = 0; i < s.nodes.size(); ++i) s.by_entity.emplace_back(s.nodes[i].entity, i);
  std::sort(s.by_entity.begin(), s.by_entity.end());
  s.found.clear();
  if (const UiSystem* ui = world.find_service<UiSystem>())
    for (const Graphic* g : ui->press_targets()) {
      if (!g->enabled() || !g->catches_pointer) continue;
      const Entity* e = &g->entity();
      const auto at =
          std::lower_bound(s.by_entity.begin(), s.by_entity.end(), std::pair<const Entity*, std::size_t>{e, 0});
      if (at == s.by_entity.end() || at->first != e) continue;
      const auto& comps = e->components();
      std::size_t k = 0;
      while (k < comps.size() && comps[k].get() != g) ++k;
      s.found.push_back({at->second, k, g});
    }
  std::sort(s.found.begin(), s.found.end(), [](const Found& a, const Found& b) {
    return a.node != b.node ? a.node < b.node : a.component < b.component;
  });
  for (const Found& f : s.found) {
    glm::mat4 inv;
    if (invert(s.nodes[f.node].layout, inv)) s.hits.push_back({f.node, inv, f.graphic});
  }
  for (std::size_t i = 0; i < s.nodes.size(); ++i) {
    const Node& n = s.nodes[i];
    Button* b = n.entity->get<Button>();
    Slider* sl = b ? nullptr : n.entity->get<Slider>();
    if (b && !(b->enabled() && b->interactable)) continue;
    if (sl && !(sl->enabled() && sl->interactable)) continue;
    if (!b && !sl) continue;
    if (skipped(n.entity)) continue;
    Component* element = b ? static_cast<Component*>(b) : static_cast<Component*>(sl);
    const Vec2 centre = apply(n.layout, n.rect.center());
    const bool reachable = (!n.clipped || inside(n.clip, centre)) && reached_at(s, centre) == element;
    ScrollView* scroll = scroll_holding(n.entity);
    if (!reachable && !(scroll && scroll_reachable(s, *scroll))) continue;
    s.targets.push_back({element, b, sl, i, centre, reachable, scroll});
  }
}

// The result points into s.targets, so it is good only until the next gather().
Target* find_target(Scratch& s, const Component* c) {
  if (!c) return nullptr;
  for (Target& t : s.targets)
    if (t.element == c) return &t;
  return nullptr;
}

// Whether the whole height and width of the target can be pressed (not half under a bar).
bool fully_in_sight(const Scratch& s, const Target& t) {
  if (!t.reachable) return false;
  const Node& n = s.nodes[t.node];
  // Probes lie at 40 percent of the size from the centre: on a height of 100, at 40 above and 40
  // below, with the outer 10 on each side untested.
  const Vec2 h = n.rect.size() * 0.4f;
  const Vec2 c = n.rect.center();
  for (const Vec2 p : {Vec2{c.x, c.y + h.y}, Vec2{c.x, c.y - h.y}, Vec2{c.x - h.x, c.y}, Vec2{c.x + h.x, c.y}})
    if (reached_at(s, apply(n.layout, p)) != t.element) return false;
  return true;
}

void pixel_span(const LayoutBox& rt, Vec2& lo, Vec2& hi) {
  const auto c = rt.pixel_corners();
  lo = hi = c[0];
  for (const Vec2& p : c) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
}

// Moves the scroll view's content so that the target sits in the middle of the viewport, as far
// as the content's ends allow.
void scroll_into_view(const Scratch& s, const Target& t) {
  ScrollView* v = t.scroll;
  if (!v) return;
  LayoutBox* content = v->content.get();
  const LayoutBox* port = v->viewport_rect();
  if (!content || !port) return;
  Vec2 c_lo, c_hi, p_lo, p_hi;
  pixel_span(*content, c_lo, c_hi);
  pixel_span(*port, p_lo, p_hi);
  const float scale = s.nodes[t.node].scale;
  if (!(scale > 0.f)) return;
  auto shift = [](float c_lo, float c_hi, float p_lo, float p_hi, float at) {
    const float lo = p_hi - c_hi, hi = p_lo - c_lo;  // the content keeps covering the viewport
    if (lo > hi) return 0.f;
    return std::clamp((p_lo + p_hi) * 0.5f - at, lo, hi);
  };
  Vec2 p = content->anchored_position();
  if (v->vertical) p.y -= shift(c_lo.y, c_hi.y, p_lo.y, p_hi.y, t.centre.y) / scale;  // pixels run down
  if (v->horizontal) p.x += shift(c_lo.x, c_hi.x, p_lo.x, p_hi.x, t.centre.x) / scale;
  content->set_anchored_position(p);
  v->stop_movement();
}

void press(Target& t) {
  Button* b = t.button;
  if (!b || !b->interactable || !b->is_active_and_enabled()) return;
  b->on_click.emit();
}

// A step of a tenth of the range (at least one whole number when values are whole), then what a
// pointer letting go at the new value would tell.
void nudge(Slider& s, int sign) {
  float step = (s.max_value - s.min_value) * 0.1f;
  if (s.whole_numbers) step = std::max(1.f, std::round(step));
  s.set_value(s.value() + step * static_cast<float>(sign));
  s.on_released.emit(s.value());
}

void run_shortcuts(Scratch& s, Input& in) {
  for (auto it = s.nodes.rbegin(); it != s.nodes.rend(); ++it) {
    const Shortcut* sc = it->entity->get<Shortcut>();
    Button* b = it->entity->get<Button>();
    if (!sc || !sc->enabled() || !b || !b->enabled() || !b->interactable) continue;
    Key key = Key::Count;
    for (Key k : sc->keys)
      if (k != Key::Count && in.key_down(k)) key = k;
    const bool pad = sc->pad != PadButton::Count && in.pad_down(sc->pad);
    if (key == Key::Count && !pad) continue;
    const Vec2 centre = apply(it->layout, it->rect.center());
    if ((it->clipped && !inside(it->clip, centre)) || reached_at(s, centre) != b) continue;
    if (key != Key::Count) in.take_key(key);
    if (pad) in.take_pad(sc->pad);
    if (b->is_active_and_enabled()) b->on_click.emit();
  }
}

}  // namespace

Navigator::Dir Navigator::read_direction(const Input& in) {
  auto went = [&](Key k, PadButton p) { return in.key_down(k) || in.pad_down(p); };
  Dir pressed = Dir::None;
  if (went(Key::Up, PadButton::DpadUp))
    pressed = Dir::Up;
  else if (went(Key::Down, PadButton::DpadDown))
    pressed = Dir::Down;
  else if (went(Key::Left, PadButton::DpadLeft))
    pressed = Dir::Left;
  else if (went(Key::Right, PadButton::DpadRight))
    pressed = Dir::Right;

  auto held = [&](Key k, PadButton p) { return in.key_held(k) || in.pad_held(p); };
  Dir now = Dir::None;
  if (held(Key::Up, PadButton::DpadUp))
    now = Dir::Up;
  else if (held(Key::Down, PadButton::DpadDown))
    now = Dir::Down;
  else if (held(Key::Left, PadButton::DpadLeft))
    now = Dir::Left;
  else if (held(Key::Right, PadButton::DpadRight))
    now = Dir::Right;
  if (now == Dir::None) {
    const Vec2 st{in.pad_axis(PadAxis::LeftX), in.pad_axis(PadAxis::LeftY)};
    if (std::max(std::abs(st.x), std::abs(st.y)) >= stick_lean) {
      if (std::abs(st.y) >= std::abs(st.x))
        now = st.y < 0.f ? Dir::Up : Dir::Down;
      else
        now = st.x < 0.f ? Dir::Left : Dir::Right;
    }
  }

  if (pressed != Dir::None) {
    repeat_dir_ = pressed;
    repeat_at_ = clock_ + repeat_delay;
    return pressed;
  }
  if (now == Dir::None) {
    repeat_dir_ = Dir::None;
    return Dir::None;
  }
  if (now != repeat_dir_) {  // a stick newly leaned, or another held key taking over
    repeat_dir_ = now;
    repeat_at_ = clock_ + repeat_delay;
    return now;
  }
  if (clock_ < repeat_at_) return Dir::None;
  repeat_at_ = clock_ + repeat_period;
  return now;
}

void Navigator::step(World& world) {
  Input* in = world.find_service<Input>();
  if (!in) return;
  // Unscaled time, so key repeats and the frame's pulse do not depend on the game's time scale.
  clock_ += world.time().unscaled_delta_time;
  const InputDevice device = in->last_device();
  const bool keys = device == InputDevice::Keyboard || device == InputDevice::Gamepad;
  // Read before the early return below, so the repeat state is kept up while a pointer is in use.
  const Dir dir = read_direction(*in);
  const bool any = in->any_key_or_pad_down();
  // Another device hides the frame but leaves focus_ alone, so the keys later resume at the same
  // element.
  if (!keys) shown_ = false;
  if (!keys && !any) return;

  Scratch& s = scratch();
  gather(world, s);
  std::erase_if(history_, [](const Ref<Component>& r) { return r.get() == nullptr; });

  if (keys) {
    Target* cur = find_target(s, focus_.get());
    // False when the frame was hidden or its element is no longer a target. This step then only
    // shows a focus, and a direction pressed with it moves nothing.
    const bool was_shown = shown_ && cur;
    if (!cur) {
      // The element still exists but is no longer a target, perhaps covered by a panel, so it is
      // remembered for when it can be reached again. The oldest entry goes once there are more
      // than 8.
      if (Component* gone = focus_.get()) {
        history_.emplace_back(gone);
        if (history_.size() > 8) history_.erase(history_.begin());
      }
      // Back to an element focused before, else a preferred one, else the nearest the middle.
      for (auto h = history_.rbegin(); h != history_.rend() && !cur; ++h)
        if (Target* t = find_target(s, h->get()); t && t->reachable) {
          cur = t;
          // A reverse iterator's base() lies one past its element, so std::next(h).base() is the
          // entry h refers to. Erasing it invalidates h, which is why the loop breaks at once.
          history_.erase(std::next(h).base());
          break;
        }
      // Backwards through the drawing order, so the topmost preferred target wins.
      for (auto t = s.targets.rbegin(); t != s.targets.rend() && !cur; ++t)
        if (t->reachable && preferred(s.nodes[t->node].entity)) cur = &*t;
      if (!cur) {
        const Vec2 middle = s.view * 0.5f;
        float best = 0.f;
        for (Target& t : s.targets) {
          if (!t.reachable) continue;
          const Vec2 d = t.centre - middle;
          const float score = d.x * d.x + d.y * d.y;
          if (!cur || score < best) {
            best = score;
            cur = &t;
          }
        }
      }
    }
    focus_ = cur ? cur->element : nullptr;
    shown_ = cur != nullptr;
    if (cur && was_shown) {
      Target* next = cur;
      // On a slider, left and right change the value and keep the focus there; up and down move
      // away from it.
      if (dir != Dir::None && cur->slider && (dir == Dir::Left || dir == Dir::Right)) {
        nudge(*cur->slider, dir == Dir::Left ? -1 : 1);
      } else if (dir != Dir::None) {
        Target* best = nullptr;
        float best_score = 0.f;
        bool best_in_cone = false;
        for (Target& t : s.targets) {
          if (&t == cur) continue;
          const Vec2 d = t.centre - cur->centre;
          float primary = 0.f, cross = 0.f;
          // clang-format off
          switch (dir) {
            case Dir::Up: primary = -d.y; cross = std::abs(d.x); break;
            case Dir::Down: primary = d.y; cross = std::abs(d.x); break;
            case Dir::Left: primary = -d.x; cross = std::abs(d.y); break;
            case Dir::Right: primary = d.x; cross = std::abs(d.y); break;
            case Dir::None: break;
          }
          // clang-format on
          if (primary < 1.f) continue;
          const bool in_cone = cross <= primary;
          // Sideways distance weighs more than distance ahead. Going right, a target at (100, 0)
          // scores 10000 and one at (60, 50) scores 3600 + 10000 = 13600, so the first wins
          // although it is further off.
          const float score = primary * primary + 4.f * cross * cross;
          // A target within 45 degrees of the direction beats any outside that cone, whatever the
          // scores; the score decides between two of the same kind.
          if (!best || (in_cone && !best_in_cone) || (in_cone == best_in_cone && score < best_score)) {
            best = &t;
            best_score = score;
            best_in_cone = in_cone;
          }
        }
        if (best) next = best;
      }
      if (next != cur) {
        focus_ = next->element;
        // Scrolls only when part of the new target is hidden, so moves between visible elements
        // leave the content still.
        if (next->scroll && !fully_in_sight(s, *next)) scroll_into_view(s, *next);
      }
      if (in->key_down(Key::Enter) || in->pad_down(PadButton::A)) {
        // Taken before the shortcuts run, so one press of Enter or A cannot both click the focus
        // and fire a shortcut.
        in->take_key(Key::Enter);
        in->take_pad(PadButton::A);
        // Uses `next`, so a direction and Enter in the same step press the element just moved to.
        press(*next);
      }
    } else if (cur) {
      // The focus has only now appeared: Enter or A shows it, and presses nothing yet.
      in->take_key(Key::Enter);
      in->take_pad(PadButton::A);
      if (cur->scroll && !fully_in_sight(s, *cur)) scroll_into_view(s, *cur);
    }
  }
  if (any) run_shortcuts(s, *in);
}

// The focus frame

void emit_focus(World& world, DrawList& out) {
  const Navigator* nav = world.find_service<Navigator>();
  if (!nav || !nav->shown()) return;
  const Component* c = nav->focus();
  if (!c || !c->entity().active_in_tree()) return;
  glm::mat4 m;
  Rect r;
  if (!layout_of(c->entity(), m, r)) return;
  // Canvas units: the element lit up a little, a bright line around its rectangle (pictures keep
  // some room around what they show) and a soft glow fading away from the line, pulsing gently.
  const float pulse = 0.5f + 0.5f * std::sin(nav->clock() * 6.2831853f * 1.2f);
  static const std::shared_ptr<Texture> none;
  const Vec2 uv[4] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
  auto rect = [&](float x0, float y0, float x1, float y1, Color color, BlendMode blend) {
    DrawState st;
    st.texture = &none;
    st.blend = blend;
    Vec2 p[4];
    corners(m, x0, y0, x1, y1, p);
    out.quad(st, p, uv, Color8::from(color));
  };
  auto ring = [&](float gap, float width, Color color) {
    const float ix0 = r.min.x - gap, ix1 = r.max.x + gap, iy0 = r.min.y - gap, iy1 = r.max.y + gap;
    const float x0 = ix0 - width, x1 = ix1 + width, y0 = iy0 - width, y1 = iy1 + width;
    rect(x0, iy1, x1, y1, color, BlendMode::Alpha);
    rect(x0, y0, x1, iy0, color, BlendMode::Alpha);
    rect(x0, iy0, ix0, iy1, color, BlendMode::Alpha);
    rect(ix1, iy0, x1, iy1, color, BlendMode::Alpha);
  };
  rect(r.min.x, r.min.y, r.max.x, r.max.y, Color{1.f, 1.f, 1.f, 0.06f + 0.06f * pulse}, BlendMode::Additive);
  const Color gold{1.f, 0.84f, 0.38f, 1.f};
  const float glow[] = {0.45f, 0.24f, 0.1f};
  for (int k = 0; k < 3; ++k)
    ring(5.f + 4.f * static_cast<float>(k), 4.f, gold.with_alpha(glow[k] * (0.7f + 0.3f * pulse)));
  ring(0.f, 5.f, Color{1.f, 0.93f, 0.62f, 0.85f + 0.15f * pulse});
}

}  // namespace sd::ui
