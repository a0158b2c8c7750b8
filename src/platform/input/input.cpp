#include "platform/input/input.hpp"

namespace sd {

const Touch& Input::touch(int i) const {
  static const Touch kNoTouch{-1, Vec2{0.f}, TouchPhase::Cancelled};
  return i >= 0 && i < touch_count_ ? touches_[static_cast<std::size_t>(i)] : kNoTouch;
}

void Input::begin_frame() {
  for (auto& b : mouse_) b.down = b.up = false;
  keys_.fill(false);
  wheel_ = 0.f;
  int w = 0;
  for (int i = 0; i < touch_count_; ++i) {
    Touch t = touches_[static_cast<std::size_t>(i)];
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) continue;
    t.phase = TouchPhase::Stationary;
    touches_[static_cast<std::size_t>(w++)] = t;
  }
  touch_count_ = w;
}

void Input::press_mouse(int button) {
  if (!valid(button)) return;
  auto& b = mouse_[static_cast<std::size_t>(button)];
  if (!b.held) b.down = true;
  b.held = true;
}

void Input::release_mouse(int button) {
  if (!valid(button)) return;
  auto& b = mouse_[static_cast<std::size_t>(button)];
  if (b.held) b.up = true;
  b.held = false;
}

void Input::touch_event(int finger, Vec2 pixels, TouchPhase phase) {
  for (int i = 0; i < touch_count_; ++i) {
    Touch& t = touches_[static_cast<std::size_t>(i)];
    if (t.finger != finger || t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) continue;
    t.position = pixels;
    if (phase == TouchPhase::Moved) {
      if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;  // a touch that began this frame stays Began
    } else if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
      t.phase = phase;
    }
    return;
  }
  if (phase != TouchPhase::Began || touch_count_ >= kMaxTouches) return;
  touches_[static_cast<std::size_t>(touch_count_++)] = Touch{finger, pixels, TouchPhase::Began};
}

void Input::clear() { *this = Input{}; }

}  // namespace sd
