// Keyboard and controller focus over the interface toolkit: where it starts, how it moves, when
// it shows, what Enter and A press, popups, scroll views, sliders, shortcuts and the drawn frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/app/draw_frame.hpp"
#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/render.hpp"
#include "platform/ui/navigation.hpp"
#include "platform/ui/ui.hpp"

namespace sd::ui {
namespace {

// Reads the frame's Enter after the interface has run, as a game component would.
class EnterProbe : public ComponentOf<EnterProbe> {
public:
  int* seen = nullptr;
  void update() override {
    if (world().service<Input>().key_down(Key::Enter)) ++*seen;
  }
};

// A 720 x 1280 view whose canvas units are pixels (canvas y up). The menu:
//
//          [Top]              (360, 1000)
//   [Left]       [Right]      (180, 640) (540, 640)
//          [Middle]           (360, 620): nearest the middle of the view
//          [Bottom]           (360, 300)
class NavigationTest : public ::testing::Test {
protected:
  World world;
  Entity* root = nullptr;
  std::vector<std::string> clicks;
  int enters_seen = 0;

  NavigationTest() {
    world.make_current();
    world.service<Screen>() = Screen{};
    root = &world.create("Canvas");
    root->add<Canvas>();
    world.create("Probe").add<EnterProbe>().seen = &enters_seen;
    for (auto [name, at] : {std::pair{"Top", Vec2{360.f, 1000.f}},
                            {"Left", {180.f, 640.f}},
                            {"Right", {540.f, 640.f}},
                            {"Middle", {360.f, 620.f}},
                            {"Bottom", {360.f, 300.f}}})
      button(name, at, *root);
  }

  Entity& element(const std::string& name, Entity& parent, Vec2 at, Vec2 size) {
    Entity& e = create_element(world, name, parent);
    e.get<LayoutBox>()->place({0.f, 0.f}, at, size);
    return e;
  }
  Button& button(const std::string& name, Vec2 at, Entity& parent, Vec2 size = {140.f, 60.f}) {
    Entity& e = element(name, parent, at, size);
    e.add<Image>();
    Button& b = e.add<Button>();
    b.on_click.add_listener([this, name] { clicks.push_back(name); });
    return b;
  }
  // A popup over everything: a backdrop that takes every press, and its own buttons.
  Entity& popup() {
    Entity& p = element("Popup", *root, {360.f, 640.f}, {720.f, 1280.f});
    p.add<Image>().color = Color{0.f, 0.f, 0.f, 0.5f};
    button("Yes", {260.f, 640.f}, p);
    button("No", {460.f, 640.f}, p).entity().add<NavigationHint>().preferred = true;
    return p;
  }

  Input& input() { return world.service<Input>(); }
  void frame(const std::function<void(Input&)>& fill = {}) {
    input().begin_frame();
    if (fill) fill(input());
    world.frame(1.f / 60.f);
  }
  void key(Key k) {
    frame([k](Input& in) { in.press_key(k); });
  }
  void pad(PadButton b) {
    frame([b](Input& in) { in.press_pad(b); });
  }
  Navigator& nav() { return world.service<Navigator>(); }
  std::string focused() {
    const Component* c = nav().focus();
    return c ? c->entity().name : std::string("(none)");
  }
};

TEST_F(NavigationTest, TheFirstKeyShowsTheFocusNearestTheMiddleAndPressesNothing) {
  frame();
  EXPECT_FALSE(nav().shown()) << "nothing shows before a key is used";
  key(Key::Enter);
  EXPECT_TRUE(nav().shown());
  EXPECT_EQ(focused(), "Middle");
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(enters_seen, 0) << "the Enter that showed the focus is taken";
  key(Key::Enter);
  EXPECT_EQ(clicks, std::vector<std::string>{"Middle"});
  EXPECT_EQ(enters_seen, 0);
}

struct MoveCase {
  const char* from;
  Key key;
  const char* to;
};

TEST_F(NavigationTest, ArrowsMoveToTheNearestElementInTheirDirection) {
  const MoveCase cases[] = {
      {"Middle", Key::Up, "Top"},     {"Top", Key::Down, "Middle"},    {"Middle", Key::Left, "Left"},
      {"Left", Key::Right, "Middle"}, {"Middle", Key::Right, "Right"}, {"Right", Key::Up, "Top"},
      {"Top", Key::Up, "Top"},     // nothing above: it stays
      {"Top", Key::Left, "Left"},  // off the axis, but the only one that way
      {"Left", Key::Down, "Bottom"},  {"Bottom", Key::Down, "Bottom"},
  };
  key(Key::Up);  // shows the focus on Middle
  for (const MoveCase& c : cases) {
    ASSERT_EQ(focused(), c.from);
    key(c.key);
    EXPECT_EQ(focused(), c.to) << "from " << c.from;
  }
  EXPECT_TRUE(clicks.empty());
}

TEST_F(NavigationTest, ThePadMovesWithTheDpadAndTheStickRepeatsWhileHeldAndAPresses) {
  pad(PadButton::DpadDown);
  ASSERT_EQ(focused(), "Middle");
  pad(PadButton::DpadDown);
  EXPECT_EQ(focused(), "Bottom");
  // The stick leaned up: one step at once, then a step every repeat period after the delay.
  frame([](Input& in) { in.set_pad_axis(PadAxis::LeftY, -0.9f); });
  EXPECT_EQ(focused(), "Middle");
  const int delay = static_cast<int>(nav().repeat_delay * 60.f);
  for (int i = 0; i < delay - 2; ++i) frame();
  EXPECT_EQ(focused(), "Middle") << "no repeat before the delay";
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_EQ(focused(), "Top");
  frame([](Input& in) { in.set_pad_axis(PadAxis::LeftY, 0.f); });
  pad(PadButton::A);
  EXPECT_EQ(clicks, std::vector<std::string>{"Top"});
}

TEST_F(NavigationTest, APointerHidesTheFocusAndTheNextKeyShowsItWhereItWas) {
  key(Key::Down);
  key(Key::Down);
  ASSERT_EQ(focused(), "Bottom");
  frame([](Input& in) { in.move_mouse({10.f, 10.f}); });
  EXPECT_FALSE(nav().shown());
  key(Key::Up);
  EXPECT_TRUE(nav().shown());
  EXPECT_EQ(focused(), "Bottom") << "the key only brought it back";
  key(Key::Enter);
  EXPECT_EQ(clicks, std::vector<std::string>{"Bottom"});
}

TEST_F(NavigationTest, APopupTakesTheFocusAndGivesItBackWhenItCloses) {
  key(Key::Left);
  key(Key::Left);
  ASSERT_EQ(focused(), "Left");
  Entity& p = popup();
  frame();
  EXPECT_EQ(focused(), "No") << "the preferred element of what can be reached now";
  key(Key::Left);
  EXPECT_EQ(focused(), "Yes");
  key(Key::Down);
  EXPECT_EQ(focused(), "Yes") << "the menu under the backdrop cannot be reached";
  p.set_active(false);
  frame();
  EXPECT_EQ(focused(), "Left") << "back where it was before the popup";
}

TEST_F(NavigationTest, SkippedDisabledAndCoveredElementsAreNeverFocused) {
  world.find("Middle")->add<NavigationHint>().skip = true;
  world.find("Top")->get<Button>()->interactable = false;
  world.find("Right")->set_active(false);
  // A plain picture over Left's centre covers it.
  element("Cover", *root, {180.f, 640.f}, {60.f, 60.f}).add<Image>();
  key(Key::Up);
  EXPECT_EQ(focused(), "Bottom") << "the only one left";
  for (Key k : {Key::Up, Key::Left, Key::Right}) {
    key(k);
    EXPECT_EQ(focused(), "Bottom");
  }
}

TEST_F(NavigationTest, FocusingAnElementOutOfSightScrollsItIntoTheMiddle) {
  // A list in a 300-unit viewport: eight buttons 100 apart, the lower ones out of sight.
  for (const char* n : {"Top", "Left", "Right", "Middle", "Bottom"}) world.find(n)->set_active(false);
  Entity& view = element("View", *root, {360.f, 640.f}, {400.f, 300.f});
  view.add<Image>();
  view.add<ClipRect>();
  ScrollView& scroll = view.add<ScrollView>();
  scroll.movement_type = MovementType::Clamped;
  Entity& content = create_element(world, "Content", view);
  LayoutBox& crt = *content.get<LayoutBox>();
  crt.set_anchors({0.f, 1.f}, {1.f, 1.f});
  crt.pivot = {0.5f, 1.f};
  crt.extra_size = {0.f, 800.f};
  scroll.content = &crt;
  for (int i = 0; i < 8; ++i) {
    Entity& e = create_element(world, "Item" + std::to_string(i), content);
    e.get<LayoutBox>()->place({0.5f, 1.f}, {0.f, -50.f - 100.f * static_cast<float>(i)}, {300.f, 80.f});
    e.add<Image>();
    e.add<Button>();
  }
  key(Key::Down);
  ASSERT_EQ(focused(), "Item1") << "the one nearest the middle of the view";
  auto centre_y = [&](const char* name) {
    const auto c = world.find(name)->get<LayoutBox>()->pixel_corners();
    return (c[0].y + c[1].y) * 0.5f;
  };
  for (int i = 2; i < 8; ++i) {
    key(Key::Down);
    const std::string name = "Item" + std::to_string(i);
    ASSERT_EQ(focused(), name);
    const float y = centre_y(name.c_str());
    EXPECT_GT(y, 640.f - 150.f) << name << " is inside the viewport";
    EXPECT_LT(y, 640.f + 150.f) << name;
  }
  // The last one sits as low as the content's end allows, not in the middle.
  EXPECT_NEAR(centre_y("Item7"), 640.f + 150.f - 50.f, 0.5f);
  EXPECT_EQ(scroll.velocity(), Vec2{0.f});
}

TEST_F(NavigationTest, LeftAndRightOnASliderChangeItsValueByATenth) {
  Entity& e = element("Volume", *root, {360.f, 800.f}, {400.f, 60.f});
  e.add<Image>();
  Slider& s = e.add<Slider>();
  s.min_value = 0.f;
  s.max_value = 100.f;
  s.whole_numbers = true;
  s.set_value(50.f);
  std::vector<float> released;
  s.on_released.add_listener([&](float v) { released.push_back(v); });
  e.add<NavigationHint>().preferred = true;
  key(Key::Down);
  ASSERT_EQ(focused(), "Volume");
  key(Key::Right);
  key(Key::Right);
  key(Key::Left);
  EXPECT_EQ(s.value(), 60.f);
  EXPECT_EQ(released, (std::vector<float>{60.f, 70.f, 60.f}));
  for (int i = 0; i < 12; ++i) key(Key::Right);
  EXPECT_EQ(s.value(), 100.f) << "held to the range";
  key(Key::Down);
  EXPECT_EQ(focused(), "Middle") << "up and down still move the focus";
}

TEST_F(NavigationTest, ShortcutsPressTheirTopmostReachableButtonOncePerPress) {
  auto shortcut = [&](const char* name, Key k, PadButton p) {
    Shortcut& s = world.find(name)->add<Shortcut>();
    s.keys = {k, Key::Count};
    s.pad = p;
  };
  shortcut("Top", Key::P, PadButton::Start);
  shortcut("Bottom", Key::P, PadButton::Start);  // drawn after Top, so on top of it
  shortcut("Left", Key::Space, PadButton::Count);
  frame([](Input& in) { in.move_mouse({5.f, 5.f}); });  // a pointer player: the focus stays hidden
  key(Key::P);
  EXPECT_EQ(clicks, std::vector<std::string>{"Bottom"});
  pad(PadButton::Start);
  key(Key::Space);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Bottom", "Bottom", "Left"}));
  // Covered by a popup, the shortcut's button cannot be reached, so its key does nothing.
  popup();
  frame();
  clicks.clear();
  key(Key::Space);
  key(Key::P);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(NavigationTest, TheFocusFrameIsDrawnOnlyWhileShown) {
  DrawList hidden, shown;
  frame();
  build_draw_list(world, 720, 1280, hidden);
  key(Key::Up);
  build_draw_list(world, 720, 1280, shown);
  ASSERT_TRUE(nav().shown());
  EXPECT_GT(shown.quad_count(), hidden.quad_count());
  // The frame lies around the focused element, outside it.
  const auto corners = world.find("Middle")->get<LayoutBox>()->pixel_corners();
  float x0 = 1e9f, x1 = -1e9f;
  for (std::size_t v = hidden.vertices.size(); v < shown.vertices.size(); ++v) {
    x0 = std::min(x0, shown.vertices[v].position.x);
    x1 = std::max(x1, shown.vertices[v].position.x);
  }
  EXPECT_LT(x0, corners[0].x);
  EXPECT_GT(x1, corners[2].x);
}

}  // namespace
}  // namespace sd::ui
