// Scripted SDL event sequences through the translator into the frame's input state.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/sdl/sdl_input.hpp"

namespace sd::sdl {
namespace {

class SdlEventsTest : public ::testing::Test {
protected:
  Input in;
  InputTranslator tr;

  SdlEventsTest() {
    // A 1000 x 960 window with the 540 x 960 view in its middle (bars of 230 at each side).
    ViewMapping m;
    m.window_w = 1000;
    m.window_h = 960;
    m.output_w = 1000;
    m.output_h = 960;
    m.view_x = 230;
    m.view_w = 540;
    m.view_h = 960;
    tr.set_view(m);
  }
  static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  static SDL_Event mouse_button(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  static SDL_Event mouse_motion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
  }
  static SDL_Event key(SDL_Keycode k, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.repeat = repeat ? 1 : 0;
    return e;
  }
  void frame(std::initializer_list<SDL_Event> events) {
    tr.begin_frame(in);
    for (const auto& e : events) tr.handle(e, in);
    tr.end_frame(in);
  }
};

// One frame of a touch script. When `touches` is 0 the phase is not checked, so the last row's
// Began is only a filler.
struct PhaseStep {
  std::vector<SDL_Event> events;
  int touches;
  TouchPhase phase0;  // of touch 0, when there is one
};

TEST_F(SdlEventsTest, FingerEventsMakeTouchesWithTheirPhases) {
  // Two motions in one frame merge into a single Moved, and a lifted finger is still counted in
  // its Ended frame; it is gone in the next.
  const std::vector<PhaseStep> script = {
      {{finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f)}, 1, TouchPhase::Began},
      {{finger(SDL_FINGERMOTION, 5, 0.52f, 0.5f)}, 1, TouchPhase::Moved},
      {{}, 1, TouchPhase::Stationary},
      {{finger(SDL_FINGERMOTION, 5, 0.54f, 0.4f), finger(SDL_FINGERMOTION, 5, 0.56f, 0.4f)}, 1, TouchPhase::Moved},
      {{finger(SDL_FINGERUP, 5, 0.56f, 0.4f)}, 1, TouchPhase::Ended},
      {{}, 0, TouchPhase::Began},
  };
  for (std::size_t i = 0; i < script.size(); ++i) {
    tr.begin_frame(in);
    for (const auto& e : script[i].events) tr.handle(e, in);
    tr.end_frame(in);
    ASSERT_EQ(in.touch_count(), script[i].touches) << "frame " << i;
    if (script[i].touches > 0) {
      EXPECT_EQ(in.touch(0).phase, script[i].phase0) << "frame " << i;
    }
  }
}

TEST_F(SdlEventsTest, TouchPositionsAreViewPixels) {
  frame({finger(SDL_FINGERDOWN, 1, 0.5f, 0.25f)});
  ASSERT_EQ(in.touch_count(), 1);
  // The fraction is scaled by the window before the bar is taken off: 0.5 of 1000 less 230 is 270.
  // Vertically there is no bar, so 0.25 of 960 stays 240.
  EXPECT_FLOAT_EQ(in.touch(0).position.x, 500.f - 230.f);
  EXPECT_FLOAT_EQ(in.touch(0).position.y, 240.f);
}

TEST_F(SdlEventsTest, ATapWithinOneFrameStillBeginsThenEnds) {
  // Code that looks at phases once a frame would miss a press and release seen together, so the
  // end is held back a frame. The position is already the latest one: 0.6 gives 370.
  frame({finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f), finger(SDL_FINGERUP, 9, 0.6f, 0.5f)});
  ASSERT_EQ(in.touch_count(), 1);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
  EXPECT_FLOAT_EQ(in.touch(0).position.x, 600.f - 230.f);
  frame({});
  ASSERT_EQ(in.touch_count(), 1);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
  frame({});
  EXPECT_EQ(in.touch_count(), 0);
}

TEST_F(SdlEventsTest, TheFirstFingerIsTouchZero) {
  frame({finger(SDL_FINGERDOWN, 3, 0.3f, 0.5f)});
  frame({finger(SDL_FINGERDOWN, 1, 0.7f, 0.5f)});
  ASSERT_EQ(in.touch_count(), 2);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(in.touch(1).phase, TouchPhase::Began);
  EXPECT_LT(in.touch(0).position.x, in.touch(1).position.x);
  // In this frame finger 3 is still listed, as Ended. The empty frame after it drops the finger,
  // and finger 1 moves down to index 0 with x at 470; finger 3 was at 70.
  frame({finger(SDL_FINGERUP, 3, 0.3f, 0.5f)});
  frame({});
  ASSERT_EQ(in.touch_count(), 1);
  EXPECT_GT(in.touch(0).position.x, 400.f);  // the second finger is touch 0 now
}

TEST_F(SdlEventsTest, LosingFocusCancelsTheFingers) {
  frame({finger(SDL_FINGERDOWN, 3, 0.3f, 0.5f)});
  // The frame is opened by hand because the cancel is a direct call, not an event that frame()
  // could pass on.
  tr.begin_frame(in);
  tr.cancel_touches(in);
  ASSERT_EQ(in.touch_count(), 1);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Cancelled);
  frame({finger(SDL_FINGERMOTION, 3, 0.4f, 0.5f)});  // unknown now: ignored
  EXPECT_EQ(in.touch_count(), 0);
}

TEST_F(SdlEventsTest, TheMouseFromATouchSitsExactlyOnTheFinger) {
  // SDL sends its mouse events for a finger before the finger event, at whole window points.
  frame({mouse_motion(500, 480, SDL_TOUCH_MOUSEID), mouse_button(SDL_MOUSEBUTTONDOWN, 500, 480, SDL_TOUCH_MOUSEID),
         finger(SDL_FINGERDOWN, 2, 0.5003f, 0.5004f)});
  ASSERT_EQ(in.touch_count(), 1);
  EXPECT_TRUE(in.mouse_button_down(0));
  // The mouse events alone would give (270, 480), while the finger lies near (270.3, 480.4). Exact
  // equality shows that the finger's position replaces the rounded one.
  EXPECT_EQ(in.mouse_position(), in.touch(0).position);
  frame({mouse_motion(530, 470, SDL_TOUCH_MOUSEID), finger(SDL_FINGERMOTION, 2, 0.5311f, 0.4893f)});
  EXPECT_EQ(in.mouse_position(), in.touch(0).position);
  EXPECT_TRUE(in.mouse_button(0));
  frame({mouse_button(SDL_MOUSEBUTTONUP, 530, 470, SDL_TOUCH_MOUSEID), finger(SDL_FINGERUP, 2, 0.5311f, 0.4893f)});
  EXPECT_TRUE(in.mouse_button_up(0));
  EXPECT_EQ(in.mouse_position(), in.touch(0).position);
}

TEST_F(SdlEventsTest, RealMouseEventsUseTheirOwnPosition) {
  frame({mouse_motion(300, 100), mouse_button(SDL_MOUSEBUTTONDOWN, 300, 100)});
  EXPECT_TRUE(in.mouse_button_down(0));
  EXPECT_EQ(in.mouse_position(), Vec2(70.f, 100.f));
  EXPECT_EQ(in.touch_count(), 0);  // a mouse is not a finger
}

TEST_F(SdlEventsTest, HighDpiOutputScalesWindowPoints) {
  // Replaces the fixture's mapping with one that has no bars and two output pixels to each window
  // point, so (270, 480) becomes (540, 960).
  ViewMapping m;
  m.window_w = 540;
  m.window_h = 960;
  m.output_w = 1080;
  m.output_h = 1920;
  m.view_w = 1080;
  m.view_h = 1920;
  tr.set_view(m);
  frame({mouse_motion(270, 480)});
  EXPECT_EQ(in.mouse_position(), Vec2(540.f, 960.f));
}

TEST_F(SdlEventsTest, KeysAndTheBackKey) {
  frame({key(SDLK_ESCAPE), key(SDLK_b)});
  EXPECT_TRUE(in.key_down(Key::Back));
  EXPECT_TRUE(in.key_down(Key::B));
  EXPECT_FALSE(in.key_down(Key::Q));
  frame({key(SDLK_AC_BACK)});
  EXPECT_TRUE(in.key_down(Key::Back));
  EXPECT_FALSE(in.key_down(Key::B));  // only the frame it went down
  frame({key(SDLK_q, /*repeat=*/true)});
  EXPECT_FALSE(in.key_down(Key::Q));  // held-key repeats are not presses
}

TEST_F(SdlEventsTest, TheWheel) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.preciseY = 1.5f;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  frame({e});
  EXPECT_FLOAT_EQ(in.wheel(), 1.5f);
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  // The result is -1.5 and not the sum 0, so the wheel's amount belongs to one frame. The flipped
  // direction reverses its sign.
  frame({e});
  EXPECT_FLOAT_EQ(in.wheel(), -1.5f);
}

}  // namespace
}  // namespace sd::sdl
