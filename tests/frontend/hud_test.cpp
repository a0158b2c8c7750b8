// The level's HUD: the shield and ultimate counts fit their buttons up to 999 and show "999+"
// above, and in endless mode the HUD names the mode and counts the waves across the scripts that
// follow one another, instead of showing the level number.
#include <algorithm>
#include <string>
#include <vector>

#include "common/results_fixture.hpp"
#include "frontend/hud.hpp"
#include "frontend/pause.hpp"
#include "platform/input/input.hpp"
#include "platform/sdl/sdl_text.hpp"
#include "play/boss_banner.hpp"

namespace sd::test {
namespace {

class HudTest : public ResultsFixture {
protected:
  ui::Text& text(const char* name) {
    Entity* e = w.find(name);
    EXPECT_NE(e, nullptr) << name;
    return *e->get<ui::Text>();
  }
  // A count label of the "Protect" or "Ultimate" button.
  ui::Text& count(const char* button_name) {
    Entity* b = w.find(button_name);
    EXPECT_NE(b, nullptr) << button_name;
    return *b->find_child("Count")->get<ui::Text>();
  }
  void fire_ultimate() { w.find("Ultimate")->get<ui::Button>()->on_click.emit(); }
};

struct CountRow {
  int owned;
  const char* shown;
  const char* after_use;
};
class CountLabels : public HudTest, public ::testing::WithParamInterface<CountRow> {};

TEST_P(CountLabels, ShowTheCountUpToNineHundredNinetyNine) {
  const CountRow& row = GetParam();
  script(1, "0,0,0");
  pref("Itemprotect", row.owned);
  pref("Itemulti", row.owned);
  build();
  EXPECT_EQ(count("Protect").text, row.shown);
  EXPECT_EQ(count("Ultimate").text, row.shown);
  hb().Showprotected();
  fire_ultimate();
  EXPECT_EQ(count("Protect").text, row.after_use);
  EXPECT_EQ(count("Ultimate").text, row.after_use);
  EXPECT_EQ(hb().protect, row.owned - 1) << "the count itself is kept whole";
  EXPECT_EQ(w.service<Prefs>().get_int("Itemulti", -1), row.owned - 1);
}

INSTANTIATE_TEST_SUITE_P(Counts, CountLabels,
                         ::testing::Values(CountRow{1, "1", "0"}, CountRow{999, "999", "998"},
                                           CountRow{1000, "999+", "999"}, CountRow{2500, "999+", "999+"}));

// Drawn with the game's own font at the reference size: "999" and "999+" lie within the count
// label, and the label within its button.
TEST_F(HudTest, TheWidestCountsFitInsideTheirButtons) {
  const std::string fonts = std::string(STARDRIFT_SOURCE_ASSETS) + "/fonts/";
  auto& ttf = static_cast<sdl::TtfText&>(w.set_service<TextRasterizer>(
      std::make_unique<sdl::TtfText>(fonts + "DejaVuSans.ttf", fonts + "DejaVuSans-Bold.ttf")));
  ASSERT_TRUE(ttf.ready());
  script(1, "0,0,0");
  build();
  struct Box {
    float x0, y0, x1, y1;
  };
  auto box_of = [](const Entity& e) {
    const ui::Rect r = e.get<ui::LayoutBox>()->pixel_box();
    return Box{r.min.x, r.min.y, r.max.x, r.max.y};
  };
  for (const char* name : {"Protect", "Ultimate"}) {
    SCOPED_TRACE(name);
    ui::Text& label = count(name);
    const Box button = box_of(*w.find(name));
    const Box slot = box_of(label.entity());
    EXPECT_GE(slot.x0, button.x0);
    EXPECT_LE(slot.x1, button.x1);
    EXPECT_GE(slot.y0, button.y0);
    EXPECT_LE(slot.y1, button.y1);
    for (const char* shown : {"999", "999+"}) {
      label.text = shown;
      const auto& tex = label.texture_for(w, 1.f, 0.f);  // the view is the reference canvas: 1 pixel per unit
      ASSERT_TRUE(tex->image().has_pixels());
      EXPECT_LE(static_cast<float>(tex->width()), slot.x1 - slot.x0) << shown;
      EXPECT_LE(static_cast<float>(tex->height()), slot.y1 - slot.y0 + 6.f) << shown;
    }
  }
}

TEST_F(HudTest, NormalModeShowsTheLevel) {
  script(4, "0,0,0");
  pref("levelgame", 4);
  build();
  EXPECT_EQ(text("LevelCaption").text, "LEVEL");
  EXPECT_EQ(text("Level").text, "4");
  EXPECT_EQ(w.find("ModeCaption"), nullptr);
  EXPECT_EQ(w.find_component<WaveCounter>(), nullptr);
}

// Endless scripts of two waves each: the HUD counts 1, 2, then 3 for the first wave of the next
// script (which the spawner numbers from 0 again); the pause popup names the mode and the wave.
TEST_F(HudTest, EndlessModeShowsTheWaveOfTheRunAcrossScripts) {
  for (int n = 1; n <= 40; ++n) script(n, "0,0,0-0,0,0");
  pref("levelgame", 4);
  pref("EL", 1);
  pref("Itemulti", 10);
  build();
  EXPECT_EQ(text("ModeCaption").text, "ENDLESS");
  EXPECT_EQ(text("LevelCaption").text, "WAVE");
  ui::Text& wave = text("Level");
  EXPECT_EQ(wave.text, "1") << "never the level number";
  for (int expect = 2; expect <= 5; ++expect) {
    frame(20);
    const int before = SpawnEnemyPath::Ins->tong;
    fire_ultimate();
    // The blast's front reaches the whole wave within its spread over the view.
    const UltimateBlast& blast = *w.find("Ultimate")->get<UltimateBlast>();
    for (int f = 0; f < 40 && blast.spreading(); ++f) frame();
    ASSERT_FALSE(blast.spreading());
    (void)before;
    frame(3);
    EXPECT_EQ(wave.text, std::to_string(expect));
  }
  EXPECT_EQ(SpawnEnemyPath::Ins->_indexTurnEnemy, 1) << "the third script's first wave";

  Pause* pause = w.find_component<Pause>();
  ASSERT_NE(pause, nullptr);
  pause->PauseScreen();
  EXPECT_EQ(pause->ShowLevel->text, "Endless: wave 5");
}

// A three-wave level: the row reads WAVE 1/3 from the start (the wave to come), then the wave in
// play as the ultimate clears each one, and stays at 3/3 once the last is through.
TEST_F(HudTest, NormalModeShowsTheWaveInPlayOfTheScriptsWaves) {
  script(4, "0,0,0-0,0,0-0,0,0");
  pref("levelgame", 4);
  pref("Itemulti", 10);
  build();
  EXPECT_EQ(text("WaveCaption").text, "WAVE");
  ui::Text& wave = text("Wave");
  EXPECT_EQ(wave.text, "1/3");
  for (const char* expect : {"2/3", "3/3", "3/3"}) {
    frame(20);
    fire_ultimate();
    const UltimateBlast& blast = *w.find("Ultimate")->get<UltimateBlast>();
    for (int f = 0; f < 40 && blast.spreading(); ++f) frame();
    frame(3);
    EXPECT_EQ(wave.text, expect);
  }
  EXPECT_EQ(text("Level").text, "4") << "the level number stays beside it";
}

// The number beside the bar follows the health the bar shows, rounded up and never below 0.
TEST_F(HudTest, TheHealthNumberFollowsTheHealth) {
  script(1, "0,0,0");
  build();
  ui::Text& health = text("Health");
  EXPECT_EQ(health.text, "100");
  struct Row {
    float health;
    const char* shown;
  };
  for (const Row& r : {Row{64.2f, "65"}, Row{65.f, "65"}, Row{0.3f, "1"}, Row{0.f, "0"}, Row{-12.f, "0"}}) {
    gc().cur_Health = r.health;
    frame();
    EXPECT_EQ(health.text, r.shown) << r.health;
    EXPECT_EQ(w.find_component<HealthNumber>()->shown(), std::stoi(r.shown));
  }
}

// The boss warning shows at an arrival, lets presses through to the ship and hides again after
// its time; a second arrival while it shows starts the time again.
TEST_F(HudTest, TheBossWarningShowsForAWhileAndTakesNoPresses) {
  script(1, "0,0,0");
  build();
  BossBanner* banner = BossBanner::Instance.get();
  ASSERT_NE(banner, nullptr);
  Entity* panel = banner->panel.get();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->active_in_tree());
  banner->announce();
  frame();
  EXPECT_TRUE(panel->active_in_tree());
  int drawn = 0;
  std::vector<const Entity*> open{panel};
  while (!open.empty()) {
    const Entity* e = open.back();
    open.pop_back();
    for (const Transform* c : e->transform().children()) open.push_back(&c->entity());
    const ui::Graphic* g = e->get<ui::Image>();
    if (!g) g = e->get<ui::Text>();
    if (!g) continue;
    ++drawn;
    EXPECT_FALSE(g->catches_pointer) << e->name;
  }
  EXPECT_GE(drawn, 3) << "the strip and its two lines";
  seconds(banner->seconds - 1.f);
  banner->announce();  // another arrives
  seconds(banner->seconds - 0.2f);
  EXPECT_TRUE(panel->active_in_tree()) << "the time started again";
  seconds(0.4f);
  EXPECT_FALSE(panel->active_in_tree());
  EXPECT_EQ(banner->announced(), 2);
}

}  // namespace
}  // namespace sd::test
