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
  static SDL_Event key(SDL_Keycode k, bool repeat = false, Uint16 mod = KMOD_NONE,
                       SDL_Scancode place = SDL_SCANCODE_UNKNOWN) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.keysym.scancode = place;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
  }
  static SDL_Event key_up(SDL_Keycode k) {
    SDL_Event e = key(k);
    e.type = SDL_KEYUP;
    return e;
  }
  static SDL_Event pad_button(SDL_JoystickID pad, Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = button;
    return e;
  }
  static SDL_Event pad_axis(SDL_JoystickID pad, Uint8 axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
  }
  static SDL_Event unplugged(SDL_JoystickID pad) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = pad;
    return e;
  }
  void frame(std::initializer_list<SDL_Event> events) {
    tr.begin_frame(in);
    for (const auto& e : events) tr.handle(e, in);
    tr.end_frame(in);
  }
};

struct PhaseStep {
  std::vector<SDL_Event> events;
  int touches;
  TouchPhase phase0;  // of touch 0, when there is one
};

TEST_F(SdlEventsTest, FingerEventsMakeTouchesWithTheirPhases) {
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
  EXPECT_FLOAT_EQ(in.touch(0).position.x, 500.f - 230.f);
  EXPECT_FLOAT_EQ(in.touch(0).position.y, 240.f);
}

TEST_F(SdlEventsTest, ATapWithinOneFrameStillBeginsThenEnds) {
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
  frame({finger(SDL_FINGERUP, 3, 0.3f, 0.5f)});
  frame({});
  ASSERT_EQ(in.touch_count(), 1);
  EXPECT_GT(in.touch(0).position.x, 400.f);  // the second finger is touch 0 now
}

TEST_F(SdlEventsTest, LosingFocusCancelsTheFingers) {
  frame({finger(SDL_FINGERDOWN, 3, 0.3f, 0.5f)});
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

TEST_F(SdlEventsTest, KeysAreHeldFromTheirPressToTheirRelease) {
  frame({key(SDLK_ESCAPE), key(SDLK_b), key(SDLK_LEFT)});
  EXPECT_TRUE(in.key_down(Key::Back));
  EXPECT_TRUE(in.key_down(Key::B));
  EXPECT_TRUE(in.key_held(Key::Left));
  EXPECT_FALSE(in.key_down(Key::Q));
  EXPECT_EQ(in.last_device(), InputDevice::Keyboard);
  frame({key_up(SDLK_ESCAPE), key_up(SDLK_b), key(SDLK_LEFT, /*repeat=*/true)});
  EXPECT_FALSE(in.key_down(Key::Back));  // only the frame it went down
  EXPECT_TRUE(in.key_up(Key::Back));
  EXPECT_FALSE(in.key_held(Key::B));
  EXPECT_FALSE(in.key_down(Key::Left)) << "the system's repeats are not presses";
  EXPECT_TRUE(in.key_held(Key::Left));
  // W, A, S and D go by their place: on an AZERTY keyboard the key that types 'q' steers left.
  frame({key(SDLK_AC_BACK), key(SDLK_RSHIFT), key(SDLK_q, false, KMOD_NONE, SDL_SCANCODE_A), key(SDLK_F11)});
  for (Key k : {Key::Back, Key::Shift, Key::A, Key::F11}) EXPECT_TRUE(in.key_down(k)) << static_cast<int>(k);
  EXPECT_FALSE(in.key_down(Key::Q));
  frame({key_up(SDLK_LEFT)});
  EXPECT_FALSE(in.key_held(Key::Left));
  EXPECT_TRUE(in.key_held(Key::Shift));
  tr.release_keys_and_pads(in);  // the window lost focus: no releases will come
  EXPECT_FALSE(in.key_held(Key::Shift));
  EXPECT_TRUE(in.key_up(Key::Shift));
}

TEST_F(SdlEventsTest, AltEnterIsTheFullscreenKeyAndNotEnter) {
  frame({key(SDLK_RETURN, false, KMOD_LALT)});
  EXPECT_TRUE(in.key_down(Key::F11));
  EXPECT_FALSE(in.key_down(Key::Enter));
  frame({key_up(SDLK_RETURN)});  // Alt was let go first
  EXPECT_FALSE(in.key_held(Key::F11));
  frame({key(SDLK_KP_ENTER)});
  EXPECT_TRUE(in.key_down(Key::Enter));
  EXPECT_FALSE(in.key_down(Key::F11));
}

TEST_F(SdlEventsTest, ControllersActTogetherAndLetGoWhenUnplugged) {
  frame({pad_button(1, SDL_CONTROLLER_BUTTON_A, true), pad_axis(1, SDL_CONTROLLER_AXIS_LEFTX, 9830)});
  EXPECT_TRUE(in.pad_down(PadButton::A));
  EXPECT_NEAR(in.pad_axis(PadAxis::LeftX), 0.3f, 1e-3f);
  EXPECT_EQ(in.last_device(), InputDevice::Gamepad);
  // A second controller: the button stays held while either holds it; the axis reads the one
  // that leans furthest.
  frame({pad_button(2, SDL_CONTROLLER_BUTTON_A, true), pad_button(1, SDL_CONTROLLER_BUTTON_A, false),
         pad_axis(2, SDL_CONTROLLER_AXIS_LEFTX, -26214), pad_axis(2, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767),
         pad_button(2, SDL_CONTROLLER_BUTTON_DPAD_UP, true)});
  EXPECT_FALSE(in.pad_down(PadButton::A));
  EXPECT_TRUE(in.pad_held(PadButton::A));
  EXPECT_NEAR(in.pad_axis(PadAxis::LeftX), -0.8f, 1e-3f);
  EXPECT_FLOAT_EQ(in.pad_axis(PadAxis::RightTrigger), 1.f);
  EXPECT_EQ(tr.controller_count(), 2u);
  frame({unplugged(2)});
  EXPECT_TRUE(in.pad_up(PadButton::A));
  EXPECT_FALSE(in.pad_held(PadButton::DpadUp));
  EXPECT_NEAR(in.pad_axis(PadAxis::LeftX), 0.3f, 1e-3f) << "the first controller's stick is still leaned";
  EXPECT_EQ(in.pad_axis(PadAxis::RightTrigger), 0.f);
  EXPECT_EQ(tr.controller_count(), 1u);
  frame({pad_button(1, SDL_CONTROLLER_BUTTON_GUIDE, true)});  // not one the game uses
  EXPECT_FALSE(in.any_key_or_pad_down());
}

TEST_F(SdlEventsTest, TheWheel) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.preciseY = 1.5f;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  frame({e});
  EXPECT_FLOAT_EQ(in.wheel(), 1.5f);
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  frame({e});
  EXPECT_FLOAT_EQ(in.wheel(), -1.5f);
}

}  // namespace
}  // namespace sd::sdl
