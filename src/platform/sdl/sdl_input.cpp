#include "platform/sdl/sdl_input.hpp"

#include <algorithm>
#include <cmath>

namespace sd::sdl {

// Mouse events come in window units, which differ from output pixels on a high-DPI display. With a
// window 400 wide, an output of 800 and view_x 100, x = 200 gives 200 * 2 - 100 = 300. Points in
// the bars around the view come out negative or beyond its size; they are not clamped.
Vec2 InputTranslator::window_to_view(float x, float y) const {
  const float sx = view_.window_w > 0 ? static_cast<float>(view_.output_w) / static_cast<float>(view_.window_w) : 1.f;
  const float sy = view_.window_h > 0 ? static_cast<float>(view_.output_h) / static_cast<float>(view_.window_h) : 1.f;
  return {x * sx - static_cast<float>(view_.view_x), y * sy - static_cast<float>(view_.view_y)};
}

// Finger positions run from 0 to 1 across the window, so they scale by the output size directly:
// 0.5 of 800 with view_x 100 gives 300.
Vec2 InputTranslator::normalised_to_view(float x, float y) const {
  return {x * static_cast<float>(view_.output_w) - static_cast<float>(view_.view_x),
          y * static_cast<float>(view_.output_h) - static_cast<float>(view_.view_y)};
}

// The pointer leads into fingers_ and is good only until a finger is added or erased.
InputTranslator::Finger* InputTranslator::find(SDL_TouchID t, SDL_FingerID f) {
  for (auto& x : fingers_)
    if (x.touch == t && x.finger == f) return &x;
  return nullptr;
}

void InputTranslator::begin_frame(Input& in) {
  in.begin_frame();
  synthetic_mouse_ = false;
  for (auto& f : fingers_) f.began_this_frame = false;
  // Lifts held back from the last frame go in after Input has begun the new one, so a tap shorter
  // than a frame shows as began in one frame and ended in the next.
  const std::vector<Lift> lifts = std::move(deferred_);
  deferred_.clear();
  for (const Lift& l : lifts) in.touch_event(l.id, l.at, TouchPhase::Ended);
}

namespace {
int mouse_button(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

// On false `out` is left unset. The place is tested before the letter, so on AZERTY the key that
// types q, which sits in A's place, gives Key::A.
bool key_of(const SDL_Keysym& k, Key& out) {
  // Steering keys go by their place on the keyboard, so that other layouts steer with the keys
  // in the same place (ZQSD on AZERTY); the others go by the letter they type.
  switch (k.scancode) {
    case SDL_SCANCODE_W: out = Key::W; return true;
    case SDL_SCANCODE_A: out = Key::A; return true;
    case SDL_SCANCODE_S: out = Key::S; return true;
    case SDL_SCANCODE_D: out = Key::D; return true;
    default: break;
  }
  switch (k.sym) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: out = Key::Back; return true;
    case SDLK_UP: out = Key::Up; return true;
    case SDLK_DOWN: out = Key::Down; return true;
    case SDLK_LEFT: out = Key::Left; return true;
    case SDLK_RIGHT: out = Key::Right; return true;
    case SDLK_p: out = Key::P; return true;
    case SDLK_e: out = Key::E; return true;
    case SDLK_b: out = Key::B; return true;
    case SDLK_q: out = Key::Q; return true;
    case SDLK_SPACE: out = Key::Space; return true;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: out = Key::Shift; return true;
    case SDLK_F11: out = Key::F11; return true;
    case SDLK_F2: out = Key::F2; return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: out = (k.mod & KMOD_ALT) ? Key::F11 : Key::Enter; return true;
    default: return false;
  }
}

bool pad_button_of(Uint8 b, PadButton& out) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: out = PadButton::A; return true;
    case SDL_CONTROLLER_BUTTON_B: out = PadButton::B; return true;
    case SDL_CONTROLLER_BUTTON_X: out = PadButton::X; return true;
    case SDL_CONTROLLER_BUTTON_Y: out = PadButton::Y; return true;
    case SDL_CONTROLLER_BUTTON_BACK: out = PadButton::Back; return true;
    case SDL_CONTROLLER_BUTTON_START: out = PadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = PadButton::LeftShoulder; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = PadButton::RightShoulder; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: out = PadButton::DpadUp; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = PadButton::DpadDown; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = PadButton::DpadLeft; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = PadButton::DpadRight; return true;
    default: return false;
  }
}

bool pad_axis_of(Uint8 a, PadAxis& out) {
  switch (a) {
    case SDL_CONTROLLER_AXIS_LEFTX: out = PadAxis::LeftX; return true;
    case SDL_CONTROLLER_AXIS_LEFTY: out = PadAxis::LeftY; return true;
    case SDL_CONTROLLER_AXIS_RIGHTX: out = PadAxis::RightX; return true;
    case SDL_CONTROLLER_AXIS_RIGHTY: out = PadAxis::RightY; return true;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: out = PadAxis::LeftTrigger; return true;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: out = PadAxis::RightTrigger; return true;
    default: return false;
  }
}

// The range is lopsided: -32768 / 32767 falls just below -1, and the clamp brings it back.
float axis_value(Sint16 v) { return std::clamp(static_cast<float>(v) / 32767.f, -1.f, 1.f); }
}  // namespace

void InputTranslator::handle(const SDL_Event& e, Input& in) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      // SDL also makes mouse events out of touches. Their positions are dropped here and for
      // buttons below, since end_frame() places the mouse from the tracked finger; their button
      // presses still count.
      if (e.motion.which == SDL_TOUCH_MOUSEID) {
        synthetic_mouse_ = true;
        return;
      }
      in.move_mouse(window_to_view(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int b = mouse_button(e.button.button);
      if (e.button.which == SDL_TOUCH_MOUSEID)
        synthetic_mouse_ = true;
      else
        in.move_mouse(window_to_view(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      if (b < 0) return;
      if (e.type == SDL_MOUSEBUTTONDOWN)
        in.press_mouse(b);
      else
        in.release_mouse(b);
      return;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
      float y = e.wheel.preciseY;
      // A flipped wheel reports the opposite sign; turning it back gives the game one direction
      // for all settings.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      in.scroll(y);
      return;
    }
    case SDL_KEYDOWN: {
      Key k;
      // Key repeats are skipped, so holding a key down counts as one press.
      if (!e.key.repeat && key_of(e.key.keysym, k)) in.hold_key(k);
      return;
    }
    case SDL_KEYUP: {
      Key k;
      if (!key_of(e.key.keysym, k)) return;
      if (k == Key::F11 || k == Key::Enter) {
        // Alt may have been let go first: Enter's release ends both of its meanings.
        const SDL_Keycode sym = e.key.keysym.sym;
        // Alt+Enter goes down as F11, but if Alt is released first, Enter comes up as plain Enter,
        // and F11 would stay held without this. The F11 key itself has another sym and takes the
        // plain release below.
        if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) {
          in.release_key(Key::Enter);
          in.release_key(Key::F11);
          return;
        }
      }
      in.release_key(k);
      return;
    }
    // `which` is a device index in this event, but an instance id in the other controller events.
    case SDL_CONTROLLERDEVICEADDED: open_pad(e.cdevice.which); return;
    case SDL_CONTROLLERDEVICEREMOVED: close_pad(e.cdevice.which, in); return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      PadButton b;
      if (!pad_button_of(e.cbutton.button, b)) return;
      // Only this pad's state is written; join_button() decides what the game sees, as another pad
      // may hold the same button.
      pad_for(e.cbutton.which).held[static_cast<std::size_t>(b)] = e.type == SDL_CONTROLLERBUTTONDOWN;
      join_button(b, in);
      return;
    }
    case SDL_CONTROLLERAXISMOTION: {
      PadAxis a;
      if (!pad_axis_of(e.caxis.axis, a)) return;
      pad_for(e.caxis.which).axis[static_cast<std::size_t>(a)] = axis_value(e.caxis.value);
      join_axis(a, in);
      return;
    }
    case SDL_FINGERDOWN: {
      const Vec2 at = normalised_to_view(e.tfinger.x, e.tfinger.y);
      if (Finger* old = find(e.tfinger.touchId, e.tfinger.fingerId)) {
        // A lift we never saw: end that contact before the new one begins.
        in.touch_event(old->id, old->at, TouchPhase::Cancelled);
        if (mouse_finger_ == old->id) mouse_finger_ = 0;
        fingers_.erase(fingers_.begin() + (old - fingers_.data()));
      }
      const int id = next_id_++;
      fingers_.push_back({e.tfinger.touchId, e.tfinger.fingerId, id, at, true});
      // The first finger down leads the mouse until it lifts. Fingers already down do not take
      // over; the next new one does. 0 stands for no finger, so no id may be 0.
      if (mouse_finger_ == 0) mouse_finger_ = id;
      in.touch_event(id, at, TouchPhase::Began);
      return;
    }
    case SDL_FINGERMOTION: {
      Finger* f = find(e.tfinger.touchId, e.tfinger.fingerId);
      if (!f) return;
      f->at = normalised_to_view(e.tfinger.x, e.tfinger.y);
      in.touch_event(f->id, f->at, TouchPhase::Moved);
      return;
    }
    case SDL_FINGERUP: {
      Finger* f = find(e.tfinger.touchId, e.tfinger.fingerId);
      if (!f) return;
      f->at = normalised_to_view(e.tfinger.x, e.tfinger.y);
      const int id = f->id;
      const Vec2 at = f->at;
      // Ending the touch now would hide that it began, so the lift waits in deferred_ for the next
      // begin_frame().
      if (f->began_this_frame) {
        in.touch_event(id, at, TouchPhase::Moved);  // keeps its began phase, takes the last position
        deferred_.push_back({id, at});
      } else {
        in.touch_event(id, at, TouchPhase::Ended);
      }
      if (mouse_finger_ == id) {
        // The mouse stays where the finger left.
        in.move_mouse(at);
        mouse_finger_ = 0;
      }
      fingers_.erase(fingers_.begin() + (f - fingers_.data()));
      return;
    }
    default: return;
  }
}

// Runs after all the frame's events, so the mouse gets the finger's last position. It acts only in
// frames where SDL sent a mouse event made from a touch.
void InputTranslator::end_frame(Input& in) {
  if (!synthetic_mouse_ || mouse_finger_ == 0) return;
  for (const Finger& f : fingers_)
    if (f.id == mouse_finger_) in.move_mouse(f.at);
}

InputTranslator::~InputTranslator() { close_controllers(); }

// Clearing the list makes a second call harmless, so this can run before SDL shuts down and again
// from the destructor.
void InputTranslator::close_controllers() {
  for (Pad& p : pads_)
    if (p.handle) SDL_GameControllerClose(p.handle);
  pads_.clear();
}

void InputTranslator::rumble(float strength, int milliseconds) {
  const float k = std::clamp(strength, 0.f, 1.f);
  // The heavy motor a little under the light one: a knock rather than a buzz.
  const auto high = static_cast<Uint16>(std::lround(k * 65535.f));
  const auto low = static_cast<Uint16>(std::lround(k * 0.8f * 65535.f));
  const auto ms = static_cast<Uint32>(std::max(milliseconds, 0));
  for (Pad& p : pads_)
    if (p.handle) SDL_GameControllerRumble(p.handle, low, high, ms);
}

// An unknown id gets an entry without a handle, so events that arrive before the pad is opened are
// kept; open_pad() fills the handle in later. Use the reference at once: adding or removing a pad
// may invalidate it.
InputTranslator::Pad& InputTranslator::pad_for(SDL_JoystickID id) {
  for (Pad& p : pads_)
    if (p.id == id) return p;
  pads_.push_back({id, nullptr, {}, {}});
  return pads_.back();
}

void InputTranslator::open_pad(int device_index) {
  if (!SDL_IsGameController(device_index)) return;
  SDL_GameController* gc = SDL_GameControllerOpen(device_index);
  if (!gc) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
  Pad& p = pad_for(id);
  if (p.handle)
    SDL_GameControllerClose(gc);  // opened before: SDL counts the openings
  else
    p.handle = gc;
}

void InputTranslator::close_pad(SDL_JoystickID id, Input& in) {
  for (std::size_t i = 0; i < pads_.size(); ++i) {
    if (pads_[i].id != id) continue;
    if (pads_[i].handle) SDL_GameControllerClose(pads_[i].handle);
    pads_.erase(pads_.begin() + static_cast<std::ptrdiff_t>(i));
    for (std::size_t b = 0; b < static_cast<std::size_t>(PadButton::Count); ++b)
      join_button(static_cast<PadButton>(b), in);
    for (std::size_t a = 0; a < static_cast<std::size_t>(PadAxis::Count); ++a) join_axis(static_cast<PadAxis>(a), in);
    return;
  }
}

// Input hears only of changes in the joined state: with A held on two pads, letting go of one
// sends nothing, and letting go of the second releases it.
void InputTranslator::join_button(PadButton b, Input& in) {
  bool held = false;
  for (const Pad& p : pads_) held |= p.held[static_cast<std::size_t>(b)];
  if (held && !in.pad_held(b)) in.hold_pad(b);
  if (!held && in.pad_held(b)) in.release_pad(b);
}

// The strongest tilt wins with its sign kept: -0.8 on one pad and 0.5 on another give -0.8. On a
// tie the earlier pad counts.
void InputTranslator::join_axis(PadAxis a, Input& in) {
  float v = 0.f;
  for (const Pad& p : pads_) {
    const float x = p.axis[static_cast<std::size_t>(a)];
    if (std::abs(x) > std::abs(v)) v = x;
  }
  if (v != in.pad_axis(a)) in.set_pad_axis(a, v);
}

void InputTranslator::release_keys_and_pads(Input& in) {
  // The stored pad states are cleared along with Input's; otherwise the next event for a button
  // would join in an old hold from another pad.
  for (Pad& p : pads_) {
    p.held.fill(false);
    p.axis.fill(0.f);
  }
  in.release_keys_and_pads();
}

// Once the list is empty, later motion or lift events of these fingers find no entry and are
// ignored until they touch down again. Freeing mouse_finger_ lets the next touch lead the mouse.
void InputTranslator::cancel_touches(Input& in) {
  for (const Finger& f : fingers_) in.touch_event(f.id, f.at, TouchPhase::Cancelled);
  fingers_.clear();
  deferred_.clear();
  mouse_finger_ = 0;
}

}  // namespace sd::sdl
