// The per-frame input state. Backends (SDL events, a scripted input file) fill it before the
// frame; components read it. Pixel positions are in the game view: x right and y down from its
// top-left corner.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/entity.hpp"
#include "platform/core/world.hpp"

namespace sd {

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
  int finger = 0;  // backend id of the finger
  Vec2 position{0.f};
  TouchPhase phase = TouchPhase::Began;
};

// F2 switches the autopilot on and off.
enum class Key : std::uint8_t { B, Q, W, S, Back, Space, Enter, F2, Count };

struct ButtonState {
  bool down = false;  // went down this frame
  bool held = false;
  bool up = false;    // went up this frame
};

// Mouse buttons: 0 primary, 1 secondary, 2 middle.
class Input : public Service {
public:
  static constexpr int kMaxTouches = 10;

  // --- Reading ---
  bool mouse_button_down(int button) const { return valid(button) && mouse_[button].down; }
  bool mouse_button(int button) const { return valid(button) && mouse_[button].held; }
  bool mouse_button_up(int button) const { return valid(button) && mouse_[button].up; }
  Vec2 mouse_position() const { return mouse_pos_; }
  int touch_count() const { return touch_count_; }
  // Touches in the order they began; index 0 is the first finger down. An index outside
  // 0..touch_count()-1 reads as a cancelled touch of finger -1, which starts and moves nothing.
  const Touch& touch(int i) const;
  bool key_down(Key k) const { return keys_[static_cast<std::size_t>(k)]; }
  float wheel() const { return wheel_; }

  // --- Filling (backends and scripted sources) ---
  // Call once at the start of a frame, before the frame's events: clears the this-frame flags,
  // drops touches that ended last frame and makes the rest stationary until they move.
  void begin_frame();
  void press_mouse(int button);
  void release_mouse(int button);
  void move_mouse(Vec2 pixels) { mouse_pos_ = pixels; }
  void scroll(float amount) { wheel_ += amount; }
  // A finger event; Began adds a touch, Moved moves it, Ended/Cancelled marks it lifted.
  void touch_event(int finger, Vec2 pixels, TouchPhase phase);
  void press_key(Key k) { keys_[static_cast<std::size_t>(k)] = true; }
  void clear();

private:
  static bool valid(int b) { return b >= 0 && b < 3; }
  std::array<ButtonState, 3> mouse_{};
  Vec2 mouse_pos_{0.f};
  std::array<Touch, kMaxTouches> touches_{};
  int touch_count_ = 0;
  std::array<bool, static_cast<std::size_t>(Key::Count)> keys_{};
  float wheel_ = 0.f;
};

}  // namespace sd
