// Every panel of every scene, opened as a player opens it: nothing on a panel lies outside it, and
// no two of its buttons, sliders or switches overlap. The panels are the menu's settings and quit
// prompt, the map's shop, and the level's pause, win and loss popups. The ribbon that carries a
// panel's title sits across its top edge on purpose and is not held to the panel, but nothing
// drawn over the popup may cover it or the panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/game_world.hpp"
#include "common/temp_dir.hpp"
#include "content/content.hpp"
#include "content/ui_kit.hpp"
#include "platform/input/input.hpp"
#include "platform/storage/data_folder.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/resources.hpp"
#include "platform/ui/ui.hpp"
#include "words/scenes.hpp"

namespace sd::test {
namespace {

struct Box {
  float x0, y0, x1, y1;
  bool inside(const Box& o, float slack) const {
    return x0 >= o.x0 - slack && y0 >= o.y0 - slack && x1 <= o.x1 + slack && y1 <= o.y1 + slack;
  }
  bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

Box box_of(const Entity& e) {
  const ui::Rect r = e.get<ui::LayoutBox>()->pixel_box();
  return Box{r.min.x, r.min.y, r.max.x, r.max.y};
}

bool interactive(const Entity& e) {
  const ui::Button* b = e.get<ui::Button>();
  const ui::Slider* s = e.get<ui::Slider>();
  return (b && b->enabled()) || (s && s->enabled());
}

// What the walk found wrong on one panel, one line a fault.
std::vector<std::string> faults_of(const Entity& panel) {
  std::vector<std::string> faults;
  const Box outline = box_of(panel);
  std::vector<const Entity*> controls;
  std::vector<const Entity*> todo;
  for (const Transform* t : panel.transform().children()) todo.push_back(&t->entity());
  while (!todo.empty()) {
    const Entity* e = todo.back();
    todo.pop_back();
    if (!e->active_in_tree() || !e->get<ui::LayoutBox>()) continue;
    if (e->parent() == &panel && e->name == "Title") continue;  // the ribbon across the top edge
    if (!box_of(*e).inside(outline, 0.5f)) faults.push_back(e->name + " lies outside the panel");
    if (interactive(*e)) controls.push_back(e);
    for (const Transform* t : e->transform().children()) todo.push_back(&t->entity());
  }
  for (std::size_t i = 0; i < controls.size(); ++i)
    for (std::size_t j = i + 1; j < controls.size(); ++j)
      if (box_of(*controls[i]).overlaps(box_of(*controls[j])))
        faults.push_back(controls[i]->name + " overlaps " + controls[j]->name);
  return faults;
}

struct PanelCase {
  const char* scene;
  const char* root;  // the entity that shows the panel (its child "Panel" is the panel)
  int min_controls;  // buttons, sliders and switches it holds at the least
};

const PanelCase kPanels[] = {
    {kMenuScene, "Amthanh", 5},     {kMenuScene, "QuitPrompt", 2}, {kMapScene, "ShopPanel", 4},
    {kLevelScene, "PopupPause", 3}, {kLevelScene, "PopupWin", 3},  {kLevelScene, "PopupLost", 2},
};

// The entity of that name, shown or hidden.
Entity* any_named(const World& w, const char* name) {
  for (Entity* e : w.entities())
    if (e && e->name == name) return e;
  return nullptr;
}

class PanelLayoutTest : public GameWorldTest {
protected:
  void SetUp() override {
    GameWorldTest::SetUp();
    if (HasFatalFailure()) return;
    w.service<Prefs>().set_int("levelgame", 1);
    w.service<Prefs>().set_int("EL", 0);
    content::register_scenes(w);
  }
  void frame(int n) {
    for (int i = 0; i < n; ++i) {
      w.service<Input>().begin_frame();
      w.frame(1.f / 60.f);
    }
  }
};

TEST_F(PanelLayoutTest, EveryPanelHoldsItsChildrenAndNoControlsOverlap) {
  for (const PanelCase& c : kPanels) {
    SCOPED_TRACE(std::string(c.scene) + " / " + c.root);
    ASSERT_TRUE(w.load_scene(c.scene));
    frame(2);
    Entity* root = any_named(w, c.root);
    ASSERT_NE(root, nullptr);
    root->set_active(true);
    frame(40);  // past the panels' grow-in
    Entity* panel = root->find_child("Panel");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->active_in_tree());
    int controls = 0;
    std::vector<const Entity*> todo{panel};
    while (!todo.empty()) {
      const Entity* e = todo.back();
      todo.pop_back();
      if (e->active_in_tree() && interactive(*e)) ++controls;
      for (const Transform* t : e->transform().children()) todo.push_back(&t->entity());
    }
    EXPECT_GE(controls, c.min_controls) << "the walk did not reach the panel's controls";
    for (const std::string& f : faults_of(*panel)) ADD_FAILURE() << f;
    // Nothing drawn over the popup on its canvas (the map's top bar) covers the panel or its ribbon.
    Box whole = box_of(*panel);
    if (const Entity* ribbon = panel->find_child("Title")) {
      const Box r = box_of(*ribbon);
      whole = {std::min(whole.x0, r.x0), std::min(whole.y0, r.y0), std::max(whole.x1, r.x1), std::max(whole.y1, r.y1)};
    }
    if (!whole.inside(box_of(*root), 0.5f)) ADD_FAILURE() << "the panel reaches out of the view";
    bool over = false;
    for (const Transform* t : root->parent()->transform().children()) {
      const Entity& e = t->entity();
      if (&e == root) over = true;
      if (&e == root || !over || !e.active_in_tree() || !e.get<ui::LayoutBox>()) continue;
      if (box_of(e).overlaps(whole)) ADD_FAILURE() << e.name << " covers the panel";
    }
  }
}

// What is wrong with the captions of the buttons under `root`: a caption whose text (bold,
// about kBoldAdvance of its size a character) does not fit its room with the margin, a room that
// reaches out of its button, or one that runs to the far edge of a button with an icon.
std::vector<std::string> caption_faults(const Entity& root) {
  std::vector<std::string> faults;
  std::vector<const Entity*> todo{&root};
  while (!todo.empty()) {
    const Entity* e = todo.back();
    todo.pop_back();
    for (const Transform* t : e->transform().children()) todo.push_back(&t->entity());
    if (!e->active_in_tree() || !e->get<ui::Button>()) continue;
    const Entity* caption = e->find_child("Caption");
    const ui::Text* text = caption ? caption->get<ui::Text>() : nullptr;
    if (!text || text->text.empty()) continue;
    const ui::LayoutBox& own = *e->get<ui::LayoutBox>();
    const Box button = box_of(*e), room = box_of(*caption);
    const float scale = (button.x1 - button.x0) / own.extra_size.x;  // view pixels a canvas unit
    const float margin = content::kCaptionMargin * scale - 0.5f;
    const float width = content::kBoldAdvance * text->font_size * scale * static_cast<float>(text->text.size());
    const std::string name = e->name + " (\"" + text->text + "\")";
    if (width > room.x1 - room.x0 - 2.f * margin) faults.push_back(name + ": the caption does not fit its room");
    if (!room.inside(button, 0.5f)) faults.push_back(name + ": the caption's room reaches out of the button");
    if (e->find_child("Icon") && room.x1 > button.x1 - 12.f * scale)
      faults.push_back(name + ": the caption runs to the button's far edge");
  }
  return faults;
}

// Every button's caption on every panel, and on the menu's face, sits centred in its room with
// space to spare: the shop's prices ("1000") and the popups' RETRY among them.
TEST_F(PanelLayoutTest, CaptionsFitTheirButtonsWithRoomToSpare) {
  for (const PanelCase& c : kPanels) {
    SCOPED_TRACE(std::string(c.scene) + " / " + c.root);
    ASSERT_TRUE(w.load_scene(c.scene));
    frame(2);
    Entity* root = any_named(w, c.root);
    ASSERT_NE(root, nullptr);
    root->set_active(true);
    frame(40);
    for (const std::string& f : caption_faults(*root)) ADD_FAILURE() << f;
  }
  ASSERT_TRUE(w.load_scene(kMenuScene));
  frame(2);
  for (const std::string& f : caption_faults(*w.find("Canvas"))) ADD_FAILURE() << f;
}

// The check sees a caption that runs to its button's edge, as one set beside an icon without a
// far margin did.
TEST_F(PanelLayoutTest, TheCaptionCheckCatchesACaptionAtTheFarEdge) {
  ASSERT_TRUE(w.load_scene(kLevelScene));
  frame(2);
  Entity* root = any_named(w, "PopupWin");
  ASSERT_NE(root, nullptr);
  root->set_active(true);
  frame(40);
  ASSERT_TRUE(caption_faults(*root).empty());
  Entity* retry = root->find_child("Panel")->find_child("Restart");
  ASSERT_NE(retry, nullptr);
  retry->find_child("Caption")->get<ui::LayoutBox>()->stretch(64.f, 0.f, 0.f, 0.f);
  const std::vector<std::string> faults = caption_faults(*root);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("far edge"), std::string::npos) << faults[0];
}

// The quit prompt hides the menu's PLAY whole: no edge of it shows beside the question.
TEST_F(PanelLayoutTest, TheQuitPromptCoversPlay) {
  ASSERT_TRUE(w.load_scene(kMenuScene));
  frame(2);
  Entity* prompt = any_named(w, "QuitPrompt");
  ASSERT_NE(prompt, nullptr);
  prompt->set_active(true);
  frame(40);
  const Entity* play = w.find("Play");
  const Entity* panel = prompt->find_child("Panel");
  ASSERT_NE(play, nullptr);
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(box_of(*play).inside(box_of(*panel), 0.f));
}

// The walk itself catches both faults: a button moved half off the panel and one moved onto
// another.
TEST_F(PanelLayoutTest, TheWalkCatchesAControlOffThePanelAndOneOnAnother) {
  ASSERT_TRUE(w.load_scene(kLevelScene));
  frame(2);
  Entity* root = any_named(w, "PopupLost");
  ASSERT_NE(root, nullptr);
  root->set_active(true);
  frame(40);
  Entity* panel = root->find_child("Panel");
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(faults_of(*panel).empty());
  Entity* restart = panel->find_child("Restart");
  Entity* map = panel->find_child("Map");
  ASSERT_NE(restart, nullptr);
  ASSERT_NE(map, nullptr);
  ui::LayoutBox& box = *map->get<ui::LayoutBox>();
  const Vec2 was = box.anchored_position();
  box.set_anchored_position(restart->get<ui::LayoutBox>()->anchored_position());
  std::vector<std::string> faults = faults_of(*panel);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("overlaps"), std::string::npos) << faults[0];
  box.set_anchored_position(was + Vec2{0.f, -2000.f});
  faults = faults_of(*panel);
  EXPECT_TRUE(std::any_of(faults.begin(), faults.end(),
                          [](const std::string& f) { return f == "Map lies outside the panel"; }));
}

}  // namespace
}  // namespace sd::test
