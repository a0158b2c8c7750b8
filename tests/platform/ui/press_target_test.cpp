// What a press hits: the topmost graphic that catches the pointer, over the graphics the event
// system keeps as they come and go. One scene, changed a little in each case, and the element a
// press at a point reaches.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/render/camera.hpp"
#include "platform/ui/ui.hpp"

namespace sd::ui {
namespace {

// A 720 x 1280 view, one canvas unit a pixel. Drawn bottom first: a full-view "Back"; a
// "Panel" holding a "Button" and a later sibling "Badge" off to its right; a "Mask" (a ClipRect)
// whose child "Inside" reaches out past it; a nested canvas "Inner" with a "Chip"; then a second
// canvas "Overlay", made later, whose "Sheet" starts hidden.
struct Scene {
  World world;
  Entity* root = nullptr;
  Entity* overlay = nullptr;
  Entity* inner = nullptr;

  Scene() {
    world.make_current();
    world.service<Screen>() = Screen{};
    root = &world.create("Canvas");
    root->add<Canvas>();
    image("Back", *root, {360.f, 640.f}, {720.f, 1280.f});
    Entity& panel = image("Panel", *root, {360.f, 640.f}, {400.f, 400.f});
    Entity& button = image("Button", panel, {200.f, 200.f}, {200.f, 80.f});
    button.add<Button>();
    image("Badge", panel, {350.f, 200.f}, {40.f, 40.f});
    Entity& mask = image("Mask", *root, {100.f, 1100.f}, {100.f, 100.f});
    mask.add<ClipRect>();
    image("Inside", mask, {50.f, 50.f}, {300.f, 40.f});
    inner = &image("Inner", *root, {600.f, 200.f}, {100.f, 100.f});
    inner->add<Canvas>();
    image("Chip", *inner, {50.f, 50.f}, {60.f, 60.f});
    overlay = &world.create("Overlay");
    overlay->add<Canvas>();
    image("Sheet", *overlay, {360.f, 640.f}, {400.f, 400.f}).set_active(false);
  }

  // An element with an image, placed by its centre in its parent's rectangle (from its
  // bottom-left corner).
  Entity& image(const std::string& name, Entity& parent, Vec2 centre, Vec2 size) {
    Entity& e = create_element(world, name, parent);
    e.get<LayoutBox>()->place({0.f, 0.f}, centre, size);
    e.add<Image>();
    return e;
  }
  Entity& find(const std::string& name) {
    for (Entity* e : world.entities())
      if (e && e->name == name) return *e;
    throw std::runtime_error("no entity " + name);
  }
  // The name of what a press at `canvas` (canvas units, y up) hits, "" for nothing.
  std::string hit(Vec2 canvas) {
    const Graphic* g = world.service<UiSystem>().element_at(world, {canvas.x, 1280.f - canvas.y});
    return g ? g->entity().name : "";
  }
};

struct PressCase {
  const char* what;
  std::function<void(Scene&)> change;
  Vec2 at;  // canvas units
  const char* hit;
};

const Vec2 kButton{360.f, 640.f};    // the button's centre
const Vec2 kBadge{510.f, 640.f};     // the badge, beside the button
const Vec2 kOutside{250.f, 1100.f};  // "Inside", beyond the mask's edge
const Vec2 kInMask{80.f, 1100.f};    // "Inside", within the mask
const Vec2 kChip{600.f, 200.f};      // the nested canvas's chip

void hide(Scene& s, const char* name) { s.find(name).set_active(false); }
void image_off(Scene& s, const char* name) { s.find(name).get<Image>()->set_enabled(false); }

const PressCase kCases[] = {
    {"as built, the child on top of its parent", [](Scene&) {}, kButton, "Button"},
    {"a disabled graphic is not hit", [](Scene& s) { image_off(s, "Button"); }, kButton, "Panel"},
    {"an inactive element is not hit", [](Scene& s) { hide(s, "Button"); }, kButton, "Panel"},
    {"nor anything under an inactive parent", [](Scene& s) { hide(s, "Panel"); }, kButton, "Back"},
    {"a graphic that lets presses through", [](Scene& s) { s.find("Button").get<Image>()->catches_pointer = false; },
     kButton, "Panel"},
    {"a disabled canvas takes no press", [](Scene& s) { s.root->get<Canvas>()->set_enabled(false); }, kButton, ""},
    {"nor does a canvas nested in a disabled one", [](Scene& s) { s.root->get<Canvas>()->set_enabled(false); }, kChip,
     ""},
    {"a nested canvas is a part of its root", [](Scene&) {}, kChip, "Chip"},
    {"an overlapping later sibling lies on top",
     [](Scene& s) {
       s.find("Badge").get<LayoutBox>()->place({0.f, 0.f}, {200.f, 200.f}, {40.f, 40.f});
     },
     kButton, "Badge"},
    {"a later sibling of the parent lies over the parent's children",
     [](Scene& s) { s.find("Mask").get<LayoutBox>()->set_anchored_position(kButton); }, kButton, "Inside"},
    {"the later of two graphics on one element", [](Scene& s) { s.find("Badge").add<Text>().text = "3"; }, kBadge,
     "Badge"},
    {"a canvas made later lies on top", [](Scene& s) { s.find("Sheet").set_active(true); }, kButton, "Sheet"},
    {"unless its sort order is lower",
     [](Scene& s) {
       s.find("Sheet").set_active(true);
       s.overlay->get<Canvas>()->sort_order = -1;
     },
     kButton, "Button"},
    {"a mask cuts off what reaches out of it", [](Scene&) {}, kOutside, "Back"},
    {"what lies within the mask is hit", [](Scene&) {}, kInMask, "Inside"},
    {"a disabled mask cuts off nothing", [](Scene& s) { s.find("Mask").get<ClipRect>()->set_enabled(false); }, kOutside,
     "Inside"},
    {"a graphic enabled again is hit again",
     [](Scene& s) {
       image_off(s, "Button");
       s.find("Button").get<Image>()->set_enabled(true);
     },
     kButton, "Button"},
    {"an element moved since its last hit is found where it is now",
     [](Scene& s) {
       (void)s.hit(kButton);
       s.find("Panel").get<LayoutBox>()->set_anchored_position({0.f, -500.f});
     },
     kButton, "Back"},
};

class PressTargetTest : public ::testing::TestWithParam<PressCase> {};

TEST_P(PressTargetTest, APressReachesTheTopmostGraphicThatCatchesIt) {
  Scene s;
  GetParam().change(s);
  EXPECT_EQ(s.hit(GetParam().at), GetParam().hit) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Cases, PressTargetTest, ::testing::ValuesIn(kCases));

// The kept list holds exactly the graphics that are active and enabled: one that goes and comes
// back is in it once, and a destroyed one leaves it.
TEST(PressTargets, TheListFollowsGraphicsThatComeAndGo) {
  Scene s;
  UiSystem& ui = s.world.service<UiSystem>();
  const std::size_t all = ui.press_targets().size();
  EXPECT_EQ(all, 8u) << "every image the scene made but the hidden sheet";
  Entity& panel = s.find("Panel");
  panel.set_active(false);
  EXPECT_EQ(ui.press_targets().size(), all - 3) << "the panel, its button and its badge";
  panel.set_active(true);
  s.find("Badge").get<Image>()->set_enabled(false);
  s.find("Badge").get<Image>()->set_enabled(true);
  EXPECT_EQ(ui.press_targets().size(), all);
  s.world.destroy(s.find("Badge"));
  s.world.frame(1.f / 60.f);
  EXPECT_EQ(ui.press_targets().size(), all - 1);
  EXPECT_EQ(s.hit(kBadge), "Panel");
}

// A click's listeners are those of its start: one added meanwhile waits for the next emit, one
// cleared meanwhile still runs, and an emit inside a listener runs its own listeners whole.
TEST(EventEmit, ListenersAreThoseOfTheStartAtEveryDepth) {
  Event<> outer, inner;
  std::string log;
  inner.add_listener([&] { log += "i"; });
  inner.add_listener([&] { log += "j"; });
  outer.add_listener([&] {
    log += "a";
    outer.add_listener([&] { log += "n"; });
    inner.emit();
  });
  outer.add_listener([&] {
    log += "b";
    outer.remove_all_listeners();
  });
  outer.add_listener([&] { log += "c"; });
  outer.emit();
  EXPECT_EQ(log, "aijbc");
  log.clear();
  outer.emit();
  EXPECT_EQ(log, "") << "cleared by the first emit";
  outer.add_listener([&] { log += "x"; });
  outer.emit();
  outer.emit();
  EXPECT_EQ(log, "xx");
}

}  // namespace
}  // namespace sd::ui
