#include "platform/ui/ui.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/layout_internal.hpp"

namespace sd::ui {

using namespace detail;

void ScrollView::on_activate() {
  auto& ui = world().service<UiSystem>();
  ui.install(world());
  for (auto& r : ui.scroll_views_)
    if (r.get() == this) return;
  ui.scroll_views_.emplace_back(this);
  have_prev_ = false;
}

LayoutBox* ScrollView::viewport_rect() const {
  if (LayoutBox* v = viewport.get()) return v;
  return entity().get<LayoutBox>();
}

bool ScrollView::bounds(Bounds& out) const {
  LayoutBox* vp = viewport_rect();
  LayoutBox* ct = content.get();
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
      b.min[a] -= excess * pv;
      b.max[a] += excess * (1.f - pv);
    }
  }
  out.view = vr;
  out.content = b;
  return true;
}

// Returns the correction that closes a gap at either end once the content has moved by `delta`.
// With a view of 0..100 and content of -50..100, a delta of -20 puts the top at 80 and gives 20; a
// delta of 60 puts the bottom at 10 and gives -10.
Vec2 ScrollView::offset_for(const Bounds& b, Vec2 delta) const {
  Vec2 off{0.f};
  if (movement_type == MovementType::Unrestricted) return off;
  for (int a = 0; a < 2; ++a) {
    if ((a == 0 && !horizontal) || (a == 1 && !vertical)) continue;
    const float min = b.content.min[a] + delta[a], max = b.content.max[a] + delta[a];
    const float max_off = b.view.max[a] - max;
    const float min_off = b.view.min[a] - min;
    // The tolerance keeps rounding errors from waking the spring. Since bounds() makes the content
    // at least as large as the view, both ends cannot be short at once.
    if (max_off > 0.001f)
      off[a] = max_off;
    else if (min_off < -0.001f)
      off[a] = min_off;
  }
  return off;
}

Vec2 ScrollView::to_content_parent(Vec2 pixels) const {
  LayoutBox* ct = content.get();
  if (!ct || !ct->entity().parent()) return pixels;
  glm::mat4 m, inv;
  Rect r;
  layout_of(*ct->entity().parent(), m, r);
  if (!invert(m, inv)) return pixels;
  return apply(inv, pixels);
}

void ScrollView::move_content_to(Vec2 p) {
  LayoutBox* ct = content.get();
  if (!ct) return;
  const Vec2 cur = ct->anchored_position();
  if (!horizontal) p.x = cur.x;
  if (!vertical) p.y = cur.y;
  if (p != cur) ct->set_anchored_position(p);
}

Vec2 ScrollView::normalized_position() const {
  Bounds b;
  if (!bounds(b)) return {0.f, 0.f};
  Vec2 n{0.f};
  for (int a = 0; a < 2; ++a) {
    const float hidden = (b.content.max[a] - b.content.min[a]) - (b.view.max[a] - b.view.min[a]);
    // Nothing is hidden when the content just fills the view, so this avoids dividing by zero.
    if (hidden <= 0.f)
      n[a] = b.view.min[a] > b.content.min[a] ? 1.f : 0.f;
    else
      n[a] = (b.view.min[a] - b.content.min[a]) / hidden;
  }
  return n;
}

void ScrollView::set_normalized_position(Vec2 v) {
  LayoutBox* ct = content.get();
  Bounds b;
  if (!ct || !bounds(b)) return;
  Vec2 pos = ct->anchored_position();
  for (int a = 0; a < 2; ++a) {
    if ((a == 0 && !horizontal) || (a == 1 && !vertical)) continue;
    if (std::isnan(v[a])) continue;
    const float value = std::clamp(v[a], 0.f, 1.f);
    const float hidden = (b.content.max[a] - b.content.min[a]) - (b.view.max[a] - b.view.min[a]);
    const float want_min = b.view.min[a] - value * hidden;
    pos[a] += want_min - b.content.min[a];
    velocity_[a] = 0.f;
  }
  move_content_to(pos);
}

// The horizontal part is written back as well, so a view that scrolls both ways also loses its
// horizontal speed.
void ScrollView::set_vertical_normalized_position(float v) {
  Vec2 n = normalized_position();
  n.y = v;
  set_normalized_position(n);
}

void ScrollView::begin_drag(Vec2 pixels) {
  LayoutBox* ct = content.get();
  if (!ct) return;
  dragging_ = true;
  drag_start_local_ = to_content_parent(pixels);
  content_start_ = ct->anchored_position();
}

namespace {
// Resistance for a pull past an end: it grows ever more slowly and stays below the view's size. A
// pull of 20 in a view of 100 shows about 9.9.
float rubber(float over, float view_size) {
  if (view_size <= 0.f) return 0.f;
  return (1.f - 1.f / (std::abs(over) * 0.55f / view_size + 1.f)) * view_size * (over < 0.f ? -1.f : 1.f);
}

// Critically damped spring towards `target`, as used for the elastic return.
float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt) {
  smooth_time = std::max(0.0001f, smooth_time);
  const float omega = 2.f / smooth_time;
  const float x = omega * dt;
  const float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // A step that would cross the target lands on it with zero velocity, so the return does not
  // swing to the other side.
  if ((target - current > 0.f) == (out > target)) {
    out = target;
    velocity = dt > 0.f ? (out - target) / dt : 0.f;
  }
  return out;
}
}  // namespace

void ScrollView::drag(Vec2 pixels) {
  LayoutBox* ct = content.get();
  Bounds b;
  if (!dragging_ || !ct || !bounds(b)) return;
  const Vec2 delta = to_content_parent(pixels) - drag_start_local_;
  Vec2 pos = content_start_ + delta;
  const Vec2 off = offset_for(b, pos - ct->anchored_position());
  pos += off;
  if (movement_type == MovementType::Elastic) {
    for (int a = 0; a < 2; ++a)
      if (off[a] != 0.f) pos[a] -= rubber(off[a], b.view.max[a] - b.view.min[a]);
  }
  move_content_to(pos);
}

void ScrollView::end_drag() { dragging_ = false; }

void ScrollView::scroll(float notches) {
  LayoutBox* ct = content.get();
  Bounds b;
  if (!ct || !bounds(b) || notches == 0.f || std::isnan(notches)) return;
  notches = std::clamp(notches, -kMostNotches, kMostNotches);
  Vec2 delta{0.f, -notches * scroll_sensitivity};
  if (!vertical && horizontal) delta = {notches * scroll_sensitivity, 0.f};
  if (!std::isfinite(delta.x) || !std::isfinite(delta.y)) return;  // a sensitivity beyond any use
  Vec2 pos = ct->anchored_position() + delta;
  // The wheel stops at the ends, for an elastic view too: there is no finger to let go.
  if (movement_type != MovementType::Unrestricted) pos += offset_for(b, pos - ct->anchored_position());
  velocity_ = Vec2{0.f};
  move_content_to(pos);
}

void ScrollView::late_step(float dt) {
  LayoutBox* ct = content.get();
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
          if (std::abs(v) < 1.f) v = 0.f;
          velocity_[a] = v;
        } else if (inertia) {
          velocity_[a] *= std::pow(deceleration_rate, dt);
          if (std::abs(velocity_[a]) < 1.f) velocity_[a] = 0.f;
          pos[a] += velocity_[a] * dt;
        } else {
          velocity_[a] = 0.f;
        }
      }
      if (movement_type == MovementType::Clamped) {
        const Vec2 c = offset_for(b, pos - ct->anchored_position());
        pos += c;
        for (int a = 0; a < 2; ++a)
          if (c[a] != 0.f) velocity_[a] = 0.f;
      }
      move_content_to(pos);
    }
    if (dragging_ && inertia && have_prev_) {
      const Vec2 fresh = (ct->anchored_position() - prev_position_) / dt;
      velocity_ += (fresh - velocity_) * std::min(1.f, dt * 10.f);
    }
  }
  Bounds now;
  if (!bounds(now)) return;
  const Vec2 p = ct->anchored_position();
  const bool changed =
      have_prev_ && (p != prev_position_ || now.view.min != prev_view_.min || now.view.max != prev_view_.max ||
                     now.content.min != prev_content_.min || now.content.max != prev_content_.max);
  have_prev_ = true;
  prev_position_ = p;
  prev_view_ = now.view;
  prev_content_ = now.content;
  if (changed) {
    interface_changed(world());  // what lies under a still pointer moved with the content
    on_value_changed.emit(normalized_position());
  }
}

}  // namespace sd::ui
