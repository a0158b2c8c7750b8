#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/ui.hpp"

namespace sd::ui {
namespace {

// A 720 x 1280 view with a canvas of the same size (one canvas unit is one pixel, y flipped), and
// a slider whose track runs from x = 160 to x = 560 at y = 400: 400 units, inset 20 on either side
// of the slider's own 440-unit rectangle, so the track is the handle's parent and not the slider.
class SliderTest : public ::testing::Test {
protected:
  World world;
  Entity* root = nullptr;
  Slider* slider = nullptr;
  LayoutBox* fill = nullptr;
  LayoutBox* handle = nullptr;
  std::vector<float> changes, releases;

  SliderTest() {
    world.make_current();
    world.service<Screen>() = Screen{};
    root = &world.create("Canvas");
    root->add<Canvas>();
    Entity& s = create_element(world, "Slider", *root);
    s.get<LayoutBox>()->place({0.f, 0.f}, {360.f, 400.f}, {440.f, 60.f});
    s.add<Image>();
    slider = &s.add<Slider>();
    Entity& track = create_element(world, "Track", s);
    track.get<LayoutBox>()->stretch(20.f, 0.f, 20.f, 0.f);
    Entity& f = create_element(world, "Fill", track);
    fill = f.get<LayoutBox>();
    fill->set_anchors({0.f, 0.f}, {0.f, 1.f});
    fill->extra_size = {0.f, 0.f};
    f.add<Image>().catches_pointer = false;
    Entity& h = create_element(world, "Handle", track);
    handle = h.get<LayoutBox>();
    handle->set_anchors({0.f, 0.5f}, {0.f, 0.5f});
    handle->extra_size = {50.f, 50.f};
    h.add<Image>();
    slider->fill_rect = fill;
    slider->handle_rect = handle;
    slider->on_value_changed.add_listener([this](float v) { changes.push_back(v); });
    slider->on_released.add_listener([this](float v) { releases.push_back(v); });
    idle();
  }

  static Vec2 px(Vec2 canvas) { return {canvas.x, 1280.f - canvas.y}; }
  void mouse(Vec2 at, bool held) {
    Input& in = world.service<Input>();
    in.begin_frame();
    in.move_mouse(px(at));
    if (held)
      in.press_mouse(0);
    else
      in.release_mouse(0);
    world.frame(1.f / 60.f);
  }
  void idle() {
    world.service<Input>().begin_frame();
    world.frame(1.f / 60.f);
  }
};

TEST_F(SliderTest, APressJumpsToThePointerAndADragFollowsItToTheEnds) {
  mouse({260.f, 400.f}, true);  // a quarter along the track
  EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
  EXPECT_TRUE(slider->held());
  EXPECT_NEAR(fill->anchor_max.x, 0.25f, 1e-4f);
  EXPECT_FLOAT_EQ(fill->anchor_min.x, 0.f);
  EXPECT_NEAR(handle->anchor_min.x, 0.25f, 1e-4f);
  EXPECT_NEAR(handle->anchor_max.x, 0.25f, 1e-4f);

  mouse({460.f, 700.f}, true);  // far off the slider vertically: still held, follows x only
  EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
  mouse({700.f, 400.f}, true);  // past the right end
  EXPECT_FLOAT_EQ(slider->value(), 1.f);
  mouse({700.f, 400.f}, true);  // no movement: no change reported
  mouse({0.f, 400.f}, false);   // released past the left end
  EXPECT_FLOAT_EQ(slider->value(), 0.f);
  EXPECT_FALSE(slider->held());

  ASSERT_EQ(changes.size(), 4u);
  EXPECT_NEAR(changes[0], 0.25f, 1e-4f);
  EXPECT_NEAR(changes[1], 0.75f, 1e-4f);
  EXPECT_FLOAT_EQ(changes[2], 1.f);
  EXPECT_FLOAT_EQ(changes[3], 0.f);
  ASSERT_EQ(releases.size(), 1u);
  EXPECT_FLOAT_EQ(releases[0], 0.f);

  mouse({460.f, 900.f}, true);  // a press off the slider moves nothing
  mouse({460.f, 900.f}, false);
  EXPECT_FLOAT_EQ(slider->value(), 0.f);
  EXPECT_EQ(releases.size(), 1u);
}

TEST_F(SliderTest, TheHandleUnderThePointerTakesThePressToo) {
  slider->set_value(0.5f);
  mouse({360.f, 400.f}, true);  // the handle at the middle
  mouse({380.f, 400.f}, false);
  EXPECT_NEAR(slider->value(), 0.55f, 1e-4f);
  EXPECT_EQ(releases.size(), 1u);
}

struct ValueCase {
  const char* name;
  float min, max;
  bool whole;
  float set;
  float expect_value, expect_normalized;
};

class SliderValueTest : public SliderTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(SliderValueTest, ValuesAreHeldToTheRange) {
  const ValueCase& c = GetParam();
  slider->min_value = c.min;
  slider->max_value = c.max;
  slider->whole_numbers = c.whole;
  slider->set_value(c.set);
  EXPECT_FLOAT_EQ(slider->value(), c.expect_value);
  EXPECT_FLOAT_EQ(slider->normalized_value(), c.expect_normalized);
  EXPECT_FLOAT_EQ(handle->anchor_min.x, c.expect_normalized);
}

INSTANTIATE_TEST_SUITE_P(Cases, SliderValueTest,
                         ::testing::Values(ValueCase{"inside", 0.f, 100.f, false, 37.4f, 37.4f, 0.374f},
                                           ValueCase{"rounded", 0.f, 100.f, true, 37.6f, 38.f, 0.38f},
                                           ValueCase{"below", 0.f, 100.f, true, -5.f, 0.f, 0.f},
                                           ValueCase{"above", 10.f, 20.f, false, 99.f, 20.f, 1.f},
                                           ValueCase{"empty range", 5.f, 5.f, false, 7.f, 5.f, 0.f},
                                           ValueCase{"not a number", 0.f, 1.f, false,
                                                     std::numeric_limits<float>::quiet_NaN(), 0.f, 0.f}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

TEST_F(SliderTest, SettingWithoutNotifyMovesTheLookButFiresNothing) {
  slider->set_value_without_notify(0.4f);
  EXPECT_FLOAT_EQ(slider->value(), 0.4f);
  EXPECT_FLOAT_EQ(fill->anchor_max.x, 0.4f);
  slider->set_value(0.4f);  // unchanged
  EXPECT_TRUE(changes.empty());
}

TEST_F(SliderTest, ADisabledSliderTakesNoPress) {
  slider->interactable = false;
  mouse({460.f, 400.f}, true);
  mouse({460.f, 400.f}, false);
  EXPECT_FLOAT_EQ(slider->value(), 0.f);
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(releases.empty());
}

// A slider inside a button's element and a scroll view's content keeps the press to itself: no
// click, no scroll.
TEST_F(SliderTest, ASliderKeepsThePressFromTheButtonAndScrollViewAroundIt) {
  Entity& v = create_element(world, "View", *root);
  v.get<LayoutBox>()->place({0.f, 0.f}, {360.f, 800.f}, {600.f, 300.f});
  v.add<Image>();
  ScrollView& view = v.add<ScrollView>();
  Entity& c = create_element(world, "Content", v);
  LayoutBox* content = c.get<LayoutBox>();
  content->set_anchors({0.f, 1.f}, {1.f, 1.f});
  content->pivot = {0.5f, 1.f};
  content->extra_size = {0.f, 1000.f};
  view.content = content;
  Entity& row = create_element(world, "Row", c);
  row.get<LayoutBox>()->place({0.5f, 1.f}, {0.f, -100.f}, {500.f, 120.f});
  row.add<Image>();
  int clicks = 0;
  row.add<Button>().on_click.add_listener([&] { ++clicks; });
  slider->entity().transform().set_parent(&row.transform(), false);
  slider->entity().get<LayoutBox>()->place({0.5f, 0.5f}, {0.f, 0.f}, {440.f, 60.f});
  idle();
  // The row sits at y = 800 + 150 - 100 = 850; the slider's track runs from x = 160 to 560.
  const float y0 = content->anchored_position().y;
  mouse({260.f, 850.f}, true);
  mouse({260.f, 700.f}, true);  // a long drag down: would scroll the view
  mouse({360.f, 700.f}, true);
  mouse({360.f, 700.f}, false);
  EXPECT_NEAR(slider->value(), 0.5f, 1e-4f);
  EXPECT_EQ(clicks, 0);
  EXPECT_FLOAT_EQ(content->anchored_position().y, y0);
}

}  // namespace
}  // namespace sd::ui
