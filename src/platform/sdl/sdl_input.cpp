#include "platform/sdl/sdl_input.hpp"

#include <algorithm>

namespace sd::sdl {

Vec2 InputTranslator::window_to_view(float x, float y) const {
  const float sx = view_.window_w > 0 ? static_cast<float>(view_.output_w) / static_cast<float>(view_.window_w) : 1.f;
  const float sy = view_.window_h > 0 ? static_cast<float>(view_.output_h) / static_cast<float>(view_.window_h) : 1.f;
  return {x * sx - static_cast<float>(view_.view_x), y * sy - static_cast<float>(view_.view_y)};
}

Vec2 InputTranslator::normalised_to_view(float x, float y) const {
  return {x * static_cast<float>(view_.output_w) - static_cast<float>(view_.view_x),
          y * static_cast<float>(view_.output_h) - static_cast<float>(view_.view_y)};
}

InputTranslator::Finger* InputTranslator::find(SDL_TouchID t, SDL_FingerID f) {
  for (auto& x : fingers_)
    if (x.touch == t && x.finger == f) return &x;
  return nullptr;
}

void InputTranslator::begin_frame(Input& in) {
  in.begin_frame();
  synthetic_mouse_ = false;
  for (auto& f : fingers_) f.began_this_frame = false;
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

bool key_of(const SDL_Keysym& k, Key& out) {
  switch (k.sym) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: out = Key::Back; return true;
    case SDLK_b: out = Key::B; return true;
    case SDLK_q: out = Key::Q; return true;
    case SDLK_w: out = Key::W; return true;
    case SDLK_s: out = Key::S; return true;
    case SDLK_SPACE: out = Key::Space; return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: out = Key::Enter; return true;
    case SDLK_F2: out = Key::F2; return true;
    default: return false;
  }
}
}  // namespace

void InputTranslator::handle(const SDL_Event& e, Input& in) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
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
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      in.scroll(y);
      return;
    }
    case SDL_KEYDOWN: {
      Key k;
      if (!e.key.repeat && key_of(e.key.keysym, k)) in.press_key(k);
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

void InputTranslator::end_frame(Input& in) {
  if (!synthetic_mouse_ || mouse_finger_ == 0) return;
  for (const Finger& f : fingers_)
    if (f.id == mouse_finger_) in.move_mouse(f.at);
}

void InputTranslator::cancel_touches(Input& in) {
  for (const Finger& f : fingers_) in.touch_event(f.id, f.at, TouchPhase::Cancelled);
  fingers_.clear();
  deferred_.clear();
  mouse_finger_ = 0;
}

}  // namespace sd::sdl
