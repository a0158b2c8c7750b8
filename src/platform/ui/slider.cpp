#include <algorithm>
#include <cmath>

#include "platform/ui/layout_internal.hpp"
#include "platform/ui/ui.hpp"

namespace sd::ui {

using namespace detail;

namespace {

// The track's rectangle: where the handle travels.
const Entity& track_of(const Slider& s, const Ref<LayoutBox>& handle, const Ref<LayoutBox>& fill) {
  for (const Ref<LayoutBox>* r : {&handle, &fill})
    if (const LayoutBox* rt = r->get())
      if (const Entity* parent = rt->entity().parent()) return *parent;
  return s.entity();
}

}  // namespace

float Slider::held_to_range(float v) const {
  const float lo = std::min(min_value, max_value), hi = std::max(min_value, max_value);
  v = std::clamp(v, lo, hi);
  // Rounding can leave the range, hence the second clamp: with a range of 0..2.6, 2.6 rounds to 3
  // and is held to 2.
  if (whole_numbers) v = std::clamp(std::round(v), std::ceil(lo), std::floor(hi));
  return v;
}

bool Slider::assign(float v) {
  // NaN compares unequal to everything, so it would otherwise be stored and reported as a change.
  if (std::isnan(v)) return false;
  v = held_to_range(v);
  if (v == value_) return false;
  value_ = v;
  update_visuals();
  return true;
}

void Slider::set_value(float v) {
  if (assign(v)) on_value_changed.emit(value_);
}

void Slider::set_value_without_notify(float v) { assign(v); }

float Slider::normalized_value() const {
  const float span = max_value - min_value;
  // The span may be negative: with a minimum of 10 and a maximum of 0, a value of 10 still gives
  // 0.
  if (!(std::abs(span) > 0.f)) return 0.f;
  return std::clamp((value_ - min_value) / span, 0.f, 1.f);
}

void Slider::set_normalized_value(float t) {
  if (std::isnan(t)) return;
  set_value(min_value + std::clamp(t, 0.f, 1.f) * (max_value - min_value));
}

void Slider::on_activate() {
  value_ = held_to_range(value_);
  update_visuals();
}

void Slider::update_visuals() {
  const float t = normalized_value();
  if (LayoutBox* f = fill_rect.get()) {
    f->anchor_min.x = 0.f;
    f->anchor_max.x = t;
  }
  if (LayoutBox* h = handle_rect.get()) h->anchor_min.x = h->anchor_max.x = t;
}

void Slider::press(Vec2 pixels) {
  if (!interactable || !is_active_and_enabled()) return;
  held_ = true;
  drag(pixels);
}

void Slider::drag(Vec2 pixels) {
  if (!held_ || !interactable) return;
  glm::mat4 m, inv;
  Rect r;
  if (!layout_of(track_of(*this, handle_rect, fill_rect), m, r) || !invert(m, inv)) return;
  const float width = r.size().x;
  if (!(width > 0.f)) return;
  // On a track starting at -100 and 200 wide, a pointer at 50 gives 0.75; positions beyond the
  // ends are clamped.
  set_normalized_value((apply(inv, pixels).x - r.min.x) / width);
}

void Slider::release() {
  if (!held_) return;
  held_ = false;
  on_released.emit(value_);
}

}  // namespace sd::ui
