// The campaign's ending on the level map: due after a win of the last level, shown once by the
// map that opens next with the totals as stored, closed by its button back to the map, and
// played again from the far end of the map once every level is won.
#include "frontend/ending.hpp"
#include "frontend/map_fixture.hpp"
#include "play/campaign_end.hpp"

namespace sd::test {
namespace {

class Ending : public MapFixture {
protected:
  EndingRoll& roll() { return *EndingRoll::Instance; }
  std::string total(const char* name) {
    Entity* e = w.find(name);
    return e ? e->get<ui::Text>()->text : std::string("(hidden)");
  }
};

TEST_F(Ending, AWinOfTheLastLevelShowsTheEndingOnceWithTheTotalsAndItsButtonReturnsToTheMap) {
  pref("MaxLevel", 61);
  pref("Money", 4321);
  pref("ScoreLevel1", 900);
  pref("ScoreLevel60", 2500);
  LevelList list(60, LevelInfor(1, 0));
  list[59] = LevelInfor(3, 0);
  write_list(list);
  w.service<CampaignEnding>().due = true;
  open_map();
  ASSERT_TRUE(EndingRoll::Instance);
  EXPECT_TRUE(roll().playing());
  EXPECT_FALSE(w.service<CampaignEnding>().due) << "taken by the map";
  frame(static_cast<int>(EndingRoll::kBeat * 5.f * 60.f) + 10);  // every part in
  for (const char* part : {"Goal", "Titles", "Totals", "Credits"}) {
    Entity* e = w.find(part);
    EXPECT_TRUE(e && e->active_in_tree()) << part;
  }
  EXPECT_EQ(total("STARSTotal"), "62 / 180");
  EXPECT_EQ(total("COINSTotal"), "4321");
  EXPECT_EQ(total("SCORETotal"), "3400");
  // The screen covers the map: the open level on show under it takes no press meanwhile.
  click(button(60));
  frame();
  EXPECT_EQ(level_builds, 0);
  EXPECT_EQ(w.scene_name(), kMapScene);
  Entity* done = w.find("EndingDone");
  ASSERT_NE(done, nullptr);
  click(*done);
  EXPECT_FALSE(roll().playing());
  EXPECT_EQ(w.scene_name(), kMapScene);
  // The next visit shows the map alone; the far end plays it again on demand.
  open_map();
  EXPECT_FALSE(roll().playing());
  Entity* again = w.find("WatchEnding");
  ASSERT_NE(again, nullptr);
  again->get<ui::Button>()->on_click.emit();
  frame();
  EXPECT_TRUE(roll().playing());
  EXPECT_EQ(roll().plays(), 1);
}

// The back key closes the ending back to the map, as its button does; the next press leaves.
TEST_F(Ending, TheBackKeyClosesTheEndingBeforeItLeavesTheMap) {
  pref("MaxLevel", 61);
  w.service<CampaignEnding>().due = true;
  open_map();
  ASSERT_TRUE(EndingRoll::Instance);
  ASSERT_TRUE(roll().playing());
  press_key(Key::Back);
  frame();
  EXPECT_FALSE(roll().playing());
  EXPECT_EQ(w.scene_name(), kMapScene);
  EXPECT_EQ(menu_builds, 0);
  press_key(Key::Back);
  frame();
  EXPECT_EQ(w.scene_name(), kMenuScene);
}

TEST_F(Ending, BeforeTheLastWinTheMapHasNoEndingToPlay) {
  pref("MaxLevel", 60);
  open_map();
  ASSERT_TRUE(EndingRoll::Instance);
  EXPECT_FALSE(roll().playing());
  EXPECT_EQ(w.find("WatchEnding"), nullptr);
}

}  // namespace
}  // namespace sd::test
