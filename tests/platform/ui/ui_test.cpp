#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/app/draw_frame.hpp"
#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/render.hpp"
#include "platform/ui/ui.hpp"

namespace sd::ui {
namespace {

// A 720 x 1280 view with a canvas of the same reference size: one canvas unit is one pixel,
// and canvas y runs up while pixel y runs down.
class UiTest : public ::testing::Test {
protected:
  World world;
  Entity* root = nullptr;
  DrawList list;

  UiTest() {
    world.make_current();
    world.service<Screen>() = Screen{};
    root = &world.create("Canvas");
    root->add<Canvas>();
  }

  static Vec2 px(Vec2 canvas) { return {canvas.x, 1280.f - canvas.y}; }

  Entity& element(const std::string& name, Entity& parent, Vec2 anchor, Vec2 pos, Vec2 size) {
    Entity& e = create_element(world, name, parent);
    e.get<LayoutBox>()->place(anchor, pos, size);
    return e;
  }
  Button& button(const std::string& name, Vec2 centre, int* clicks, Entity* parent = nullptr) {
    Entity& e = element(name, parent ? *parent : *root, {0.f, 0.f}, centre, {200.f, 80.f});
    e.add<Image>();
    auto& b = e.add<Button>();
    if (clicks) b.on_click.add_listener([clicks] { ++*clicks; });
    return b;
  }

  Input& input() { return world.service<Input>(); }
  // One frame with the mouse at `at` (canvas units), pressed or not.
  void mouse_frame(Vec2 at, bool held) {
    Input& in = input();
    in.begin_frame();
    in.move_mouse(px(at));
    if (held)
      in.press_mouse(0);
    else
      in.release_mouse(0);
    world.frame(1.f / 60.f);
  }
  void touch_frame(int finger, Vec2 at, TouchPhase phase) {
    Input& in = input();
    in.begin_frame();
    in.touch_event(finger, px(at), phase);
    world.frame(1.f / 60.f);
  }
  void idle_frames(int n) {
    for (int i = 0; i < n; ++i) {
      input().begin_frame();
      world.frame(1.f / 60.f);
    }
  }
  void build() { build_draw_list(world, 720, 1280, list); }
};

// --- Layout ------------------------------------------------------------------------------------

struct AnchorCase {
  Vec2 anchor_min, anchor_max, pivot, extra_size, position;
  Rect parent_space;  // the expected rectangle in canvas units
};

class AnchorTest : public UiTest, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(AnchorTest, PlacesTheRectangleInItsParent) {
  const auto& c = GetParam();
  Entity& panel = element("panel", *root, {0.f, 0.f}, {100.f, 100.f}, {400.f, 200.f});
  panel.get<LayoutBox>()->pivot = {0.f, 0.f};  // panel spans (100, 100) .. (500, 300)
  Entity& e = create_element(world, "e", panel);
  auto& rt = *e.get<LayoutBox>();
  rt.anchor_min = c.anchor_min;
  rt.anchor_max = c.anchor_max;
  rt.pivot = c.pivot;
  rt.extra_size = c.extra_size;
  rt.set_anchored_position(c.position);
  const auto corners = rt.pixel_corners();  // bottom-left, top-left, top-right, bottom-right
  EXPECT_NEAR(corners[0].x, c.parent_space.min.x, 1e-3f);
  EXPECT_NEAR(corners[0].y, 1280.f - c.parent_space.min.y, 1e-3f);
  EXPECT_NEAR(corners[2].x, c.parent_space.max.x, 1e-3f);
  EXPECT_NEAR(corners[2].y, 1280.f - c.parent_space.max.y, 1e-3f);
  EXPECT_NEAR(rt.size().x, c.parent_space.size().x, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Anchors, AnchorTest,
                         ::testing::Values(
                             // Centred point anchor: a 50 x 20 box at the panel's centre (300, 200).
                             AnchorCase{
                                 {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 20}, {0, 0}, {{275, 190}, {325, 210}}},
                             // Top-right corner, pivot at its own top-right, moved 10 in from both edges.
                             AnchorCase{{1, 1}, {1, 1}, {1, 1}, {50, 20}, {-10, -10}, {{440, 270}, {490, 290}}},
                             // Stretched over the whole panel, 10 in from each edge.
                             AnchorCase{{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}, {{110, 110}, {490, 290}}},
                             // Stretched across the top: full width, 40 high.
                             AnchorCase{{0, 1}, {1, 1}, {0.5f, 1}, {0, 40}, {0, 0}, {{100, 260}, {500, 300}}}));

// --- Stacks ------------------------------------------------------------------------------------

// A panel centred at (360, 640) with a fixed ribbon and three boxes in a stack; each box is
// checked by its canvas rectangle (y up).
struct StackCase {
  const char* what;
  Stack::Axis axis;
  bool fit;
  bool middle_hidden;
  Rect first, last;  // the first and last boxes laid out
  Vec2 panel_size;
};

class StackTest : public UiTest, public ::testing::WithParamInterface<StackCase> {};

Rect canvas_rect(const LayoutBox& box) {
  const auto c = box.pixel_corners();
  return {{c[0].x, 1280.f - c[0].y}, {c[2].x, 1280.f - c[2].y}};
}

TEST_P(StackTest, PlacesTheChildrenInALineAndSizesThePanel) {
  const StackCase& c = GetParam();
  Entity& panel = element("panel", *root, {0.5f, 0.5f}, {0.f, 0.f}, {400.f, 400.f});
  Entity& ribbon = element("ribbon", panel, {0.5f, 1.f}, {0.f, 0.f}, {300.f, 60.f});
  Stack& stack = panel.add<Stack>();
  stack.axis = c.axis;
  stack.spacing = 10.f;
  stack.padding_start = 30.f;
  stack.padding_end = 20.f;
  stack.fit_length = c.fit;
  stack.fixed_count = 1;
  // Sizes 100 x 50, 80 x 40 and 60 x 30, placed far along the line: the stack moves them; across the line
  // the first stays centred and the last keeps its offset of 25.
  const Vec2 off = c.axis == Stack::Axis::Down ? Vec2{0.f, 300.f} : Vec2{300.f, 0.f};  // along the line only
  Entity& a = element("a", panel, {0.5f, 0.5f}, off, {100.f, 50.f});
  Entity& b = element("b", panel, {0.5f, 0.5f}, -off, {80.f, 40.f});
  Entity& d = element("d", panel, {0.5f, 0.5f}, {25.f, 25.f}, {60.f, 30.f});
  b.set_active(!c.middle_hidden);
  stack.arrange();
  const Rect first = canvas_rect(*a.get<LayoutBox>()), last = canvas_rect(*d.get<LayoutBox>());
  EXPECT_NEAR(first.min.x, c.first.min.x, 1e-3f);
  EXPECT_NEAR(first.min.y, c.first.min.y, 1e-3f);
  EXPECT_NEAR(first.max.x, c.first.max.x, 1e-3f);
  EXPECT_NEAR(first.max.y, c.first.max.y, 1e-3f);
  EXPECT_NEAR(last.min.x, c.last.min.x, 1e-3f);
  EXPECT_NEAR(last.min.y, c.last.min.y, 1e-3f);
  EXPECT_NEAR(last.max.x, c.last.max.x, 1e-3f);
  EXPECT_NEAR(last.max.y, c.last.max.y, 1e-3f);
  EXPECT_NEAR(panel.get<LayoutBox>()->size().x, c.panel_size.x, 1e-3f);
  EXPECT_NEAR(panel.get<LayoutBox>()->size().y, c.panel_size.y, 1e-3f);
  // The ribbon is not part of the line.
  EXPECT_EQ(ribbon.get<LayoutBox>()->anchored_position(), Vec2(0.f, 0.f));
  EXPECT_EQ(ribbon.get<LayoutBox>()->anchor_min, Vec2(0.5f, 1.f));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StackTest,
    ::testing::Values(
        // Down a 400-high panel (top at 840): a from 810 to 760, b 750..710, d 700..670.
        StackCase{
            "down", Stack::Axis::Down, false, false, {{310, 760}, {410, 810}}, {{355, 670}, {415, 700}}, {400, 400}},
        // A hidden child takes no room: d follows a at 750..720.
        StackCase{"down_hidden",
                  Stack::Axis::Down,
                  false,
                  true,
                  {{310, 760}, {410, 810}},
                  {{355, 720}, {415, 750}},
                  {400, 400}},
        // Fitted: 30 + 50 + 10 + 40 + 10 + 30 + 20 = 190 high, centred, so its top is at 735.
        StackCase{
            "down_fit", Stack::Axis::Down, true, false, {{310, 655}, {410, 705}}, {{355, 565}, {415, 595}}, {400, 190}},
        // Across from the left edge (160): a 190..290, b 300..380, d 390..450.
        StackCase{"across",
                  Stack::Axis::Across,
                  false,
                  false,
                  {{190, 615}, {290, 665}},
                  {{390, 650}, {450, 680}},
                  {400, 400}},
        // Fitted across: 30 + 100 + 10 + 80 + 10 + 60 + 20 = 310 wide, its left edge at 205.
        StackCase{"across_fit",
                  Stack::Axis::Across,
                  true,
                  false,
                  {{235, 615}, {335, 665}},
                  {{435, 650}, {495, 680}},
                  {310, 400}}),
    [](const ::testing::TestParamInfo<StackCase>& i) { return std::string(i.param.what); });

// A StackPlace changes the space before one child, or sets a child beside the one before it: both
// start at the same place and the next child follows the longer.
TEST_F(UiTest, AStackPlaceSetsTheSpaceBeforeAChildOrPutsItBesideTheOneBefore) {
  Entity& panel = element("panel", *root, {0.5f, 0.5f}, {0.f, 0.f}, {400.f, 400.f});  // top at 840
  Stack& stack = panel.add<Stack>();
  stack.spacing = 10.f;
  Entity& a = element("a", panel, {0.5f, 0.5f}, {0.f, 0.f}, {100.f, 50.f});
  Entity& b = element("b", panel, {0.5f, 0.5f}, {-100.f, 0.f}, {80.f, 40.f});
  b.add<StackPlace>().space_before = 30.f;
  Entity& c = element("c", panel, {0.5f, 0.5f}, {100.f, 0.f}, {60.f, 60.f});
  c.add<StackPlace>().beside_previous = true;
  Entity& d = element("d", panel, {0.5f, 0.5f}, {0.f, 0.f}, {20.f, 20.f});
  stack.arrange();
  const float tops[] = {840.f, 760.f, 760.f, 690.f}, bottoms[] = {790.f, 720.f, 700.f, 670.f};
  const Entity* kids[] = {&a, &b, &c, &d};
  for (int i = 0; i < 4; ++i) {
    const Rect r = canvas_rect(*kids[i]->get<LayoutBox>());
    EXPECT_NEAR(r.max.y, tops[i], 1e-3f) << kids[i]->name;
    EXPECT_NEAR(r.min.y, bottoms[i], 1e-3f) << kids[i]->name;
  }
  EXPECT_NEAR(canvas_rect(*c.get<LayoutBox>()).center().x, 460.f, 1e-3f);  // beside keeps its own x
  EXPECT_NEAR(stack.length(), 170.f, 1e-3f);
}

// A child added later joins the end of the line at once, and the fitted panel grows by its length
// and a space; the stack does no work in the frames between.
TEST_F(UiTest, AChildAddedToAStackJoinsTheLine) {
  Entity& panel = element("panel", *root, {0.5f, 0.5f}, {0.f, 0.f}, {400.f, 100.f});
  Stack& stack = panel.add<Stack>();
  stack.spacing = 10.f;
  stack.fit_length = true;
  element("a", panel, {0.5f, 0.5f}, {0.f, 0.f}, {100.f, 50.f});
  stack.arrange();
  EXPECT_FALSE(stack.ticks());
  EXPECT_NEAR(stack.length(), 50.f, 1e-3f);
  Entity& later = element("later", *root, {0.5f, 0.5f}, {0.f, 0.f}, {100.f, 40.f});
  stack.add(later);
  EXPECT_EQ(later.parent(), &panel);
  EXPECT_NEAR(stack.length(), 100.f, 1e-3f);
  EXPECT_NEAR(panel.get<LayoutBox>()->size().y, 100.f, 1e-3f);
  const Rect r = canvas_rect(*later.get<LayoutBox>());
  EXPECT_NEAR(r.max.y, 690.f - 60.f, 1e-3f);  // under a (690..640) and a space of 10
  EXPECT_NEAR(r.min.y, 590.f, 1e-3f);
}

TEST_F(UiTest, TheCanvasScalesToTheView) {
  const Canvas& c = *root->get<Canvas>();
  EXPECT_FLOAT_EQ(c.scale_factor(540, 960), 0.75f);
  EXPECT_FLOAT_EQ(c.scale_factor(1440, 2560), 2.f);
  const Vec2 size = c.size(540, 960);
  EXPECT_NEAR(size.x, 720.f, 1e-3f);
  EXPECT_NEAR(size.y, 1280.f, 1e-3f);
}

TEST_F(UiTest, AnElementScalesAndTurnsAboutItsPivotWithItsChildren) {
  Entity& popup = element("popup", *root, {0.5f, 0.5f}, {0.f, 0.f}, {200.f, 100.f});
  Entity& inner = element("inner", popup, {1.f, 1.f}, {0.f, 0.f}, {20.f, 20.f});
  popup.transform().set_local_scale({0.5f, 0.5f, 1.f});
  const auto c = inner.get<LayoutBox>()->pixel_corners();
  // The inner box's centre sat at the popup's top-right corner (460, 690); at half scale it is
  // halfway to the popup's centre (360, 640).
  EXPECT_NEAR((c[0].x + c[2].x) * 0.5f, 410.f, 1e-3f);
  EXPECT_NEAR((c[0].y + c[2].y) * 0.5f, 1280.f - 665.f, 1e-3f);
  EXPECT_NEAR(c[2].x - c[0].x, 10.f, 1e-3f);
}

// --- Images ------------------------------------------------------------------------------------

struct FillCase {
  float set, stored;
};

class FillTest : public UiTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, FillAmountIsHeldBetweenEmptyAndFull) {
  Entity& bar = element("bar", *root, {0.f, 0.f}, {100.f, 100.f}, {400.f, 40.f});
  bar.get<LayoutBox>()->pivot = {0.f, 0.f};
  auto& img = bar.add<Image>();
  img.fit = ImageFit::Fill;
  img.set_fill_amount(GetParam().set);
  EXPECT_FLOAT_EQ(img.fill_amount(), GetParam().stored);
  build();
  if (GetParam().stored <= 0.f) {
    EXPECT_EQ(list.quad_count(), 0u);
    return;
  }
  ASSERT_EQ(list.quad_count(), 1u);
  EXPECT_NEAR(list.vertices[1].position.x - list.vertices[0].position.x, 400.f * GetParam().stored, 1e-3f);
  EXPECT_NEAR(list.vertices[0].position.x, 100.f, 1e-3f);  // filled from the left
}

INSTANTIATE_TEST_SUITE_P(Amounts, FillTest,
                         ::testing::Values(FillCase{0.5f, 0.5f}, FillCase{0.f, 0.f}, FillCase{1.f, 1.f},
                                           FillCase{-0.05f, 0.f}, FillCase{-3.f, 0.f}, FillCase{1.2f, 1.f},
                                           FillCase{100.f, 1.f}));

TEST_F(UiTest, FillingFromTheEndKeepsTheRightEdge) {
  Entity& bar = element("bar", *root, {0.f, 0.f}, {100.f, 100.f}, {400.f, 40.f});
  bar.get<LayoutBox>()->pivot = {0.f, 0.f};
  auto& img = bar.add<Image>();
  img.fit = ImageFit::Fill;
  img.fill_from_end = true;
  img.set_fill_amount(0.25f);
  build();
  ASSERT_EQ(list.quad_count(), 1u);
  EXPECT_NEAR(list.vertices[0].position.x, 400.f, 1e-3f);
  EXPECT_NEAR(list.vertices[1].position.x, 500.f, 1e-3f);
}

TEST_F(UiTest, NativeSizeIsTheSpritesPixelsOverItsPixelsPerUnit) {
  sd::Image pic;
  pic.width = 64;
  pic.height = 32;
  Entity& e = element("icon", *root, {0.f, 0.f}, {0.f, 0.f}, {10.f, 10.f});
  e.get<LayoutBox>()->anchor_max = {1.f, 1.f};
  auto& img = e.add<ui::Image>();
  img.sprite = Sprite::from_image(pic, 2.f);
  img.set_native_size();
  EXPECT_EQ(e.get<LayoutBox>()->anchor_max, e.get<LayoutBox>()->anchor_min);
  EXPECT_FLOAT_EQ(e.get<LayoutBox>()->size().x, 32.f);
  EXPECT_FLOAT_EQ(e.get<LayoutBox>()->size().y, 16.f);
}

TEST_F(UiTest, SlicedImagesKeepTheirCornersAndStretchTheMiddle) {
  sd::Image pic;
  pic.width = pic.height = 30;
  auto s = Sprite::from_image(pic, 1.f);
  s->border = glm::vec4{10.f};
  Entity& e = element("panel", *root, {0.f, 0.f}, {0.f, 0.f}, {300.f, 100.f});
  e.get<LayoutBox>()->pivot = {0.f, 0.f};
  auto& img = e.add<Image>();
  img.sprite = s;
  img.fit = ImageFit::NineSlice;
  build();
  ASSERT_EQ(list.quad_count(), 9u);
  const Vertex* corner = &list.vertices[0];  // bottom-left piece
  EXPECT_NEAR(corner[1].position.x - corner[0].position.x, 10.f, 1e-3f);
  const Vertex* middle = &list.vertices[std::size_t{4} * 4];  // the fifth piece, four vertices each
  EXPECT_NEAR(middle[1].position.x - middle[0].position.x, 280.f, 1e-3f);
}

// --- Buttons -----------------------------------------------------------------------------------

struct ClickCase {
  const char* name;
  Vec2 press, release;
  int clicks_a, clicks_b;
};

class ClickTest : public UiTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickTest, AClickNeedsPressAndReleaseOnTheSameButton) {
  const auto& c = GetParam();
  int a = 0, b = 0;
  button("A", {200.f, 200.f}, &a);
  button("B", {500.f, 200.f}, &b);
  mouse_frame(c.press, true);
  mouse_frame((c.press + c.release) * 0.5f, true);
  mouse_frame(c.release, true);
  mouse_frame(c.release, false);
  EXPECT_EQ(a, c.clicks_a);
  EXPECT_EQ(b, c.clicks_b);
}

INSTANTIATE_TEST_SUITE_P(Routes, ClickTest,
                         ::testing::Values(ClickCase{"on A", {200, 200}, {210, 190}, 1, 0},
                                           ClickCase{"on B", {500, 200}, {500, 200}, 0, 1},
                                           ClickCase{"A to B", {200, 200}, {500, 200}, 0, 0},
                                           ClickCase{"B to A", {500, 200}, {200, 200}, 0, 0},
                                           ClickCase{"A to nothing", {200, 200}, {200, 600}, 0, 0},
                                           ClickCase{"nothing to A", {200, 600}, {200, 200}, 0, 0}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

TEST_F(UiTest, ADisabledButtonIgnoresPressesAndLooksGrey) {
  int clicks = 0;
  Button& b = button("A", {200.f, 200.f}, &clicks);
  b.interactable = false;
  mouse_frame({200.f, 200.f}, true);
  mouse_frame({200.f, 200.f}, false);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(b.state(), SelectionState::Disabled);
  build();
  ASSERT_EQ(list.quad_count(), 1u);
  EXPECT_EQ(list.vertices[0].color, Color8::from(b.disabled_color));
  b.interactable = true;
  mouse_frame({200.f, 200.f}, true);
  mouse_frame({200.f, 200.f}, false);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, APressedButtonLooksPressedWhileThePointerIsOverIt) {
  Button& b = button("A", {200.f, 200.f}, nullptr);
  mouse_frame({200.f, 200.f}, true);
  EXPECT_EQ(b.state(), SelectionState::Pressed);
  build();
  ASSERT_EQ(list.quad_count(), 1u);
  EXPECT_EQ(list.vertices[0].color, Color8::from(b.pressed_color));
  EXPECT_NEAR(list.vertices[1].position.x - list.vertices[0].position.x, 200.f * b.pressed_scale, 1e-3f);
  mouse_frame({200.f, 600.f}, true);  // dragged off: not pressed, only remembered
  EXPECT_NE(b.state(), SelectionState::Pressed);
  mouse_frame({200.f, 600.f}, false);
  EXPECT_EQ(b.state(), SelectionState::Normal);
}

TEST_F(UiTest, TouchesClickLikeTheMouse) {
  int clicks = 0;
  button("A", {200.f, 200.f}, &clicks);
  touch_frame(7, {200.f, 200.f}, TouchPhase::Began);
  touch_frame(7, {202.f, 198.f}, TouchPhase::Moved);
  touch_frame(7, {202.f, 198.f}, TouchPhase::Ended);
  EXPECT_EQ(clicks, 1);
  touch_frame(8, {200.f, 200.f}, TouchPhase::Began);
  touch_frame(8, {200.f, 200.f}, TouchPhase::Cancelled);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, AMousePressMadeFromATouchIsNotASecondPointer) {
  int clicks = 0;
  button("A", {200.f, 200.f}, &clicks);
  // The platform reports the finger as the mouse too, in the same frames.
  Input& in = input();
  in.begin_frame();
  in.touch_event(1, px({200.f, 200.f}), TouchPhase::Began);
  in.move_mouse(px({200.f, 200.f}));
  in.press_mouse(0);
  world.frame(1.f / 60.f);
  in.begin_frame();
  in.touch_event(1, px({200.f, 200.f}), TouchPhase::Ended);
  in.release_mouse(0);
  world.frame(1.f / 60.f);
  idle_frames(2);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, WhatIsOnTopTakesThePress) {
  int under = 0;
  button("Under", {200.f, 200.f}, &under);
  Entity& cover = element("Cover", *root, {0.f, 0.f}, {200.f, 200.f}, {400.f, 400.f});
  cover.add<Image>().color = Color::hex(0x000000, 0.5f);
  mouse_frame({200.f, 200.f}, true);
  mouse_frame({200.f, 200.f}, false);
  EXPECT_EQ(under, 0);
  cover.get<Image>()->catches_pointer = false;
  mouse_frame({200.f, 200.f}, true);
  mouse_frame({200.f, 200.f}, false);
  EXPECT_EQ(under, 1);
  cover.set_active(false);  // a hidden popup neither draws nor blocks
  cover.get<Image>()->catches_pointer = true;
  mouse_frame({200.f, 200.f}, true);
  mouse_frame({200.f, 200.f}, false);
  EXPECT_EQ(under, 2);
}

// The hover test runs again when the mouse moves or an element comes, goes or scrolls under it;
// a still mouse sees each of those changes at the next frame.
TEST_F(UiTest, TheHoverFollowsTheMouseAndWhatComesOrGoesUnderAStillMouse) {
  Button& under = button("Under", {200.f, 200.f}, nullptr);
  Entity& popup = element("Popup", *root, {0.f, 0.f}, {200.f, 200.f}, {400.f, 400.f});
  popup.add<Image>();
  Button& over = button("Over", {200.f, 200.f}, nullptr, &popup);
  over.entity().get<LayoutBox>()->place({0.5f, 0.5f}, {0.f, 0.f}, {200.f, 80.f});
  popup.set_active(false);
  mouse_frame({200.f, 200.f}, false);
  EXPECT_EQ(under.state(), SelectionState::Highlighted);

  popup.set_active(true);
  idle_frames(1);
  EXPECT_EQ(over.state(), SelectionState::Highlighted) << "a popup came over the mouse";
  EXPECT_EQ(under.state(), SelectionState::Normal);

  over.set_enabled(false);
  idle_frames(1);
  EXPECT_EQ(under.state(), SelectionState::Normal) << "the popup's picture still covers it";
  over.set_enabled(true);
  popup.get<Image>()->set_enabled(false);
  over.entity().get<Image>()->set_enabled(false);
  idle_frames(1);
  EXPECT_EQ(over.state(), SelectionState::Normal);
  EXPECT_EQ(under.state(), SelectionState::Highlighted) << "nothing covers it any more";

  popup.get<Image>()->set_enabled(true);
  popup.set_active(false);
  idle_frames(1);
  EXPECT_EQ(under.state(), SelectionState::Highlighted);
  Entity& top = world.create("TopCanvas");
  top.add<Canvas>().sort_order = 1;
  Entity& sheet = element("Sheet", top, {0.f, 0.f}, {200.f, 200.f}, {400.f, 400.f});
  sheet.add<Image>();
  idle_frames(1);
  EXPECT_EQ(under.state(), SelectionState::Normal) << "a canvas came over it";
  top.set_active(false);
  idle_frames(1);
  EXPECT_EQ(under.state(), SelectionState::Highlighted);

  mouse_frame({600.f, 1000.f}, false);
  EXPECT_EQ(under.state(), SelectionState::Normal);
}

TEST_F(UiTest, CanvasesOfOneSortOrderStackInTheOrderTheyWereMade) {
  int first = 0, second = 0;
  button("First", {200.f, 200.f}, &first);
  Entity& later = world.create("Later");
  later.add<Canvas>();
  button("Second", {200.f, 200.f}, &second, &later);
  for (int round = 0; round < 2; ++round) {
    mouse_frame({200.f, 200.f}, true);
    mouse_frame({200.f, 200.f}, false);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, round + 1) << "the canvas made later lies on top";
    // Switched off and on again, the first canvas is still the one made first.
    root->set_active(false);
    idle_frames(1);
    root->set_active(true);
  }
  root->get<Canvas>()->sort_order = 1;
  mouse_frame({200.f, 200.f}, true);
  mouse_frame({200.f, 200.f}, false);
  EXPECT_EQ(first, 1) << "a higher sort order comes first";
}

TEST_F(UiTest, AClickOnAChildLabelReachesItsButton) {
  int clicks = 0;
  Button& b = button("A", {200.f, 200.f}, &clicks);
  Entity& labelled = create_element(world, "Label", b.entity());
  labelled.get<LayoutBox>()->stretch();
  labelled.add<Text>().text = "GO";
  mouse_frame({200.f, 200.f}, true);
  mouse_frame({200.f, 200.f}, false);
  EXPECT_EQ(clicks, 1);
}

class Counter : public ComponentOf<Counter> {
public:
  int n = 0;
  Counter() { operation<&Counter::Bump>("Bump"); }
  void Bump() { ++n; }
};

TEST_F(UiTest, ClonesKeepListenersBoundByNameOnly) {
  Entity& tmpl = world.create_template("ButtonTemplate");
  tmpl.add<LayoutBox>().place({0.f, 0.f}, {200.f, 200.f}, {200.f, 80.f});
  tmpl.add<Image>();
  auto& counter = tmpl.add<Counter>();
  auto& b = tmpl.add<Button>();
  b.on_click.add_call(counter, "Bump");
  int functions = 0;
  b.on_click.add_listener([&] { ++functions; });
  Entity& clone = world.clone(tmpl, &root->transform());
  EXPECT_EQ(clone.get<Button>()->on_click.listener_count(), 1u);
  mouse_frame({200.f, 200.f}, true);
  mouse_frame({200.f, 200.f}, false);
  EXPECT_EQ(clone.get<Counter>()->n, 1);  // the clone's own counter
  EXPECT_EQ(counter.n, 0);                // not the template's
  EXPECT_EQ(functions, 0);
}

TEST_F(UiTest, ButtonsWorkWhileTheGameIsPaused) {
  int clicks = 0;
  button("A", {200.f, 200.f}, &clicks);
  world.time().time_scale = 0.f;
  mouse_frame({200.f, 200.f}, true);
  mouse_frame({200.f, 200.f}, false);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, PopupsShowAndHideByName) {
  Entity& p = element("Popup", *root, {0.5f, 0.5f}, {0.f, 0.f}, {300.f, 300.f});
  auto& pop = p.add<Popup>();
  p.set_active(false);
  EXPECT_FALSE(pop.shown());
  Button& open = button("Open", {100.f, 100.f}, nullptr);
  open.on_click.add_call(pop, "Show");
  mouse_frame({100.f, 100.f}, true);
  mouse_frame({100.f, 100.f}, false);
  EXPECT_TRUE(pop.shown());
  EXPECT_TRUE(pop.call("Toggle"));
  EXPECT_FALSE(pop.shown());
}

// --- Scroll views ------------------------------------------------------------------------------

// A 400 x 300 viewport at (100, 100) holding 1000 units of content, top aligned.
class ScrollTest : public UiTest {
protected:
  ScrollView* view = nullptr;
  LayoutBox* content = nullptr;
  std::vector<Vec2> events;
  int row_clicks = 0;

  ScrollTest() {
    Entity& v = element("View", *root, {0.f, 0.f}, {100.f, 100.f}, {400.f, 300.f});
    v.get<LayoutBox>()->pivot = {0.f, 0.f};
    v.add<Image>();
    v.add<ClipRect>();
    view = &v.add<ScrollView>();
    Entity& c = create_element(world, "Content", v);
    content = c.get<LayoutBox>();
    content->anchor_min = {0.f, 1.f};
    content->anchor_max = {1.f, 1.f};
    content->pivot = {0.5f, 1.f};
    content->extra_size = {0.f, 1000.f};
    view->content = content;
    // A button in the content, at the top of the view.
    Entity& row = create_element(world, "Row", c);
    row.get<LayoutBox>()->place({0.5f, 1.f}, {0.f, -50.f}, {300.f, 80.f});
    row.add<Image>();
    row.add<Button>().on_click.add_listener([this] { ++row_clicks; });
    view->on_value_changed.add_listener([this](Vec2 p) { events.push_back(p); });
    idle_frames(1);
  }
  float y() const { return content->anchored_position().y; }
};

TEST_F(ScrollTest, ContentScrolledFromUnderAStillMouseIsNoLongerHovered) {
  Button& row = *world.find("Row")->get<Button>();
  mouse_frame({300.f, 350.f}, false);
  ASSERT_EQ(row.state(), SelectionState::Highlighted);
  view->set_normalized_position({0.f, 0.f});  // the row goes up out of the view
  idle_frames(2);
  EXPECT_EQ(row.state(), SelectionState::Normal);
}

TEST_F(ScrollTest, StartsAtTheTop) {
  EXPECT_FLOAT_EQ(view->vertical_normalized_position(), 1.f);
  EXPECT_FLOAT_EQ(y(), 0.f);
}

struct NormalCase {
  float set, stored, content_y;
};

class NormalTest : public ScrollTest, public ::testing::WithParamInterface<NormalCase> {};

TEST_P(NormalTest, NormalisedPositionMovesTheContent) {
  view->set_vertical_normalized_position(GetParam().set);
  EXPECT_NEAR(view->vertical_normalized_position(), GetParam().stored, 1e-4f);
  EXPECT_NEAR(y(), GetParam().content_y, 1e-3f);
}

// 700 units are hidden: 1 shows the top (content at 0), 0 the bottom (content raised by 700).
INSTANTIATE_TEST_SUITE_P(Positions, NormalTest,
                         ::testing::Values(NormalCase{1.f, 1.f, 0.f}, NormalCase{0.f, 0.f, 700.f},
                                           NormalCase{0.5f, 0.5f, 350.f}, NormalCase{-1.f, 0.f, 700.f},
                                           NormalCase{2.f, 1.f, 0.f}));

TEST_F(ScrollTest, ValueChangedFiresOnceForEachFrameThatMoved) {
  view->set_vertical_normalized_position(0.5f);
  idle_frames(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NEAR(events[0].y, 0.5f, 1e-4f);
  idle_frames(3);
  EXPECT_EQ(events.size(), 1u);  // still: no more events
}

TEST_F(ScrollTest, TheWheelScrollsAndStopsAtTheEnds) {
  Input& in = input();
  in.begin_frame();
  in.move_mouse(px({300.f, 250.f}));
  in.scroll(-2.f);  // towards the user: further down the list
  world.frame(1.f / 60.f);
  EXPECT_NEAR(y(), 2.f * view->scroll_sensitivity, 1e-3f);
  EXPECT_EQ(events.size(), 1u);
  in.begin_frame();
  in.scroll(100.f);
  world.frame(1.f / 60.f);
  EXPECT_NEAR(y(), 0.f, 1e-3f);
  EXPECT_FLOAT_EQ(view->vertical_normalized_position(), 1.f);
}

// A wheel amount far beyond any turn (a script's 3e38, infinity, two huge turns summed in one
// frame) once moved the content to an infinite or NaN position and emptied the view: it stops at
// the end it points to, and an amount that is not a number moves nothing.
TEST_F(ScrollTest, AHugeOrNonNumberWheelAmountStopsAtAnEndOrIsIgnored) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const struct {
    std::vector<float> amounts;  // wheel amounts given in one frame
    float content_y;             // where the content ends up (700: the bottom shown)
  } cases[] = {
      {{-3e38f}, 700.f},         {{3e38f}, 0.f},           {{-1e30f}, 700.f},      {{-kInf}, 700.f}, {{kInf}, 0.f},
      {{-3e38f, -3e38f}, 700.f}, {{std::nanf("")}, 350.f}, {{-kInf, kInf}, 350.f},
  };
  Input& in = input();
  for (const auto& c : cases) {
    view->set_vertical_normalized_position(0.5f);
    idle_frames(1);
    ASSERT_NEAR(y(), 350.f, 1e-3f);
    in.begin_frame();
    in.move_mouse(px({300.f, 250.f}));
    for (float a : c.amounts) in.scroll(a);
    world.frame(1.f / 60.f);
    SCOPED_TRACE(testing::PrintToString(c.amounts));
    EXPECT_TRUE(std::isfinite(y()));
    EXPECT_NEAR(y(), c.content_y, 1e-3f);
    const float v = view->vertical_normalized_position();
    EXPECT_TRUE(v >= 0.f && v <= 1.f) << v;
    idle_frames(30);  // nothing springs or glides off afterwards
    EXPECT_NEAR(y(), c.content_y, 1e-3f);
  }
}

TEST_F(ScrollTest, ADragMovesTheContentWithThePointerAndClicksNothing) {
  mouse_frame({300.f, 350.f}, true);  // on the row's button
  mouse_frame({300.f, 380.f}, true);
  mouse_frame({300.f, 450.f}, true);
  EXPECT_TRUE(view->dragging());
  // The drag began once the pointer had moved past the threshold; from there the content
  // follows the pointer: 70 units up.
  EXPECT_NEAR(y(), 70.f, 1e-3f);
  mouse_frame({300.f, 450.f}, false);
  EXPECT_EQ(row_clicks, 0);
  EXPECT_FALSE(view->dragging());
}

TEST_F(ScrollTest, ALetGoDragCoastsAndSlowsDown) {
  mouse_frame({300.f, 200.f}, true);
  for (int i = 1; i <= 6; ++i) mouse_frame({300.f, 200.f + 20.f * static_cast<float>(i)}, true);
  mouse_frame({300.f, 320.f}, false);
  const float released_at = y();
  const float v0 = view->velocity().y;
  EXPECT_GT(v0, 100.f);
  idle_frames(10);
  const float v1 = view->velocity().y;
  EXPECT_GT(y(), released_at);  // kept going
  EXPECT_LT(v1, v0);            // and slowing
  idle_frames(600);
  EXPECT_FLOAT_EQ(view->velocity().y, 0.f);  // at rest in the end
  EXPECT_LE(y(), 700.f + 1e-3f);             // within the content
}

TEST_F(ScrollTest, PulledPastTheTopItSpringsBack) {
  mouse_frame({300.f, 300.f}, true);
  for (int i = 1; i <= 10; ++i) mouse_frame({300.f, 300.f - 20.f * static_cast<float>(i)}, true);
  const float pulled = y();
  EXPECT_LT(pulled, 0.f);
  EXPECT_GT(pulled, -190.f);  // resists: less than the pointer moved
  mouse_frame({300.f, 100.f}, false);
  idle_frames(120);
  EXPECT_NEAR(y(), 0.f, 1e-2f);
}

TEST_F(ScrollTest, ClampedViewsStopAtTheEnds) {
  view->movement_type = MovementType::Clamped;
  mouse_frame({300.f, 300.f}, true);
  for (int i = 1; i <= 10; ++i) mouse_frame({300.f, 300.f - 20.f * static_cast<float>(i)}, true);
  EXPECT_NEAR(y(), 0.f, 1e-3f);
}

TEST_F(ScrollTest, ContentOutsideTheViewportIsClippedAndTakesNoPresses) {
  // Row at the top; moving the content up by 200 takes it out of view.
  view->set_vertical_normalized_position(0.f);
  idle_frames(1);
  build();
  bool clipped = false;
  for (const auto& b : list.batches) clipped = clipped || b.clipped;
  EXPECT_TRUE(clipped);
  for (const auto& b : list.batches)
    if (b.clipped) {
      EXPECT_EQ(b.clip.x, 100);
      EXPECT_EQ(b.clip.y, 1280 - 400);
      EXPECT_EQ(b.clip.w, 400);
      EXPECT_EQ(b.clip.h, 300);
    }
  // The row now lies above the viewport (canvas y 1050 or so): a press there reaches nothing.
  int before = row_clicks;
  mouse_frame({300.f, 1050.f}, true);
  mouse_frame({300.f, 1050.f}, false);
  EXPECT_EQ(row_clicks, before);
}

TEST_F(ScrollTest, ContentSmallerThanTheViewKeepsToItsTop) {
  content->extra_size = {0.f, 100.f};
  EXPECT_FLOAT_EQ(view->vertical_normalized_position(), 0.f);
  mouse_frame({300.f, 300.f}, true);
  for (int i = 1; i <= 5; ++i) mouse_frame({300.f, 300.f + 30.f * static_cast<float>(i)}, true);
  mouse_frame({300.f, 450.f}, false);
  idle_frames(120);
  EXPECT_NEAR(y(), 0.f, 1e-2f);  // back to its place at the top
}

// --- What a player can press -------------------------------------------------------------------

TEST_F(UiTest, VisibleButtonsAreThoseAPressAtTheirCentreReaches) {
  Button& open = button("Open", {200.f, 200.f}, nullptr);
  Entity& caption = element("Caption", open.entity(), {0.5f, 0.5f}, {0.f, 0.f}, {200.f, 80.f});
  caption.add<Text>().text = "PLAY";
  button("Hidden", {200.f, 400.f}, nullptr).entity().set_active(false);
  button("Off screen", {900.f, 400.f}, nullptr);
  Button& locked = button("Locked", {200.f, 600.f}, nullptr);
  locked.interactable = false;
  button("Covered", {200.f, 800.f}, nullptr);
  Entity& cover = element("Cover", *root, {0.f, 0.f}, {200.f, 800.f}, {300.f, 300.f});
  cover.add<Image>().catches_pointer = true;
  // A mask that cuts its child off: the child's centre lies outside the mask.
  Entity& mask = element("Mask", *root, {0.f, 0.f}, {500.f, 1000.f}, {100.f, 100.f});
  mask.add<Image>();
  mask.add<ClipRect>();
  button("Clipped", {300.f, 300.f}, nullptr, &mask);

  std::vector<UiSystem::VisibleButton> seen;
  world.service<UiSystem>().visible_buttons(world, seen);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].name, "Open");
  EXPECT_EQ(seen[0].label, "PLAY");
  EXPECT_TRUE(seen[0].interactable);
  EXPECT_NEAR(seen[0].centre.x, 200.f, 1e-3f);
  EXPECT_NEAR(seen[0].centre.y, 1280.f - 200.f, 1e-3f);
  EXPECT_EQ(seen[1].name, "Locked");
  EXPECT_EQ(seen[1].label, "");
  EXPECT_FALSE(seen[1].interactable);
}

}  // namespace
}  // namespace sd::ui
