// The game's level map as a player meets it: locks, stars, rings, the marker, the list file kept
// in step with the 60 buttons, starting levels, scrolling, and the way back to the menu.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "common/play_log.hpp"
#include "content/content.hpp"
#include "frontend/map_fixture.hpp"
#include "frontend/toast.hpp"
#include "platform/storage/files.hpp"
#include "words/pref_keys.hpp"

namespace sd::test {
namespace {

class Map : public MapFixture {
protected:
  // Every level's face, ring and path pieces for a "MaxLevel" of m, by the map's rules.
  void expect_painted(int m) {
    const LevelController& lc = map();
    for (int level = 1; level <= content::kMapLevels; ++level) {
      SCOPED_TRACE("level " + std::to_string(level));
      const bool boss = level % 5 == 0;
      const Sprite* want = level > m    ? lc.lvlock.get()
                           : boss       ? lc.lvboss.get()
                           : level == m ? lc.lvcurrent.get()
                                        : lc.Lvopen.get();
      EXPECT_EQ(face(level), want);
      const bool has_ring = level <= m && (boss || level == m);
      EXPECT_EQ(ring_shown(level), has_ring);
      if (has_ring) {
        EXPECT_EQ(ring(level), boss ? lc.RotateBoss.get() : lc.RotateCur.get());
      }
      for (const Ref<ui::Image>& dot : item(level).Line)
        EXPECT_EQ(dot->sprite.get(), level > m ? lc.LineLock.get() : lc.LineUnLock.get());
      // The face's element takes the sprite's own size.
      EXPECT_EQ(button(level).get<ui::LayoutBox>()->extra_size, button(level).get<ui::Image>()->native_size());
    }
  }
};

TEST_F(Map, AFreshInstallMakesSixtyNewRecordsAndShowsLevelOneAsCurrent) {
  open_map();
  frame(3);
  const std::optional<LevelList> disk = list_on_disk();
  ASSERT_TRUE(disk);
  EXPECT_EQ(*disk, LevelList(60, LevelInfor(-1, 0)));
  EXPECT_EQ(map_builds, 1) << "a fresh list needs no reload";
  ASSERT_EQ(map().Levels.size(), 60u);
  expect_painted(1);
  for (int level = 1; level <= 60; ++level) {
    EXPECT_EQ(stars(level), std::make_pair(0, 0)) << level;
    EXPECT_EQ(shown(item(level).text), level == 1) << level;
    EXPECT_EQ(button(level).name, std::to_string(level));
  }
  ASSERT_NE(marker(), nullptr);
  EXPECT_EQ(marker()->parent(), &button(1));
  EXPECT_EQ(marker()->get<ui::LayoutBox>()->anchored_position(), Vec2(0.f, 80.f));
  // Every record of the list belongs to a button of the 60 level scripts' map.
  EXPECT_EQ(map().Levels.size(), static_cast<std::size_t>(content::kMapLevels));
}

// A stored MaxLevel below 1 once locked every level, level 1 included, without a word: the map
// counts it as 1 and says so.
TEST_F(Map, AMaxLevelBelowOneCountsAsOneWithANote) {
  for (const int stored : {0, -1, -2147483647 - 1}) {
    pref("MaxLevel", stored);
    testing::internal::CaptureStderr();
    open_map();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("stardrift: note: MaxLevel is " + std::to_string(stored) + ", below 1"), std::string::npos)
        << err;
    EXPECT_EQ(face(1), map().lvcurrent.get()) << stored;
    EXPECT_EQ(face(2), map().lvlock.get()) << stored;
    EXPECT_TRUE(shown(item(1).text)) << stored;
    EXPECT_FALSE(shown(item(2).text)) << stored;
  }
}

TEST_F(Map, MaxLevelSevenShowsDoneLevelsTheFirstBossAndTheCurrentLevel) {
  pref("MaxLevel", 7);
  open_map();
  expect_painted(7);
  EXPECT_EQ(face(5), map().lvboss.get());
  EXPECT_EQ(face(7), map().lvcurrent.get());
  EXPECT_EQ(face(8), map().lvlock.get());
  EXPECT_EQ(marker()->parent(), &button(7));
  for (int level : {1, 6, 7}) EXPECT_TRUE(shown(item(level).text)) << level;
  EXPECT_FALSE(shown(item(8).text));
}

TEST_F(Map, MaxLevelTenMakesTheBossButtonTheCurrentOneWithItsBossRing) {
  pref("MaxLevel", 10);
  open_map();
  expect_painted(10);
  EXPECT_EQ(face(10), map().lvboss.get());
  EXPECT_TRUE(ring_shown(10));
  EXPECT_EQ(ring(10), map().RotateBoss.get());
  EXPECT_EQ(marker()->parent(), &button(10));
}

TEST_F(Map, AfterTheLastLevelNoButtonTakesTheMarker) {
  pref("MaxLevel", 61);
  open_map();
  Entity* m = marker();
  ASSERT_NE(m, nullptr);
  Entity* placed = m->parent();
  const Vec2 where = m->get<ui::LayoutBox>()->anchored_position();
  frame(5);
  expect_painted(61);
  EXPECT_EQ(m->parent(), placed);
  EXPECT_EQ(m->parent()->name, "Content") << "the marker stays where the scene puts it";
  EXPECT_EQ(m->get<ui::LayoutBox>()->anchored_position(), where);
}

TEST_F(Map, StarImagesFollowTheRecords) {
  LevelList list(60);
  list[0].NumStar = 2;
  list[1].NumStar = 0;
  list[2].NumStar = -1;
  list[3].NumStar = 3;
  list[4].NumStar = 9;  // more than a record can earn: three on
  write_list(list);
  pref("MaxLevel", 6);
  open_map();
  EXPECT_EQ(stars(1), std::make_pair(2, 1));
  EXPECT_EQ(stars(2), std::make_pair(0, 3));
  EXPECT_EQ(stars(3), std::make_pair(0, 0));
  EXPECT_EQ(stars(4), std::make_pair(3, 0));
  EXPECT_EQ(stars(5), std::make_pair(3, 0));
  EXPECT_EQ(stars(6), std::make_pair(0, 0));
  EXPECT_EQ(w.find("Stars")->find_child("Count")->get<ui::Text>()->text, "8 / 180");
}

TEST_F(Map, ALockedButtonDoesNothingAndAnOpenOneStartsItsLevel) {
  pref("MaxLevel", 3);
  pref("EL", 1);  // the map was reached from an endless game's popup
  open_map();
  w.time().time_scale = 0.f;  // the map's buttons work while time stands still
  click(button(5));
  frame();
  EXPECT_EQ(w.scene_name(), kMapScene);
  EXPECT_FALSE(stored("levelgame"));
  EXPECT_FALSE(stored("statusDan"));
  EXPECT_EQ(w.time().time_scale, 0.f);

  click(button(3));
  EXPECT_EQ(w.time().time_scale, 1.f);
  EXPECT_EQ(stored("levelgame"), 3);
  EXPECT_EQ(stored("statusDan"), 1);
  EXPECT_EQ(stored("EL"), 0) << "a level chosen on the map plays that level, not endless mode";
  frame();
  EXPECT_EQ(w.scene_name(), kLevelScene);
  EXPECT_EQ(level_builds, 1);
}

// A locked level answers a tap with its knock, on the interface bus; an open one with the click.
TEST_F(Map, ALockedLevelKnocksAndAnOpenOneClicks) {
  PlayLog& log = PlayLog::install(w);
  pref("MaxLevel", 3);
  open_map();
  log.starts.clear();
  click(button(4));
  click(button(5));
  frame();
  ASSERT_EQ(log.count("LockedLevel"), 2);
  EXPECT_EQ(log.count("button"), 0) << "the knock only";
  EXPECT_EQ(log.of("LockedLevel")[0].bus, Bus::Interface);
  EXPECT_EQ(w.scene_name(), kMapScene);
  click(button(3));
  EXPECT_EQ(log.count("button"), 1);
  EXPECT_EQ(log.of("button")[0].bus, Bus::Interface);
  EXPECT_EQ(log.count("LockedLevel"), 2);
}

// A locked level also says which win opens it, and shakes sideways once, coming back to where
// it stood; an open one says nothing.
TEST_F(Map, ALockedLevelSaysWhichWinOpensItAndShakes) {
  pref("MaxLevel", 3);
  open_map();
  Entity& locked = button(7);
  const Vec3 home = locked.transform().local_position();
  click(locked);
  const ToastLog& toasts = w.service<ToastLog>();
  ASSERT_EQ(toasts.shown.size(), 1u);
  EXPECT_EQ(toasts.shown[0], "Win level 6 to open level 7");
  ASSERT_TRUE(item(7).shaking());
  float widest = 0.f;
  for (int i = 0; i < 10; ++i) {
    frame();
    widest = std::max(widest, std::abs(locked.transform().local_position().x - home.x));
  }
  EXPECT_GT(widest, 3.f) << "the shake shows";
  click(locked);  // a second tap during the shake does not move its still point
  frame(static_cast<int>(ItemLevelCs::kShakeTime * 60.f) + 2);
  EXPECT_FALSE(item(7).shaking());
  EXPECT_EQ(locked.transform().local_position(), home);
  EXPECT_EQ(toasts.shown.size(), 2u);
  click(button(2));
  EXPECT_EQ(toasts.shown.size(), 2u);
}

TEST_F(Map, AListFromAFortyButtonMapGrowsToSixtyAndTheMapReloadsOnce) {
  LevelList old(40);
  old[0].NumStar = 3;
  old[39] = LevelInfor(1, 0);
  write_list(old);
  pref("MaxLevel", 41);
  open_map();
  const std::optional<LevelList> disk = list_on_disk();
  ASSERT_TRUE(disk);
  ASSERT_EQ(disk->size(), 60u);
  for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ((*disk)[i], old[i]) << i;
  for (std::size_t i = 40; i < 60; ++i) EXPECT_EQ((*disk)[i], LevelInfor(-1, 0)) << i;
  frame(4);
  EXPECT_EQ(map_builds, 2);
  EXPECT_EQ(w.scene_index(), 1);
  ASSERT_EQ(map().Levels.size(), 60u) << "the reloaded map sets every button up";
  EXPECT_EQ(stars(1), std::make_pair(3, 0));
  EXPECT_EQ(stars(40), std::make_pair(1, 2));
  EXPECT_EQ(marker()->parent(), &button(41));
}

TEST_F(Map, AShortListThatCannotBeSavedSetsTheMapUpFromMemoryInsteadOfReloadingForEver) {
  write_list(LevelList(40));
  ASSERT_TRUE(files::set_fault_plan("error=EIO"));  // every save fails
  open_map();
  frame(5);
  files::set_fault_plan("");
  EXPECT_EQ(map_builds, 1);
  ASSERT_EQ(map().Levels.size(), 60u);
  EXPECT_EQ(map().LevelsInfor.size(), 60u);
  EXPECT_EQ(list_on_disk()->size(), 40u);
  for (int level : {1, 40, 41, 60}) EXPECT_EQ(button(level).name, std::to_string(level));
}

TEST_F(Map, BossLabelsAreHiddenUpToFortyOnceUnlockedAndKeptFromFortyFive) {
  pref("MaxLevel", 46);
  open_map();
  for (int level : {5, 20, 35, 40}) {
    EXPECT_FALSE(shown(item(level).text)) << level;
    EXPECT_FALSE(shown(item(level).box)) << level;
  }
  for (int level : {41, 45, 46}) {
    EXPECT_TRUE(shown(item(level).text)) << level;
    EXPECT_TRUE(shown(item(level).box)) << level;
  }
  EXPECT_EQ(item(45).Content->text, "45");
}

TEST_F(Map, ALockedFortyHidesItsNumberButKeepsItsFrame) {
  pref("MaxLevel", 39);
  open_map();
  EXPECT_FALSE(shown(item(40).text));
  EXPECT_TRUE(shown(item(40).box));
}

TEST_F(Map, TheSKeySavesTheListAsItIsInMemory) {
  open_map();
  map().LevelsInfor[4].NumStar = 2;
  EXPECT_EQ((*list_on_disk())[4].NumStar, -1);
  press_key(Key::S);
  EXPECT_EQ((*list_on_disk())[4].NumStar, 2);
}

// A valid list far longer than the map (760,000 records) once made the map open take seconds:
// every one of the sixty buttons decoded the whole file again. It is decoded once now, the
// buttons show their records, and what lies beyond the last level is kept: a later save of the
// map writes every record back unchanged.
TEST_F(Map, AVeryLongListIsDecodedOnceAndItsRecordsBeyondTheLevelsSurviveASave) {
  LevelList long_list;
  long_list.reserve(760000);
  for (int i = 0; i < 760000; ++i) long_list.emplace_back(i < 60 ? i % 4 : i % 5 - 1, i);
  write_list(long_list);
  const int reads_before = w.service<ListFiles>().decoded_reads;
  open_map();
  frame(2);
  EXPECT_EQ(map_builds, 1);
  EXPECT_EQ(w.service<ListFiles>().decoded_reads - reads_before, 1)
      << "one decode for the controller and sixty buttons";
  for (int level = 1; level <= 60; ++level) EXPECT_EQ(stars(level).first, (level - 1) % 4) << level;
  EXPECT_EQ(map().LevelsInfor.size(), long_list.size()) << "the records beyond the levels are kept";

  press_key(Key::S);
  EXPECT_EQ(list_on_disk(), long_list) << "every record written back as it was";

  // The file changes on disk (another copy of the game saves a shorter list): the next read
  // decodes it again rather than give the old copy.
  ReadWriteFile::SaveList(LevelList(3, LevelInfor(2, 900)), "score");
  EXPECT_EQ(ReadWriteFile::ReadList("score"), LevelList(3, LevelInfor(2, 900)));
  test::spit(dir.file("score.sk"), encode_level_list(LevelList(4, LevelInfor(1, 10))));
  EXPECT_EQ(ReadWriteFile::ReadList("score"), LevelList(4, LevelInfor(1, 10)));
  EXPECT_EQ(ReadWriteFile::ReadList("score", 2), LevelList(2, LevelInfor(1, 10)));
}

TEST_F(Map, TheMapOpensScrolledToTheCurrentLevel) {
  struct Case {
    int max_level;
    int in_view;
    float position;  // -1: somewhere between the ends
  };
  for (const Case c : {Case{1, 1, 0.f}, Case{30, 30, -1.f}, Case{61, 60, 1.f}}) {
    SCOPED_TRACE("MaxLevel " + std::to_string(c.max_level));
    pref("MaxLevel", c.max_level);
    open_map();
    ui::ScrollView& view = *w.find("MapView")->get<ui::ScrollView>();
    const float v = view.vertical_normalized_position();
    if (c.position >= 0.f) {
      EXPECT_NEAR(v, c.position, 1e-4f);
    } else {
      EXPECT_TRUE(v > 0.05f && v < 0.95f) << v;
    }
    // The button's centre lies in the open part of the screen, between the two bars.
    const float y = centre_of(button(c.in_view)).y;
    EXPECT_GT(y, 150.f);
    EXPECT_LT(y, 1280.f - 150.f);
    if (c.position < 0.f) {
      EXPECT_NEAR(y, 640.f, 1.f) << "in the middle when the ends allow";
    }
    // The background moved with the opening scroll.
    const ScrollLevel& bg = *w.find("Background")->get<ScrollLevel>();
    EXPECT_NEAR(bg.IMG->material->texture_offset.y, v, 1e-5f);
    EXPECT_EQ(bg.IMG->material->texture_offset.x, 0.f);
    EXPECT_TRUE(bg.IMG->sprite->texture->repeat) << "an offset picture wraps round";
  }
}

TEST_F(Map, DraggingWithInertiaAndTheWheelScrollTheMapAndTheBackgroundFollows) {
  pref("MaxLevel", 30);
  open_map();
  ui::ScrollView& view = *w.find("MapView")->get<ui::ScrollView>();
  const ScrollLevel& bg = *w.find("Background")->get<ScrollLevel>();
  const float start = view.vertical_normalized_position();
  // A quick upward flick in empty sky, then let go.
  input().begin_frame();
  input().move_mouse({80.f, 900.f});
  input().press_mouse(0);
  w.frame(1.f / 60.f);
  for (int k = 1; k <= 6; ++k) {
    input().begin_frame();
    input().move_mouse({80.f, 900.f - 40.f * static_cast<float>(k)});
    w.frame(1.f / 60.f);
  }
  input().begin_frame();
  input().release_mouse(0);
  w.frame(1.f / 60.f);
  const float released = view.vertical_normalized_position();
  EXPECT_LT(released, start) << "dragging the map up shows lower levels";
  frame(10);
  EXPECT_LT(view.vertical_normalized_position(), released) << "it glides on after the release";
  EXPECT_EQ(w.scene_name(), kMapScene) << "a drag over the map starts nothing";

  frame(200);
  const float settled = view.vertical_normalized_position();
  input().begin_frame();
  input().move_mouse({360.f, 640.f});
  input().scroll(3.f);
  w.frame(1.f / 60.f);
  EXPECT_GT(view.vertical_normalized_position(), settled);
  frame();
  EXPECT_NEAR(bg.IMG->material->texture_offset.y, view.vertical_normalized_position(), 1e-4f);
  EXPECT_NEAR(bg.delta.y, view.vertical_normalized_position() - settled, 1e-4f);
}

TEST_F(Map, TheBackButtonAndTheBackKeyReturnToTheMenuAtFullSpeed) {
  open_map();
  EXPECT_EQ(w.time().time_scale, 1.f);
  click(*w.find("Back"));
  frame();
  EXPECT_EQ(w.scene_name(), kMenuScene);
  EXPECT_EQ(menu_builds, 1);

  w.time().time_scale = 0.f;  // the map opened from a paused level
  open_map();
  EXPECT_EQ(w.time().time_scale, 1.f);
  press_key(Key::Back);
  frame();
  EXPECT_EQ(w.scene_name(), kMenuScene);
}

// The map reloads build index 1 after growing the list: that must be the map itself.
TEST(MapOrder, TheGameRegistersTheMapAtBuildIndexOne) {
  TempDir dir;
  World w;
  w.make_current();
  w.service<DataFolder>().choose(dir.path());
  ASSERT_TRUE(w.service<DataFolder>().prepare());
  w.service<Prefs>().open_in_memory();
  content::register_scenes(w);
  ASSERT_TRUE(w.load_scene(kMapBuildIndex));
  w.apply_scene_change();
  EXPECT_EQ(w.scene_name(), kMapScene);
}

}  // namespace
}  // namespace sd::test
