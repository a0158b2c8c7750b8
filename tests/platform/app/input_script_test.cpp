// Scripted input: the script's lines and their errors, and what they feed into the frame's input
// state frame by frame, in a world and in a headless run.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/app/app.hpp"
#include "platform/app/input_script.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/input/input.hpp"

namespace sd {
namespace {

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
      {"1 key F", "key needs one of up, down, left, right, w, a, s, d, p, e, b, q, space, enter, back, shift, f11"},
      {"1 key up sideways", "key up takes [down|up]"},
      {"1 pad z", "pad needs one of a, b, x, y, back, start"},
      {"1 pad a down now", "pad needs one of"},
      {"1 axis leftx", "axis needs one of leftx, lefty"},
      {"1 axis leftx 1.5", "axis leftx needs a value from -1 to 1"},
      {"1 axis lefttrigger -0.5", "axis lefttrigger needs a value from 0 to 1"},
      {"1 axis wheel 0", "axis needs one of"},
      {"1 scroll", "scroll needs an amount (a finite number)"},
      {"1 scroll inf", "scroll needs an amount (a finite number)"},
      {"1 scroll -inf", "scroll needs an amount (a finite number)"},
      {"1 scroll nan", "scroll needs an amount (a finite number)"},
      {"1 focus", "focus needs lost or gained"},
      {"1 focus away", "focus needs lost or gained"},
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
  EXPECT_EQ(frames, (std::vector<long long>{1, 2, 3, 3, 4, 4, 4, 4, 5}));
  EXPECT_EQ(s->events()[1].frames, 4);
  EXPECT_EQ(s->events()[1].position, Vec2(30.5f, 40.f));
  EXPECT_EQ(s->events()[5].key, Key::Back);
  EXPECT_EQ(s->events()[6].amount, -1.5f);
  EXPECT_EQ(s->events()[7].id, 1);
}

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
  const std::vector<MouseFrame> expected{
      {false, false, false, {0, 0}},    {true, true, false, {100, 200}},  {false, true, false, {120, 220}},
      {false, true, false, {140, 240}}, {false, false, true, {160, 260}}, {false, false, false, {160, 260}},
  };
  Input in;
  for (std::size_t f = 0; f < expected.size(); ++f) {
    SCOPED_TRACE(::testing::Message() << "frame " << f + 1);
    in.begin_frame();
    s->play(in, static_cast<long long>(f) + 1);
    EXPECT_EQ(in.mouse_button_down(0), expected[f].down);
    EXPECT_EQ(in.mouse_button(0), expected[f].held);
    EXPECT_EQ(in.mouse_button_up(0), expected[f].up);
    EXPECT_EQ(in.mouse_position(), expected[f].position);
  }
  EXPECT_TRUE(s->finished());
}

TEST(InputScriptTest, KeyAndPadHoldsAxesAndFocusPlayFrameByFrame) {
  auto s = InputScript::parse(
      "1 key right down\n"
      "1 pad dpup down\n"
      "2 axis leftx -0.75\n"
      "2 pad start\n"
      "2 focus lost\n"
      "3 key RIGHT up\n"
      "3 pad dpup up\n"
      "3 key Space\n"
      "4 focus gained\n"
      "4 axis lefttrigger 1\n",
      nullptr);
  ASSERT_TRUE(s);
  struct Frame {
    bool right_down, right_held, right_up, dpup_held, start_down, space_down;
    float leftx;
  };
  const Frame expected[] = {
      {true, true, false, true, false, false, 0.f},
      {false, true, false, true, true, false, -0.75f},
      {false, false, true, false, false, true, -0.75f},
      {false, false, false, false, false, false, -0.75f},
  };
  std::vector<bool> focus;
  const InputScript::FocusSink sink = [&](bool f) { focus.push_back(f); };
  Input in;
  for (int f = 1; f <= 4; ++f) {
    SCOPED_TRACE(::testing::Message() << "frame " << f);
    in.begin_frame();
    s->play(in, f, Vec2{1.f}, {}, sink);
    const Frame& e = expected[f - 1];
    EXPECT_EQ(in.key_down(Key::Right), e.right_down);
    EXPECT_EQ(in.key_held(Key::Right), e.right_held);
    EXPECT_EQ(in.key_up(Key::Right), e.right_up);
    EXPECT_EQ(in.pad_held(PadButton::DpadUp), e.dpup_held);
    EXPECT_EQ(in.pad_down(PadButton::Start), e.start_down);
    EXPECT_FALSE(in.pad_held(PadButton::Start)) << "a pad event without down|up is a tap";
    EXPECT_EQ(in.key_down(Key::Space), e.space_down);
    EXPECT_EQ(in.pad_axis(PadAxis::LeftX), e.leftx) << "an axis stays where the script put it";
  }
  EXPECT_EQ(in.pad_axis(PadAxis::LeftTrigger), 1.f);
  EXPECT_EQ(focus, (std::vector<bool>{false, true}));
  EXPECT_TRUE(s->finished());
}

TEST(InputScriptTest, PositionsAreScaledFromTheReferenceCanvasToTheView) {
  // A 540 x 960 view is 0.75 of the 720 x 1280 canvas the script is written in.
  auto s =
      InputScript::parse("1 press 100 200\n2 drag 200 400 2\n4 touch 0 began 720 1280\n5 touch 0 moved 0 0\n", nullptr);
  ASSERT_TRUE(s);
  const Vec2 scale{0.75f, 0.75f};
  Input in;
  const Vec2 mouse[] = {{75, 150}, {112.5f, 225}, {150, 300}, {150, 300}, {150, 300}};
  const Vec2 finger[] = {{0, 0}, {0, 0}, {0, 0}, {540, 960}, {0, 0}};
  for (int f = 1; f <= 5; ++f) {
    SCOPED_TRACE(::testing::Message() << "frame " << f);
    in.begin_frame();
    s->play(in, f, scale);
    EXPECT_EQ(in.mouse_position(), mouse[f - 1]);
    if (f >= 4) {
      ASSERT_EQ(in.touch_count(), 1);
      EXPECT_EQ(in.touch(0).position, finger[f - 1]);
    }
  }
}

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
  const std::vector<TouchFrame> expected{
      {0, P::Cancelled, {0, 0}}, {1, P::Began, {10, 20}},   {1, P::Stationary, {10, 20}},
      {1, P::Moved, {25, 20}},   {1, P::Moved, {40, 20}},   {1, P::Stationary, {40, 20}},
      {1, P::Ended, {40, 20}},   {1, P::Cancelled, {5, 5}}, {0, P::Cancelled, {0, 0}},
  };
  Input in;
  for (std::size_t f = 0; f < expected.size(); ++f) {
    SCOPED_TRACE(::testing::Message() << "frame " << f + 1);
    in.begin_frame();
    s->play(in, static_cast<long long>(f) + 1);
    ASSERT_EQ(in.touch_count(), expected[f].count);
    EXPECT_EQ(in.touch(0).phase, expected[f].phase);
    if (expected[f].count > 0) {
      EXPECT_EQ(in.touch(0).position, expected[f].position);
    }
  }
}

// Samples the input state inside the frame, as game components see it.
class InputProbe : public ComponentOf<InputProbe> {
public:
  std::vector<std::string>* seen = nullptr;
  void update() override {
    const Input& in = world().service<Input>();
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
  install_input_script(w, std::move(*s));
  HeadlessBackend backend;
  Options opt;
  opt.frames = 4;
  ASSERT_EQ(run_loop(w, backend, opt), 0);
  // Components start in frame 1 and tick from then on.
  EXPECT_EQ(seen, (std::vector<std::string>{"1: down held", "2: held Q", "3: up", "4:"}));
  const std::string report = w.service<RunReport>().build(w).str();
  EXPECT_NE(report.find("\"input_events\": 3"), std::string::npos) << report;
}

TEST(InputScriptTest, TapPressesTheNamedButtonAndReleasesItInTheNextFrame) {
  auto s = InputScript::parse("2 tap Next Level\n2 key q\n3 tap nowhere\n4 key b\n", nullptr);
  ASSERT_TRUE(s);
  ASSERT_EQ(s->events()[0].kind, InputEvent::Kind::Tap);
  EXPECT_EQ(s->events()[0].name, "Next Level");
  std::vector<std::string> asked;
  const InputScript::ButtonFinder find = [&](std::string_view name) -> std::optional<Vec2> {
    asked.emplace_back(name);
    if (name == "Next Level") return Vec2{300.f, 500.f};
    return std::nullopt;
  };
  Input in;
  in.begin_frame();
  s->play(in, 1, Vec2{0.5f}, find);
  EXPECT_FALSE(in.mouse_button(0));
  in.begin_frame();
  s->play(in, 2, Vec2{0.5f}, find);
  // The press lands on the button's centre in view pixels, unscaled, and ends the frame's events.
  EXPECT_TRUE(in.mouse_button_down(0));
  EXPECT_EQ(in.mouse_position(), (Vec2{300.f, 500.f}));
  EXPECT_FALSE(in.key_down(Key::Q));
  in.begin_frame();
  s->play(in, 3, Vec2{0.5f}, find);
  EXPECT_TRUE(in.mouse_button_up(0));
  EXPECT_TRUE(in.key_down(Key::Q)) << "the rest of frame 2 plays before the next tap";
  EXPECT_NE(s->error().find("line 3: tap nowhere"), std::string::npos) << s->error();
  in.begin_frame();
  s->play(in, 4, Vec2{0.5f}, find);
  EXPECT_FALSE(in.key_down(Key::B)) << "nothing plays after a tap that found no button";
  EXPECT_EQ(asked, (std::vector<std::string>{"Next Level", "nowhere"}));
  std::string error;
  EXPECT_FALSE(InputScript::parse("1 tap\n", &error));
  EXPECT_EQ(error, "line 1: tap needs the name or label of a button");
}

}  // namespace
}  // namespace sd
