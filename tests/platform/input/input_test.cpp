// The per-frame input state: buttons, touches, keys, pad buttons and axes, taken presses and the
// last device used.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "platform/input/input.hpp"

namespace sd {
namespace {

TEST(InputTest, MouseButtonGoesDownIsHeldAndGoesUpOverFrames) {
  Input in;
  in.begin_frame();
  in.press_mouse(0);
  EXPECT_TRUE(in.mouse_button_down(0));
  EXPECT_TRUE(in.mouse_button(0));
  EXPECT_FALSE(in.mouse_button_up(0));
  EXPECT_FALSE(in.mouse_button(1)) << "buttons are separate";
  in.begin_frame();
  EXPECT_FALSE(in.mouse_button_down(0));
  EXPECT_TRUE(in.mouse_button(0));
  in.press_mouse(0);  // a repeated press of a held button is no new press
  EXPECT_FALSE(in.mouse_button_down(0));
  in.begin_frame();
  in.release_mouse(0);
  EXPECT_TRUE(in.mouse_button_up(0));
  EXPECT_FALSE(in.mouse_button(0));
  in.begin_frame();
  EXPECT_FALSE(in.mouse_button_up(0));
  EXPECT_FALSE(in.mouse_button(5)) << "an unknown button is never down";
}

TEST(InputTest, TouchPhasesFollowFingerEvents) {
  Input in;
  in.begin_frame();
  in.touch_event(7, {10, 20}, TouchPhase::Began);
  in.touch_event(7, {12, 20}, TouchPhase::Moved);
  ASSERT_EQ(in.touch_count(), 1);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Began) << "a touch that began this frame stays began";
  EXPECT_EQ(in.touch(0).position, Vec2(12, 20));
  in.begin_frame();
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
  in.touch_event(9, {50, 60}, TouchPhase::Began);
  ASSERT_EQ(in.touch_count(), 2);
  EXPECT_EQ(in.touch(1).finger, 9) << "later fingers come after";
  in.begin_frame();
  in.touch_event(7, {15, 25}, TouchPhase::Moved);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(in.touch(1).phase, TouchPhase::Stationary);
  in.begin_frame();
  in.touch_event(7, {15, 25}, TouchPhase::Ended);
  in.touch_event(9, {50, 60}, TouchPhase::Cancelled);
  EXPECT_EQ(in.touch_count(), 2) << "lifted fingers are seen in the frame they lift";
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(in.touch(1).phase, TouchPhase::Cancelled);
  in.begin_frame();
  EXPECT_EQ(in.touch_count(), 0);
}

TEST(InputTest, TouchOutsideTheRangeIsAnInertCancelledTouch) {
  Input in;
  in.begin_frame();
  for (int i : {0, -1, 3}) {
    EXPECT_EQ(in.touch(i).finger, -1);
    EXPECT_EQ(in.touch(i).phase, TouchPhase::Cancelled) << "never a touch that just began";
  }
  in.touch_event(1, {1, 1}, TouchPhase::Began);
  EXPECT_EQ(in.touch(1).finger, -1);
}

TEST(InputTest, KeysCountOnlyInTheFrameTheyWentDown) {
  Input in;
  in.begin_frame();
  in.press_key(Key::Back);
  EXPECT_TRUE(in.key_down(Key::Back));
  EXPECT_FALSE(in.key_held(Key::Back)) << "a tap is not held";
  EXPECT_FALSE(in.key_down(Key::B));
  EXPECT_TRUE(in.any_key_or_pad_down());
  in.begin_frame();
  EXPECT_FALSE(in.key_down(Key::Back));
  EXPECT_FALSE(in.any_key_or_pad_down());
}

// Holds: down in the frame of the press only, held until the release, up in the release's frame;
// the same for controller buttons.
TEST(InputTest, HeldKeysAndPadButtonsLastFromPressToRelease) {
  Input in;
  struct Step {
    void (Input::*act)(Key);
    void (Input::*pad_act)(PadButton);
    bool down, held, up;
  };
  const Step steps[] = {
      {&Input::hold_key, &Input::hold_pad, true, true, false},
      {&Input::hold_key, &Input::hold_pad, false, true, false},  // a second press while held
      {nullptr, nullptr, false, true, false},
      {&Input::press_key, &Input::press_pad, false, true, false},  // a tap of a held key adds nothing
      {&Input::release_key, &Input::release_pad, false, false, true},
      {&Input::release_key, &Input::release_pad, false, false, false},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    in.begin_frame();
    if (steps[i].act) (in.*steps[i].act)(Key::Left);
    if (steps[i].pad_act) (in.*steps[i].pad_act)(PadButton::DpadLeft);
    EXPECT_EQ(in.key_down(Key::Left), steps[i].down);
    EXPECT_EQ(in.key_held(Key::Left), steps[i].held);
    EXPECT_EQ(in.key_up(Key::Left), steps[i].up);
    EXPECT_EQ(in.pad_down(PadButton::DpadLeft), steps[i].down);
    EXPECT_EQ(in.pad_held(PadButton::DpadLeft), steps[i].held);
    EXPECT_EQ(in.pad_up(PadButton::DpadLeft), steps[i].up);
  }
  // Out-of-range names read as nothing and change nothing.
  in.hold_key(Key::Count);
  in.hold_pad(PadButton::Count);
  EXPECT_FALSE(in.key_held(Key::Count));
  EXPECT_FALSE(in.pad_held(PadButton::Count));
  // Focus lost: everything held lets go at once.
  in.hold_key(Key::Shift);
  in.hold_pad(PadButton::A);
  in.set_pad_axis(PadAxis::LeftX, 0.9f);
  in.release_keys_and_pads();
  EXPECT_FALSE(in.key_held(Key::Shift));
  EXPECT_TRUE(in.pad_up(PadButton::A));
  EXPECT_EQ(in.pad_axis(PadAxis::LeftX), 0.f);
}

TEST(InputTest, TakenPressesAreNoLongerSeenGoingDown) {
  Input in;
  in.begin_frame();
  in.hold_key(Key::Enter);
  in.press_pad(PadButton::A);
  in.take_key(Key::Enter);
  in.take_pad(PadButton::A);
  EXPECT_FALSE(in.key_down(Key::Enter));
  EXPECT_TRUE(in.key_held(Key::Enter)) << "still held: only the press is taken";
  EXPECT_FALSE(in.pad_down(PadButton::A));
}

struct StickCase {
  Vec2 raw;
  Vec2 stick;  // after the 0.25 dead zone
};

TEST(InputTest, AxesAreHeldToTheirRangeAndTheStickHasARoundDeadZone) {
  const StickCase cases[] = {
      {{0.f, 0.f}, {0.f, 0.f}},
      {{0.2f, 0.f}, {0.f, 0.f}},
      {{0.15f, -0.15f}, {0.f, 0.f}},
      {{0.625f, 0.f}, {0.5f, 0.f}},
      {{0.f, -1.f}, {0.f, -1.f}},
      {{0.6f, 0.8f}, {0.6f, 0.8f}},
      {{1.f, 1.f}, {0.70710677f, 0.70710677f}},  // a square pad's corner is no longer than full
      {{3.f, 0.f}, {1.f, 0.f}},
  };
  for (const StickCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.raw.x << ", " << c.raw.y);
    Input in;
    in.set_pad_axis(PadAxis::LeftX, c.raw.x);
    in.set_pad_axis(PadAxis::LeftY, c.raw.y);
    EXPECT_NEAR(in.left_stick().x, c.stick.x, 1e-5f);
    EXPECT_NEAR(in.left_stick().y, c.stick.y, 1e-5f);
  }
  Input in;
  in.set_pad_axis(PadAxis::LeftTrigger, -0.5f);
  EXPECT_EQ(in.pad_axis(PadAxis::LeftTrigger), 0.f) << "triggers run from 0";
  in.set_pad_axis(PadAxis::RightX, -2.f);
  EXPECT_EQ(in.pad_axis(PadAxis::RightX), -1.f);
  in.set_pad_axis(PadAxis::RightX, std::nanf(""));
  EXPECT_EQ(in.pad_axis(PadAxis::RightX), -1.f) << "not a number: ignored";
}

TEST(InputTest, TheLastDeviceUsedIsKeptAcrossFrames) {
  Input in;
  EXPECT_EQ(in.last_device(), InputDevice::None);
  in.move_mouse({0.f, 0.f});
  EXPECT_EQ(in.last_device(), InputDevice::None) << "a mouse that stays put was not used";
  in.hold_key(Key::Up);
  EXPECT_EQ(in.last_device(), InputDevice::Keyboard);
  in.begin_frame();
  EXPECT_EQ(in.last_device(), InputDevice::Keyboard);
  in.set_pad_axis(PadAxis::LeftY, 0.3f);
  EXPECT_EQ(in.last_device(), InputDevice::Keyboard) << "a stick resting off centre is not a use";
  in.set_pad_axis(PadAxis::LeftY, 0.6f);
  EXPECT_EQ(in.last_device(), InputDevice::Gamepad);
  in.move_mouse({4.f, 0.f});
  EXPECT_EQ(in.last_device(), InputDevice::Pointer);
  in.press_pad(PadButton::Start);
  EXPECT_EQ(in.last_device(), InputDevice::Gamepad);
  in.touch_event(1, {1.f, 1.f}, TouchPhase::Began);
  EXPECT_EQ(in.last_device(), InputDevice::Pointer);
  in.release_key(Key::Up);
  EXPECT_EQ(in.last_device(), InputDevice::Pointer) << "letting go is not a use";
}

}  // namespace
}  // namespace sd
