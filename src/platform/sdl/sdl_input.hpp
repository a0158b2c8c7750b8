// Turns SDL events into the frame's input state.
//
// Positions become view pixels (x right, y down from the letterboxed view's top-left). Fingers
// keep the order they went down in, so the first finger is touch 0. A finger that goes down and
// up within one frame is reported as began in that frame and ended in the next, so that no
// touch skips its began phase. SDL also reports the first finger as a mouse; those mouse events
// are kept, as a phone does, but the mouse is placed exactly where that finger is, so that code
// reading both the mouse and touch 0 in one frame sees one pointer that has not moved between
// the two, and a drag is not counted twice.
//
// Keys are held from their press to their release (the system's repeats are not presses);
// Alt+Enter is the fullscreen key (F11), not Enter. Game controllers come through SDL's game
// controller API: each one plugged in, at start or later, is opened at once, and the frame's state
// is all of them together: a button is held while any controller holds it, an axis reads the
// controller that leans it furthest. Unplugging a controller lets go of what it held.
//
// Escape and the Android back key are Key::Back. W, A, S and D go by their place on the keyboard
// (scancodes: ZQSD on AZERTY), the other keys by the letter they type. Losing focus cancels the
// fingers and lets go of every key and controller button, whose releases would not arrive.
#pragma once

#include <array>
#include <vector>

#include <SDL.h>

#include "platform/input/input.hpp"

namespace sd::sdl {

// Where the view lies in the window.
struct ViewMapping {
  int window_w = 1, window_h = 1;                      // window size in SDL's window coordinates (points)
  int output_w = 1, output_h = 1;                      // renderer output in pixels (larger on high-DPI screens)
  int view_x = 0, view_y = 0, view_w = 1, view_h = 1;  // the view inside the output, pixels
};

class InputTranslator {
public:
  void set_view(const ViewMapping& m) { view_ = m; }
  const ViewMapping& view() const { return view_; }

  // Starts a frame: the state's own start of frame, then the finger lifts held over from the
  // previous frame.
  void begin_frame(Input& in);
  // One event; ignores the ones that are not input.
  void handle(const SDL_Event& e, Input& in);
  // Ends the event loop of a frame.
  void end_frame(Input& in);
  // Every finger still down is cancelled (the window lost focus).
  void cancel_touches(Input& in);
  // Every key and controller button held goes up and the sticks come to rest (the window lost
  // focus: their releases would not arrive).
  void release_keys_and_pads(Input& in);

  InputTranslator() = default;
  ~InputTranslator();
  InputTranslator(const InputTranslator&) = delete;
  InputTranslator& operator=(const InputTranslator&) = delete;

  // Closes every controller opened (before SDL's controller facility is shut down).
  void close_controllers();
  // Controllers known now (opened, or seen in events).
  std::size_t controller_count() const { return pads_.size(); }
  // Rumbles every controller opened, `strength` 0 to 1, for `milliseconds`; a controller without
  // motors ignores it.
  void rumble(float strength, int milliseconds);

  Vec2 window_to_view(float x, float y) const;
  Vec2 normalised_to_view(float x, float y) const;

private:
  struct Finger {
    SDL_TouchID touch;
    SDL_FingerID finger;
    int id;
    Vec2 at;
    bool began_this_frame;
  };
  Finger* find(SDL_TouchID t, SDL_FingerID f);

  // One controller: its handle (null for one only seen in events) and what it holds.
  struct Pad {
    SDL_JoystickID id;
    SDL_GameController* handle;
    std::array<bool, static_cast<std::size_t>(PadButton::Count)> held;
    std::array<float, static_cast<std::size_t>(PadAxis::Count)> axis;
  };
  Pad& pad_for(SDL_JoystickID id);
  void open_pad(int device_index);
  void close_pad(SDL_JoystickID id, Input& in);
  // Writes the controllers' joined state of one button or axis into the frame's state.
  void join_button(PadButton b, Input& in);
  void join_axis(PadAxis a, Input& in);

  ViewMapping view_;
  std::vector<Finger> fingers_;
  struct Lift {
    int id;
    Vec2 at;
  };
  std::vector<Lift> deferred_;
  int next_id_ = 1;
  std::vector<Pad> pads_;
  int mouse_finger_ = 0;  // the finger SDL also reports as the mouse, 0 for none
  bool synthetic_mouse_ = false;
};

}  // namespace sd::sdl
