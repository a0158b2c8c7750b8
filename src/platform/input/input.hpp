// The per-frame input state. Backends (SDL events, a scripted input file) fill it before the
// frame; components read it. Pixel positions are in the game view: x right and y down from its
// top-left corner.
//
// Mouse buttons 0 (primary), 1 and 2 and keys (Key: the arrows, W, A, S, D, P, E, B, Q, Space,
// Enter, Back, Shift, F11, F2) and controller buttons (PadButton) have went-down, held and
// went-up flags. Touches come in the order they began, with finger id, position and phase; a
// touch that began and moved in one frame stays began; a lifted touch is seen in the frame it
// lifts and gone the next; an index outside the touches reads as a cancelled touch of finger -1.
// Controller axes: sticks -1 to 1 with y down, triggers 0 to 1, held to range, NaN ignored;
// left_stick() applies a round dead zone (kStickDeadZone, 0.25) and rises evenly to 1 at the rim.
// press_* are taps (down and up within the frame), hold_*/release_* hold; take_key/take_pad clear
// a press for the rest of the frame (the interface pressed its focused button with it).
// last_device() is the kind used last (pointer, keyboard, or a controller leaned past kStickUse,
// 0.5), kept from frame to frame. Each backend's poll calls begin_frame and adds its events; the
// scripted input of --input runs after it as a before_frame hook.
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

// The keyboard keys the game knows. Back is Escape (and a phone's back key); Shift is either
// shift key; F11 is the fullscreen key, which Alt+Enter also gives; F2 switches the autopilot.
// clang-format off
enum class Key : std::uint8_t { Up, Down, Left, Right, W, A, S, D, P, E, B, Q, Space, Enter, Back, Shift, F11, F2, Count };

// A game controller's buttons, named by their place on the pad (A is the lower face button).
enum class PadButton : std::uint8_t {
  A, B, X, Y, Back, Start, LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight, Count
};
// clang-format on
// Sticks run from -1 to 1, x to the right and y down; triggers from 0 to 1.
enum class PadAxis : std::uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

// What the player used last: a pointer (mouse or touch), the keyboard or a game controller.
enum class InputDevice : std::uint8_t { None, Pointer, Keyboard, Gamepad };

struct ButtonState {
  bool down = false;  // went down this frame
  bool held = false;
  bool up = false;  // went up this frame
};

// Mouse buttons: 0 primary, 1 secondary, 2 middle.
class Input : public Service {
public:
  static constexpr int kMaxTouches = 10;
  // How far a stick must lean before it counts (of its full travel): worn sticks rest off centre.
  static constexpr float kStickDeadZone = 0.25f;
  // How far a stick must lean for the game controller to count as the input used.
  static constexpr float kStickUse = 0.5f;

  // --- Reading ---
  bool mouse_button_down(int button) const { return valid(button) && mouse_[button].down; }
  bool mouse_button(int button) const { return valid(button) && mouse_[button].held; }
  bool mouse_button_up(int button) const { return valid(button) && mouse_[button].up; }
  Vec2 mouse_position() const { return mouse_pos_; }
  int touch_count() const { return touch_count_; }
  // Touches in the order they began; index 0 is the first finger down. An index outside
  // 0..touch_count()-1 reads as a cancelled touch of finger -1, which starts and moves nothing.
  const Touch& touch(int i) const;
  // A key went down this frame (a tap counts), is held, or went up this frame.
  bool key_down(Key k) const { return key(k).down; }
  bool key_held(Key k) const { return key(k).held; }
  bool key_up(Key k) const { return key(k).up; }
  bool pad_down(PadButton b) const { return pad(b).down; }
  bool pad_held(PadButton b) const { return pad(b).held; }
  bool pad_up(PadButton b) const { return pad(b).up; }
  float pad_axis(PadAxis a) const { return a < PadAxis::Count ? axes_[static_cast<std::size_t>(a)] : 0.f; }
  // The left stick with a round dead zone: nothing inside `dead_zone`, then rising evenly to full
  // length at the rim (length at most 1; y down).
  Vec2 left_stick(float dead_zone = kStickDeadZone) const;
  // The back action: Escape (the phone's back key) or the game controller's B.
  bool back_down() const { return key_down(Key::Back) || pad_down(PadButton::B); }
  // Whether any key or game controller button went down this frame (taken ones included).
  bool any_key_or_pad_down() const { return any_down_; }
  float wheel() const { return wheel_; }
  // The kind of input used last, kept from frame to frame: pointer presses, moves, touches and
  // wheel turns; key presses; controller presses and sticks leaned past kStickUse.
  InputDevice last_device() const { return last_; }

  // --- Filling (backends and scripted sources) ---
  // Call once at the start of a frame, before the frame's events: clears the this-frame flags,
  // drops touches that ended last frame and makes the rest stationary until they move.
  void begin_frame();
  void press_mouse(int button);
  void release_mouse(int button);
  void move_mouse(Vec2 pixels);
  void scroll(float amount);
  // A finger event; Began adds a touch, Moved moves it, Ended/Cancelled marks it lifted.
  void touch_event(int finger, Vec2 pixels, TouchPhase phase);
  // A tap: the key goes down and up within this frame (it is not held afterwards). Nothing for a
  // key that is held.
  void press_key(Key k);
  // The key goes down and stays held until release_key.
  void hold_key(Key k);
  void release_key(Key k);
  void press_pad(PadButton b);  // a tap, as press_key
  void hold_pad(PadButton b);
  void release_pad(PadButton b);
  // Values outside the axis's range are held to it; a value that is not a number is ignored.
  void set_pad_axis(PadAxis a, float value);
  // Every held key and controller button goes up, the axes come to rest (the window lost focus
  // or the controller was unplugged).
  void release_keys_and_pads();
  // Takes a press that went down this frame: later readers in the frame no longer see it go
  // down (the interface pressed its focused button with it).
  void take_key(Key k);
  void take_pad(PadButton b);
  void clear();

private:
  static bool valid(int b) { return b >= 0 && b < 3; }
  const ButtonState& key(Key k) const {
    static const ButtonState kNone{};
    return k < Key::Count ? keys_[static_cast<std::size_t>(k)] : kNone;
  }
  const ButtonState& pad(PadButton b) const {
    static const ButtonState kNone{};
    return b < PadButton::Count ? pads_[static_cast<std::size_t>(b)] : kNone;
  }
  std::array<ButtonState, 3> mouse_{};
  Vec2 mouse_pos_{0.f};
  std::array<Touch, kMaxTouches> touches_{};
  int touch_count_ = 0;
  std::array<ButtonState, static_cast<std::size_t>(Key::Count)> keys_{};
  std::array<ButtonState, static_cast<std::size_t>(PadButton::Count)> pads_{};
  std::array<float, static_cast<std::size_t>(PadAxis::Count)> axes_{};
  bool any_down_ = false;
  float wheel_ = 0.f;
  InputDevice last_ = InputDevice::None;
};

}  // namespace sd
