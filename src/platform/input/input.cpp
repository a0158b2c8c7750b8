/*
 * Turns input events into state that can be read at any time during a frame. begin_frame wipes
 * what belongs to one frame, the events after it set flags and positions, and readers follow. A
 * button's held flag lasts across frames, while down and up are set on changes and stay until the
 * next begin_frame, so a press and release within one frame shows both. Filling calls also note
 * the device used last.
 */
#include "platform/input/input.hpp"

#include <algorithm>
#include <cmath>

namespace sd {

namespace {
// Down and held; the down flag only when it was not held already.
bool go_down(ButtonState& b) {
  // Repeated events for a key already held, such as keyboard auto-repeat, don't count as new
  // presses.
  const bool fresh = !b.held;
  if (fresh) b.down = true;
  b.held = true;
  return fresh;
}
void go_up(ButtonState& b) {
  // A release without a matching hold reports nothing.
  if (b.held) b.up = true;
  b.held = false;
}
}  // namespace

const Touch& Input::touch(int i) const {
  static const Touch kNoTouch{-1, Vec2{0.f}, TouchPhase::Cancelled};
  // Indices shift when begin_frame drops lifted touches, so follow a touch by its finger and not
  // by its index.
  return i >= 0 && i < touch_count_ ? touches_[static_cast<std::size_t>(i)] : kNoTouch;
}

Vec2 Input::left_stick(float dead_zone) const {
  const Vec2 v{pad_axis(PadAxis::LeftX), pad_axis(PadAxis::LeftY)};
  const float len = std::sqrt(v.x * v.x + v.y * v.y);
  // The upper limit keeps 1 - dz above zero for the division below.
  const float dz = std::clamp(dead_zone, 0.f, 0.99f);
  // This also catches a stick at rest with a dead zone of 0, where dividing by len would fail.
  if (!(len > dz)) return Vec2{0.f};
  // With a dead zone of 0.25, a lean of 0.625 gives (0.625 - 0.25) / 0.75 = 0.5. A corner position
  // longer than 1 is cut to 1, and the direction is kept.
  const float scaled = std::min(1.f, (len - dz) / (1.f - dz));
  return v * (scaled / len);
}

void Input::begin_frame() {
  for (auto& b : mouse_) b.down = b.up = false;
  for (auto& k : keys_) k.down = k.up = false;
  for (auto& p : pads_) p.down = p.up = false;
  any_down_ = false;
  wheel_ = 0.f;
  // Surviving touches are packed to the front in their old order. w never passes i, so no unread
  // touch is overwritten.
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
  last_ = InputDevice::Pointer;
}

void Input::release_mouse(int button) {
  if (!valid(button)) return;
  auto& b = mouse_[static_cast<std::size_t>(button)];
  if (b.held) b.up = true;
  b.held = false;
}

void Input::move_mouse(Vec2 pixels) {
  // A move event that reports the same position doesn't take over from the keyboard or controller.
  if (pixels != mouse_pos_) last_ = InputDevice::Pointer;
  mouse_pos_ = pixels;
}

void Input::scroll(float amount) {
  wheel_ += amount;
  if (amount != 0.f) last_ = InputDevice::Pointer;
}

void Input::touch_event(int finger, Vec2 pixels, TouchPhase phase) {
  last_ = InputDevice::Pointer;
  for (int i = 0; i < touch_count_; ++i) {
    Touch& t = touches_[static_cast<std::size_t>(i)];
    // Lifted touches stay listed until the next begin_frame, so a finger id used again in the same
    // frame has to start a new entry.
    if (t.finger != finger || t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) continue;
    t.position = pixels;
    if (phase == TouchPhase::Moved) {
      if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;  // a touch that began this frame stays Began
    } else if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
      t.phase = phase;
    }
    return;
  }
  // Events for an unknown finger are dropped unless they begin a touch. Touches lifted this frame
  // still count towards the limit.
  if (phase != TouchPhase::Began || touch_count_ >= kMaxTouches) return;
  touches_[static_cast<std::size_t>(touch_count_++)] = Touch{finger, pixels, TouchPhase::Began};
}

void Input::press_key(Key k) {
  if (k >= Key::Count) return;
  auto& b = keys_[static_cast<std::size_t>(k)];
  last_ = InputDevice::Keyboard;
  if (b.held) return;
  // held stays false, so no release_key is needed after a tap.
  b.down = b.up = true;
  any_down_ = true;
}

void Input::hold_key(Key k) {
  if (k >= Key::Count) return;
  last_ = InputDevice::Keyboard;
  if (go_down(keys_[static_cast<std::size_t>(k)])) any_down_ = true;
}

void Input::release_key(Key k) {
  if (k < Key::Count) go_up(keys_[static_cast<std::size_t>(k)]);
}

void Input::press_pad(PadButton p) {
  if (p >= PadButton::Count) return;
  auto& b = pads_[static_cast<std::size_t>(p)];
  last_ = InputDevice::Gamepad;
  if (b.held) return;
  b.down = b.up = true;
  any_down_ = true;
}

void Input::hold_pad(PadButton p) {
  if (p >= PadButton::Count) return;
  last_ = InputDevice::Gamepad;
  if (go_down(pads_[static_cast<std::size_t>(p)])) any_down_ = true;
}

void Input::release_pad(PadButton p) {
  if (p < PadButton::Count) go_up(pads_[static_cast<std::size_t>(p)]);
}

void Input::set_pad_axis(PadAxis a, float value) {
  // clamp would let a NaN through, so it is refused here and the axis keeps its last value.
  if (a >= PadAxis::Count || std::isnan(value)) return;
  const bool trigger = a == PadAxis::LeftTrigger || a == PadAxis::RightTrigger;
  value = std::clamp(value, trigger ? 0.f : -1.f, 1.f);
  axes_[static_cast<std::size_t>(a)] = value;
  // Smaller leans are stored too, but drift from a resting stick doesn't make the controller the
  // last device used.
  if (std::abs(value) >= kStickUse) last_ = InputDevice::Gamepad;
}

void Input::release_keys_and_pads() {
  // Only buttons that were held report going up. Mouse buttons, touches and the last device stay
  // as they are.
  for (auto& k : keys_) go_up(k);
  for (auto& p : pads_) go_up(p);
  axes_.fill(0.f);
}

void Input::take_key(Key k) {
  // held and up remain, so the key still reads as held and its release is still seen.
  if (k < Key::Count) keys_[static_cast<std::size_t>(k)].down = false;
}

void Input::take_pad(PadButton p) {
  if (p < PadButton::Count) pads_[static_cast<std::size_t>(p)].down = false;
}

// Unlike begin_frame, this also forgets held buttons, live touches, the pointer position and the
// last device, and no button reports going up.
void Input::clear() { *this = Input{}; }

}  // namespace sd
