// The per-frame input state and scripted input.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/app/app.hpp"
#include "platform/app/input_script.hpp"
#include "platform/input/input.hpp"

namespace sd {
namespace {

// A press is an edge seen in one frame, holding is a level that lasts until the release, and the
// release is an edge again.
TEST(InputTest, MouseButtonGoesDownIsHeldAndGoesUpOverFrames) {
  Input in;
  in.begin_frame();
  in.press_mouse(0);
  EXPECT_TRUE(in.mouse_button_down(0));
  EXPECT_TRUE(in.mouse_button(0));
  EXPECT_FALSE(in.mouse_button_up(0));
  EXPECT_FALSE(in.mouse_button(1)) << "buttons are separate";
  // Starting a frame clears the down and up edges but keeps what is held, so it must come before
  // that frame's events; called after them it would wipe out a fresh press.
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
  // Button numbers outside the known set read as not pressed instead of reaching past the stored
  // state.
  EXPECT_FALSE(in.mouse_button(5)) << "an unknown button is never down";
}

// Touches are listed in the order the fingers came down and keep their finger number, while
// touch(i) takes a position in that list. The finger numbers 7 and 9 are chosen to differ from the
// positions 0 and 1.
TEST(InputTest, TouchPhasesFollowFingerEvents) {
  Input in;
  in.begin_frame();
  in.touch_event(7, {10, 20}, TouchPhase::Began);
  // Two events in one frame merge into one touch: the position moves on to (12, 20), but the phase
  // stays Began, or a reader that looks once per frame would miss the start.
  in.touch_event(7, {12, 20}, TouchPhase::Moved);
  ASSERT_EQ(in.touch_count(), 1);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Began) << "a touch that began this frame stays began";
  EXPECT_EQ(in.touch(0).position, Vec2(12, 20));
  in.begin_frame();
  // Without a new event a finger that is down turns Stationary when the next frame begins.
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
  // Lifted fingers leave the list here and not when the event arrives, so a reader gets one frame
  // in which to see the Ended or Cancelled phase.
  in.begin_frame();
  EXPECT_EQ(in.touch_count(), 0);
}

TEST(InputTest, TouchOutsideTheRangeIsAnInertCancelledTouch) {
  Input in;
  in.begin_frame();
  // With no touches even index 0 is out of range. Finger -1 matches no real finger, and Cancelled
  // keeps careless callers from taking the result for a new touch.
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
  EXPECT_FALSE(in.key_down(Key::B));
  in.begin_frame();
  EXPECT_FALSE(in.key_down(Key::Back));
}

// ---------------------------------------------------------------------------------------------
// Scripts

struct BadScript {
  const char* text;
  const char* error;  // expected part of the message
};

TEST(InputScriptTest, RejectsMalformedLinesWithTheirNumber) {
  const BadScript cases[] = {
      {"press 1 2", "line 1: a line starts with its frame number"},
      {"0 press 1 2", "line 1: a line starts with its frame number"},
      {"# c\n\n3 jump 1 2", "line 3: unknown event 'jump'"},
      {"1 press 1", "line 1: press needs X Y [BUTTON]"},
      {"1 press a b", "press needs a pixel position"},
      {"1 press 1 2 thumb", "no mouse button 'thumb'"},
      {"1 press 1 nan", "press needs a pixel position"},
      {"1 drag 1 2 0", "drag needs a whole number of frames"},
      {"1 touch -1 began 1 2", "finger number"},
      {"1 touch 0 hover 1 2", "no touch phase 'hover'"},
      {"1 touch 0 began", "touch began and moved need X Y"},
      {"1 touch 0 ended 1 2 3", "touch ended and cancelled take [X Y]"},
      {"1 key F", "key needs one of"},
      {"1", "frame 1 has no event"},
      {"1 release 1 2 3 4", "release takes [X Y] [BUTTON]"},
      // A finger moves and lifts only while it is down, in the order the events play.
      {"2 touch 0 moved 1 2", "line 1: touch 0 moved in frame 2, but that finger is not down"},
      {"1 touch 0 ended 1 2", "line 1: touch 0 ended in frame 1, but that finger is not down"},
      {"1 touch 3 cancelled", "line 1: touch 3 cancelled in frame 1, but that finger is not down"},
      {"1 touch 0 began 1 1\n2 touch 0 ended\n3 touch 0 moved 5 5", "line 3: touch 0 moved in frame 3"},
      {"1 touch 0 began 1 1\n2 touch 1 ended", "line 2: touch 1 ended"},
      {"5 touch 1 began 1 1\n4 touch 1 moved 5 5", "line 2: touch 1 moved in frame 4"},
      {"4 touch 1 moved 5 5\n4 touch 1 began 1 1", "line 1: touch 1 moved in frame 4"},
  };
  for (const BadScript& c : cases) {
    std::string error;
    EXPECT_FALSE(InputScript::parse(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
  }
}

TEST(InputScriptTest, ReadsEveryEventKindWithCommentsAndInAnyOrder) {
  std::string error;
  const auto s = InputScript::parse(
      "# a drag\n"
      "5 release          # the end\n"
      "1 press 10 20\n"
      "2 drag 30.5 40 4\n"
      "3 touch 2 began 1 2\n"
      "3 touch 2 moved 3 4 2\n"
      "4 touch 2 ended\n"
      "4 key Escape\n"
      "4 scroll -1.5\n"
      "4 press 0 0 secondary\n",
      &error);
  ASSERT_TRUE(s) << error;
  ASSERT_EQ(s->events().size(), 9u);
  std::vector<long long> frames;
  for (auto& e : s->events()) frames.push_back(e.frame);
  // Events are sorted by frame, and those of the same frame keep their written order. The release
  // written first therefore ends up last, and frame 4 holds the touch, key, scroll and press
  // events in positions 4 to 7.
  EXPECT_EQ(frames, (std::vector<long long>{1, 2, 3, 3, 4, 4, 4, 4, 5}));
  EXPECT_EQ(s->events()[1].frames, 4);
  EXPECT_EQ(s->events()[1].position, Vec2(30.5f, 40.f));
  // "Escape" is a second name for the back key, and its capital letter does not matter.
  EXPECT_EQ(s->events()[5].key, Key::Back);
  EXPECT_EQ(s->events()[6].amount, -1.5f);
  // The word "secondary" names mouse button 1; a press without a button word uses button 0.
  EXPECT_EQ(s->events()[7].id, 1);
}

// What the mouse must report after one frame's events have been played.
struct MouseFrame {
  bool down, held, up;
  Vec2 position;
};

TEST(InputScriptTest, MouseDragYieldsTheRightStateFrameByFrame) {
  auto s = InputScript::parse(
      "2 press 100 200\n"
      "3 drag 160 260 3\n"
      "5 release\n",  // in the drag's last frame, after its last step
      nullptr);
  ASSERT_TRUE(s);
  // The drag covers the 60 pixels on each axis in three frames, 20 in each, starting from where
  // the press left the pointer. It arrives in frame 5, where the release also falls, so the button
  // goes up at (160, 260) and not one step short of it.
  const std::vector<MouseFrame> expected{
      {false, false, false, {0, 0}},     {true, true, false, {100, 200}}, {false, true, false, {120, 220}},
      {false, true, false, {140, 240}},  {false, false, true, {160, 260}}, {false, false, false, {160, 260}},
  };
  Input in;
  for (std::size_t f = 0; f < expected.size(); ++f) {
    SCOPED_TRACE(::testing::Message() << "frame " << f + 1);
    in.begin_frame();
    // Script frames count from 1, the table from 0. play() comes after begin_frame(), which would
    // otherwise clear the edges just set.
    s->play(in, static_cast<long long>(f + 1));
    EXPECT_EQ(in.mouse_button_down(0), expected[f].down);
    EXPECT_EQ(in.mouse_button(0), expected[f].held);
    EXPECT_EQ(in.mouse_button_up(0), expected[f].up);
    EXPECT_EQ(in.mouse_position(), expected[f].position);
  }
  EXPECT_TRUE(s->finished());
}

TEST(InputScriptTest, PositionsAreScaledFromTheReferenceCanvasToTheView) {
  // A 540 x 960 view is 0.75 of the 720 x 1280 canvas the script is written in.
  auto s = InputScript::parse("1 press 100 200\n2 drag 200 400 2\n4 touch 0 began 720 1280\n5 touch 0 moved 0 0\n",
                              nullptr);
  ASSERT_TRUE(s);
  // Both axes use 540 / 720 = 960 / 1280 = 0.75, so the canvas corner (720, 1280) lands on (540,
  // 960).
  const Vec2 scale{0.75f, 0.75f};
  Input in;
  // The press at (100, 200) becomes (75, 150) and the end of the drag (150, 300); after the first
  // of its two steps the pointer is halfway, at (112.5, 225). Start and end are scaled alike, or
  // the steps in between would be off.
  const Vec2 mouse[] = {{75, 150}, {112.5f, 225}, {150, 300}, {150, 300}, {150, 300}};
  const Vec2 finger[] = {{0, 0}, {0, 0}, {0, 0}, {540, 960}, {0, 0}};
  for (int f = 1; f <= 5; ++f) {
    SCOPED_TRACE(::testing::Message() << "frame " << f);
    in.begin_frame();
    s->play(in, f, scale);
    EXPECT_EQ(in.mouse_position(), mouse[f - 1]);
    // No finger is down before frame 4, so the first three entries of the table are fillers.
    if (f >= 4) {
      ASSERT_EQ(in.touch_count(), 1);
      EXPECT_EQ(in.touch(0).position, finger[f - 1]);
    }
  }
}

// The number of touches after a frame, and the phase and position of the first.
struct TouchFrame {
  int count;
  TouchPhase phase;
  Vec2 position;
};

TEST(InputScriptTest, TouchScriptYieldsTheRightPhasesFrameByFrame) {
  auto s = InputScript::parse(
      "2 touch 0 began 10 20\n"
      "4 touch 0 moved 40 20 2\n"
      "7 touch 0 ended\n"
      "8 touch 1 began 5 5\n"
      "8 touch 1 cancelled\n",
      nullptr);
  ASSERT_TRUE(s);
  using P = TouchPhase;
  // The move from x = 10 to 40 takes two frames, so frame 4 shows 25 and frame 5 shows 40. The end
  // is written without a position and keeps the last one. Finger 1 starts and is cancelled within
  // frame 8: it is still listed once, with the later phase. Where the count is 0, the Cancelled
  // phase belongs to the inert touch returned for an index out of range.
  const std::vector<TouchFrame> expected{
      {0, P::Cancelled, {0, 0}},   {1, P::Began, {10, 20}},      {1, P::Stationary, {10, 20}},
      {1, P::Moved, {25, 20}},     {1, P::Moved, {40, 20}},      {1, P::Stationary, {40, 20}},
      {1, P::Ended, {40, 20}},     {1, P::Cancelled, {5, 5}},    {0, P::Cancelled, {0, 0}},
  };
  Input in;
  for (std::size_t f = 0; f < expected.size(); ++f) {
    SCOPED_TRACE(::testing::Message() << "frame " << f + 1);
    in.begin_frame();
    s->play(in, static_cast<long long>(f + 1));
    ASSERT_EQ(in.touch_count(), expected[f].count);
    EXPECT_EQ(in.touch(0).phase, expected[f].phase);
    // Without a touch the position has no meaning, so it is left unchecked.
    if (expected[f].count > 0) {
      EXPECT_EQ(in.touch(0).position, expected[f].position);
    }
  }
}

// Samples the input state inside the frame, as game components see it.
class InputProbe : public Behaviour<InputProbe> {
public:
  // Not owned. It has to be set before the first frame, since update() writes through it without a
  // check.
  std::vector<std::string>* seen = nullptr;
  void update() override {
    const Input& in = world().service<Input>();
    // One entry is written for each frame, even when nothing happened, so a missing or doubled
    // update shows up in the comparison. Frame 4 gives just "4:".
    std::string s = std::to_string(world().time().frame_count) + ":";
    if (in.mouse_button_down(0)) s += " down";
    if (in.mouse_button(0)) s += " held";
    if (in.mouse_button_up(0)) s += " up";
    if (in.key_down(Key::Q)) s += " Q";
    seen->push_back(s);
  }
};

TEST(InputScriptTest, InstalledScriptFeedsTheHeadlessRunAndTheReport) {
  World w;
  w.make_current();
  std::vector<std::string> seen;
  w.create("Probe").add<InputProbe>().seen = &seen;
  auto s = InputScript::parse("1 press 1 1\n2 key q\n3 release\n", nullptr);
  ASSERT_TRUE(s);
  // The script is moved into the world, and s must not be used after this.
  install_input_script(w, std::move(*s));
  HeadlessBackend backend;
  Options opt;
  // One frame more than the script needs, to see that nothing lingers after the release.
  opt.frames = 4;
  ASSERT_EQ(run_loop(w, backend, opt), 0);
  // Components start in frame 1 and tick from then on.
  EXPECT_EQ(seen, (std::vector<std::string>{"1: down held", "2: held Q", "3: up", "4:"}));
  const std::string report = w.service<RunReport>().build(w).str();
  // The report counts the press, the key and the release.
  EXPECT_NE(report.find("\"input_events\": 3"), std::string::npos) << report;
}

// A tap takes up two frames, so events that follow it are put off: what is left of its frame plays
// in the next one, after the release.
TEST(InputScriptTest, TapPressesTheNamedButtonAndReleasesItInTheNextFrame) {
  auto s = InputScript::parse("2 tap Next Level\n2 key q\n3 tap nowhere\n4 key b\n", nullptr);
  ASSERT_TRUE(s);
  ASSERT_EQ(s->events()[0].kind, InputEvent::Kind::Tap);
  EXPECT_EQ(s->events()[0].name, "Next Level");
  std::vector<std::string> asked;
  // Stands in for the search for a button on screen. It notes each name asked for and answers with
  // the button's centre, or with nothing when there is no such button.
  const InputScript::ButtonFinder find = [&](std::string_view name) -> std::optional<Vec2> {
    asked.emplace_back(name);
    if (name == "Next Level") return Vec2{300.f, 500.f};
    return std::nullopt;
  };
  Input in;
  in.begin_frame();
  // Frame 1 has no events, so nothing is pressed. The scale of 0.5 is there to show that the
  // finder's position is used as it is: scaled, the tap would land on (150, 250).
  s->play(in, 1, Vec2{0.5f}, find);
  EXPECT_FALSE(in.mouse_button(0));
  in.begin_frame();
  s->play(in, 2, Vec2{0.5f}, find);
  // The press lands on the button's centre in view pixels, unscaled, and ends the frame's events.
  EXPECT_TRUE(in.mouse_button_down(0));
  EXPECT_EQ(in.mouse_position(), (Vec2{300.f, 500.f}));
  // The key shares frame 2 with the tap but comes after it, so it waits for the next frame.
  EXPECT_FALSE(in.key_down(Key::Q));
  in.begin_frame();
  s->play(in, 3, Vec2{0.5f}, find);
  EXPECT_TRUE(in.mouse_button_up(0));
  EXPECT_TRUE(in.key_down(Key::Q)) << "the rest of frame 2 plays before the next tap";
  // The failure is kept in error() with the number of its line, so the caller has to look there
  // after playing; play() itself carries on without throwing.
  EXPECT_NE(s->error().find("line 3: tap nowhere"), std::string::npos) << s->error();
  in.begin_frame();
  s->play(in, 4, Vec2{0.5f}, find);
  EXPECT_FALSE(in.key_down(Key::B)) << "nothing plays after a tap that found no button";
  // The finder is asked once for each tap, when the tap is due, and not again for the one that
  // failed.
  EXPECT_EQ(asked, (std::vector<std::string>{"Next Level", "nowhere"}));
  std::string error;
  // A tap without a name is refused while parsing; whether a named button exists can only be known
  // while playing.
  EXPECT_FALSE(InputScript::parse("1 tap\n", &error));
  EXPECT_EQ(error, "line 1: tap needs the name or label of a button");
}

}  // namespace
}  // namespace sd
