// The map's components on small maps authored here: both arrangements of the buttons (flat and
// in groups), the list file kept in step, buttons whose number cannot be read, the simpler pair
// of components, the background's scroll and the way back.
#include <sys/stat.h>

#include "frontend/map_fixture.hpp"
#include "words/pref_keys.hpp"

namespace sd::test {
namespace {

// Checks the level map's components on scenes authored in code, so that each test decides how the
// buttons are nested and what the stores hold. A test sets `map_builder` and, where it matters,
// the preferences or the list file, and then calls `open_map()`, which loads the scene and runs
// its first frame. That order is needed because the components read the stores while the scene
// starts. `author_map` and `author_simple` build the two kinds of map; the tests then read labels,
// sprites, the list file or the scene name back. A scene change asked for by a button shows only
// after a further frame.
struct Layout {
  bool grouped;
  int groups;     // grouped: how many groups
  int per_group;  // grouped: buttons per group; flat: the number of buttons
  int buttons() const { return grouped ? groups * per_group : per_group; }
};

// GoogleTest finds this by argument-dependent lookup and prints the parameter with it; otherwise a
// failure would show the struct's raw bytes.
void PrintTo(const Layout& l, std::ostream* os) { *os << (l.grouped ? "in groups" : "flat"); }

// A button with the parts ItemLevelCs uses, and two path pieces of its own under `path`.
void author_button(World& w, Entity& parent, Entity& path) {
  Entity& b = ui::create_element(w, "Button", parent);
  b.add<ui::Image>();
  b.add<ui::Button>();
  ItemLevelCs& item = b.add<ItemLevelCs>();
  Entity& ring = ui::create_element(w, "Ring", b);
  item.Rotate = &ring.add<ui::Image>();
  // The ring and the stars start hidden, so one found active later was switched on by the map's
  // own set-up.
  ring.set_active(false);
  item.box = &ui::create_element(w, "Box", b);
  Entity& number = ui::create_element(w, "Number", b);
  item.Content = &number.add<ui::Text>();
  item.text = &number;
  for (int k = 0; k < 3; ++k) {
    Entity& star = ui::create_element(w, "Star", b);
    item.Stars.emplace_back(&star.add<ui::Image>());
    star.set_active(false);
  }
  // The dots of every button share the parent `path`, but each button refers only to its own two:
  // six buttons put twelve dots there.
  for (int k = 0; k < 2; ++k) item.Line.emplace_back(&ui::create_element(w, "Dot", path).add<ui::Image>());
}

void author_map(World& w, const Layout& layout) {
  Entity& sound = w.create("ManagerSound");
  Entity& click = w.create("SoundBtn", &sound.transform());
  click.add<AudioSource>();
  sound.add<ManagerSound>().SoundBtn = &click;
  Entity& canvas = w.create("Canvas");
  canvas.add<ui::Canvas>();
  canvas.add<ui::LayoutBox>();
  Entity& path = ui::create_element(w, "Path", canvas);
  Entity& levels = ui::create_element(w, "Levels", canvas);
  if (layout.grouped) {
    for (int g = 0; g < layout.groups; ++g) {
      Entity& group = ui::create_element(w, "Group", levels);
      for (int i = 0; i < layout.per_group; ++i) author_button(w, group, path);
    }
  } else {
    for (int i = 0; i < layout.per_group; ++i) author_button(w, levels, path);
  }
  content::ArtLibrary& art = w.service<content::ArtLibrary>();
  LevelController& lc = levels.add<LevelController>();
  lc.HaveGroup = layout.grouped;
  lc.StarOn = art.sprite("map_star_on");
  lc.StarOff = art.sprite("map_star_off");
  lc.lvlock = art.sprite("map_lock");
  lc.Lvopen = art.sprite("map_open");
  lc.lvboss = art.sprite("map_boss");
  lc.lvcurrent = art.sprite("map_current");
  lc.RotateCur = art.sprite("map_ring_current");
  lc.RotateBoss = art.sprite("map_ring_boss");
  lc.LineLock = art.sprite("map_line_lock");
  lc.LineUnLock = art.sprite("map_line_unlock");
  ui::create_element(w, "planelv", canvas);
}

class Components : public MapFixture {
protected:
  void use(const Layout& layout) {
    // The layout is captured by value because the builder outlives this call: it runs at each load
    // of the map, a reload included, when the caller's temporary is long gone.
    map_builder = [layout](World& wd) { author_map(wd, layout); };
  }
  // Identifies the file behind the list's name. A save that puts a new file in place changes the
  // number even if the contents are equal, which comparing records would miss. A missing file
  // gives 0, so callers write the list before taking the first number.
  ino_t list_inode() {
    struct stat st {};
    return ::stat(dir.file("score.sk").c_str(), &st) == 0 ? st.st_ino : 0;
  }
};

// `WithParamInterface` adds the parameter to an existing fixture; `TestWithParam` would bring in a
// second `Test` base.
class Arrangement : public Components, public ::testing::WithParamInterface<Layout> {};

TEST_P(Arrangement, AFreshMapMakesARecordPerButtonAndNumbersThemInOrder) {
  const Layout layout = GetParam();
  use(layout);
  pref("MaxLevel", 5);
  open_map();
  const int n = layout.buttons();
  EXPECT_EQ(list_on_disk(), LevelList(static_cast<std::size_t>(n)));
  ASSERT_EQ(map().Levels.size(), static_cast<std::size_t>(n));
  EXPECT_EQ(map_builds, 1);
  const Entity& levels = map().entity();
  for (int i = 0; i < n; ++i) {
    const int level = i + 1;
    // Buttons in child order; in groups, the groups in child order and the buttons within each.
    const Entity& authored =
        layout.grouped ? *levels.child(i / layout.per_group)->child(i % layout.per_group) : *levels.child(i);
    EXPECT_EQ(&map().Levels[i]->entity(), &authored) << level;
    EXPECT_EQ(map().Levels[i]->Content->text, std::to_string(level));
    EXPECT_EQ(authored.name, std::to_string(level));
    const Sprite* want = level > 5 ? map().lvlock.get() : level == 5 ? map().lvboss.get() : map().Lvopen.get();
    EXPECT_EQ(authored.get<ui::Image>()->sprite.get(), want) << level;
    EXPECT_EQ(ring_shown(level), level == 5) << level;
    EXPECT_EQ(stars(level), std::make_pair(0, 0)) << level;
  }
  EXPECT_EQ(marker()->parent(), &button(5));
}

TEST_P(Arrangement, AListWithARecordPerButtonIsShownAndNotWrittenAgain) {
  const Layout layout = GetParam();
  use(layout);
  LevelList list(static_cast<std::size_t>(layout.buttons()) + 2);  // records beyond the buttons stay
  list[1].NumStar = 2;
  // The record of a level is at index level - 1, so this is level 4. A stored 0 differs from an
  // untouched record: it shows three stars that are off, while the default record of level 1 shows
  // none.
  list[3].NumStar = 0;
  write_list(list);
  const ino_t before = list_inode();
  open_map();
  EXPECT_EQ(list_inode(), before);
  EXPECT_EQ(list_on_disk(), list);
  EXPECT_EQ(map().LevelsInfor, list);
  EXPECT_EQ(map().Levels.size(), static_cast<std::size_t>(layout.buttons()));
  EXPECT_EQ(stars(2), std::make_pair(2, 1));
  EXPECT_EQ(stars(4), std::make_pair(0, 3));
  EXPECT_EQ(stars(1), std::make_pair(0, 0));
}

INSTANTIATE_TEST_SUITE_P(Map, Arrangement, ::testing::Values(Layout{false, 0, 6}, Layout{true, 2, 3}),
                         [](const auto& info) {
                           return info.param.grouped ? std::string("InGroups") : std::string("Flat");
                         });

TEST_F(Components, AShortListGrowsAndReloadsTheMapWhenTheButtonsAreFlat) {
  use({false, 0, 6});
  write_list(LevelList(4, LevelInfor(1, 0)));
  open_map();
  // What the file should hold: the four stored records unchanged, then two default ones for
  // buttons 5 and 6.
  LevelList grown(4, LevelInfor(1, 0));
  grown.resize(6);
  EXPECT_EQ(list_on_disk(), grown);
  frame(3);
  // The first load and one reload. The second build finds six records for six buttons, so the
  // extra frames would reveal a map that kept reloading.
  EXPECT_EQ(map_builds, 2);
  EXPECT_EQ(map().Levels.size(), 6u);
  EXPECT_EQ(stars(4), std::make_pair(1, 2));
}

TEST_F(Components, AShortListEndsTheSetUpAtTheFirstButtonWithoutARecordWhenTheButtonsAreInGroups) {
  use({true, 2, 3});
  write_list(LevelList(4, LevelInfor(1, 0)));
  const ino_t before = list_inode();
  open_map();
  frame(3);
  EXPECT_EQ(map_builds, 1);
  EXPECT_EQ(list_inode(), before) << "the list is not extended";
  EXPECT_EQ(list_on_disk()->size(), 4u);
  ASSERT_EQ(map().Levels.size(), 4u);
  EXPECT_EQ(stars(4), std::make_pair(1, 2));
  // Four records cover the first group of three and one button of the second group, so the first
  // button without a record is child 1 of group 1.
  const Entity& fifth = *map().entity().child(1)->child(1);
  EXPECT_EQ(fifth.get<ItemLevelCs>()->Content->text, "") << "never set up";
}

TEST_F(Components, AButtonWhoseNumberCannotBeReadDoesNothing) {
  use({false, 0, 3});
  pref("MaxLevel", 3);
  open_map();
  ItemLevelCs& third = item(3);
  EXPECT_EQ(marker()->parent(), &third.entity());
  third.Content->text = "three";
  item(2).Content->text = "";
  // The marker step of an unreadable button ends; nothing else takes the marker.
  frame(2);
  EXPECT_EQ(marker()->parent(), &third.entity());
  third.entity().get<ui::Button>()->on_click.emit();
  map().Levels[1]->entity().get<ui::Button>()->on_click.emit();
  frame();
  EXPECT_EQ(w.scene_name(), kMapScene);
  EXPECT_FALSE(stored("levelgame"));
  // Labels are left as they are.
  third.text->set_active(true);
  third.SetTextLevel();
  EXPECT_TRUE(third.text->active());
  for (const char* text : {" 7 ", "+7", "-7"}) {
    int n = 0;
    EXPECT_TRUE(read_level_number(text, n)) << text;
    EXPECT_EQ(std::abs(n), 7);
  }
  for (const char* text : {"7a", "7 7", "", "+", "99999999999"}) {
    int n = 0;
    EXPECT_FALSE(read_level_number(text, n)) << text;
  }
}

TEST_F(Components, WithoutTheMarkerEntityTheButtonsStillWork) {
  use({false, 0, 3});
  pref("MaxLevel", 2);
  open_map();
  w.destroy(*marker());
  frame(3);
  item(2).entity().get<ui::Button>()->on_click.emit();
  EXPECT_EQ(stored("levelgame"), 2);
  frame();
  EXPECT_EQ(w.scene_name(), kLevelScene);
}

TEST_F(Components, WithoutTheButtonSoundManagerALevelButtonOnlyRestartsTime) {
  map_builder = [](World& wd) {
    author_map(wd, {false, 0, 3});
    wd.destroy(*wd.find("ManagerSound"));
  };
  open_map();
  frame();
  w.time().time_scale = 0.f;
  item(1).entity().get<ui::Button>()->on_click.emit();
  EXPECT_EQ(w.time().time_scale, 1.f);
  EXPECT_FALSE(stored("levelgame"));
  frame();
  EXPECT_EQ(w.scene_name(), kMapScene);
}

TEST_F(Components, UpdatingLevelsRepaintsTheirStarsAndSavesTheList) {
  use({false, 0, 4});
  open_map();
  map().LevelsInfor[1].NumStar = 3;
  // The argument is an index, not a level: 1 repaints level 2.
  map().UpdateOneLevel(1);
  EXPECT_EQ(stars(2), std::make_pair(3, 0));
  EXPECT_EQ((*list_on_disk())[1].NumStar, 3);
  // With four buttons the valid indices are 0 to 3, so this is one past the end; both this and -1
  // must be ignored.
  map().UpdateOneLevel(4);  // no such button
  map().UpdateOneLevel(-1);
  // Changes the records in memory only; the stars and the file follow when `UpdateLevel` runs.
  for (LevelInfor& r : map().LevelsInfor) r.NumStar = 1;
  map().UpdateLevel();
  for (int level = 1; level <= 4; ++level) EXPECT_EQ(stars(level), std::make_pair(1, 2)) << level;
  EXPECT_EQ(list_on_disk(), LevelList(4, LevelInfor(1, 0)));
}

// --- The background and the way back ------------------------------------------------------------

TEST_F(Components, TheBackgroundMovesByEachStepOfTheScrollView) {
  map_builder = [](World& wd) {
    Entity& canvas = wd.create("Canvas");
    canvas.add<ui::Canvas>();
    canvas.add<ui::LayoutBox>();
    Entity& bg = ui::create_element(wd, "Background", canvas);
    bg.get<ui::LayoutBox>()->stretch();
    ui::Image& img = bg.add<ui::Image>();
    img.material = std::make_shared<Material>();
    img.material->texture_offset = {0.25f, 0.5f};
    ScrollLevel& follow = bg.add<ScrollLevel>();
    follow.IMG = &img;
    Entity& view = ui::create_element(wd, "View", canvas);
    view.get<ui::LayoutBox>()->stretch();
    ui::ScrollView& scroll = view.add<ui::ScrollView>();
    Entity& content = ui::create_element(wd, "Content", view);
    content.get<ui::LayoutBox>()->set_anchors({0.f, 0.f}, {1.f, 0.f});
    content.get<ui::LayoutBox>()->pivot = {0.5f, 0.f};
    content.get<ui::LayoutBox>()->extra_size = {0.f, 5000.f};
    scroll.content = content.get<ui::LayoutBox>();
    follow.Scroll = &scroll;
    scroll.on_value_changed.add_call(follow, "ScrollBG");
  };
  open_map();
  ScrollLevel& follow = *w.find("Background")->get<ScrollLevel>();
  ui::ScrollView& scroll = *w.find("View")->get<ui::ScrollView>();
  const auto offset = [&] { return follow.IMG->material->texture_offset; };
  scroll.set_vertical_normalized_position(0.4f);
  frame();
  EXPECT_NEAR(follow.delta.y, 0.4f, 1e-5f);
  EXPECT_NEAR(offset().y, 0.9f, 1e-5f);
  scroll.set_vertical_normalized_position(0.1f);
  frame();
  EXPECT_NEAR(follow.delta.y, -0.3f, 1e-5f);
  EXPECT_NEAR(offset().y, 0.6f, 1e-5f);
  EXPECT_EQ(offset().x, 0.25f) << "only the vertical part moves";
  EXPECT_EQ(follow.delta.x, 0.f);
  // Without a material the step ends and the last position is kept.
  follow.IMG->material = nullptr;
  scroll.set_vertical_normalized_position(0.7f);
  frame();
  EXPECT_NEAR(follow.old_position().y, 0.1f, 1e-5f);
}

TEST_F(Components, MapLevelBackOpensTheMenu) {
  map_builder = [](World& wd) { wd.create("Map").add<MapLevel>(); };
  open_map();
  EXPECT_TRUE(w.find("Map")->get<MapLevel>()->call("Back"));
  frame();
  EXPECT_EQ(w.scene_name(), kMenuScene);
}

// --- The simpler pair ---------------------------------------------------------------------------

void author_simple(World& w, int buttons, std::vector<Ref<levelitem>>* items = nullptr) {
  Entity& sound = w.create("ManagerSound");
  Entity& click = w.create("SoundBtn", &sound.transform());
  click.add<AudioSource>();
  sound.add<ManagerSound>().SoundBtn = &click;
  Entity& canvas = w.create("Canvas");
  canvas.add<ui::Canvas>();
  canvas.add<ui::LayoutBox>();
  Entity& levels = ui::create_element(w, "Levels", canvas);
  content::ArtLibrary& art = w.service<content::ArtLibrary>();
  for (int i = 0; i < buttons; ++i) {
    Entity& b = ui::create_element(w, "Button", levels);
    b.add<ui::Image>().sprite = art.sprite("map_current");  // the authored look
    b.add<ui::Button>();
    levelitem& item = b.add<levelitem>();
    for (Ref<Entity>* star : {&item.star1, &item.star2, &item.star3}) {
      Entity& s = ui::create_element(w, "Star", b);
      s.set_active(false);
      *star = &s;
    }
    ui::create_element(w, "Spare", b);
    ui::create_element(w, "Label", b).add<ui::Text>();  // the fifth child
    if (items) items->emplace_back(&item);
  }
  LevelControler& lc = levels.add<LevelControler>();
  lc.lvOn = art.sprite("map_open");
  lc.lvLock = art.sprite("map_lock");
  lc.lvBoss = art.sprite("map_boss");
}

class SimplePair : public MapFixture {
protected:
  void SetUp() override {
    MapFixture::SetUp();
    // The counter is static and outlives the world, so without this a test's first button would
    // carry on from the number the previous test reached.
    LevelControler::index = 1;
    map_builder = [](World& wd) { author_simple(wd, 6); };
  }
  Entity& levels() { return *w.find("Levels"); }
  // Takes a child index, not a level, and hides the fixture's `face(int)`, which needs a
  // `LevelController` that these maps do not have.
  const Sprite* face(std::size_t i) { return levels().child(i)->get<ui::Image>()->sprite.get(); }
  content::ArtLibrary& art() { return w.service<content::ArtLibrary>(); }
};

TEST_F(SimplePair, ButtonsAreNamedAndPaintedFromTheStoreAndNumberingRunsOnAcrossVisits) {
  pref("MaxLevel", 5);
  pref("levelgame", 2);
  open_map();
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(levels().child(i)->name, std::to_string(i + 1));
    EXPECT_EQ(levels().child(i)->child(4)->get<ui::Text>()->text, std::to_string(i + 1));
  }
  EXPECT_EQ(face(0), art().sprite("map_open").get());
  EXPECT_EQ(face(1), art().sprite("map_current").get()) << "the current level keeps its authored look";
  EXPECT_EQ(face(2), art().sprite("map_open").get());
  EXPECT_EQ(face(4), art().sprite("map_boss").get());
  EXPECT_EQ(face(5), art().sprite("map_lock").get());
  EXPECT_EQ(LevelControler::index, 7);

  open_map();  // the count is never reset within a run
  // Six buttons moved the counter from 1 to 7, so the second visit names them 7 to 12; all are
  // beyond "MaxLevel" 5 and therefore locked.
  EXPECT_EQ(levels().child(0)->name, "7");
  EXPECT_EQ(levels().child(3)->name, "10");
  EXPECT_EQ(face(0), art().sprite("map_lock").get());
}

TEST_F(SimplePair, ItemStarsComeFromTheScoreOfTheLevelBeingPlayed) {
  struct Case {
    int max_level, level, score;
    bool star1, star2, star3;  // shown afterwards (all start hidden)
  };
  const Case cases[] = {
      {3, 3, 1000, false, false, true},  {3, 3, 450, false, true, false}, {3, 3, 300, false, true, false},
      {3, 3, 299, true, false, false},   {3, 3, 100, true, false, false}, {3, 3, 99, false, false, false},
      {3, 3, 700, false, false, false},   // 500 to 999 changes nothing
      {2, 3, 1000, false, false, false},  // a level beyond the unlocked ones
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.max_level) + "/" + std::to_string(c.level) + "/" + std::to_string(c.score));
    std::vector<Ref<levelitem>> items;
    map_builder = [&items](World& wd) { author_simple(wd, 1, &items); };
    pref("MaxLevel", c.max_level);
    pref("levelgame", c.level);
    pref(keys::ScoreLevel(c.level), c.score);
    open_map();
    ASSERT_EQ(items.size(), 1u);
    levelitem& it = *items[0];
    EXPECT_EQ(it.MaxLevel, c.max_level);
    EXPECT_EQ(it.star1->active(), c.star1);
    EXPECT_EQ(it.star2->active(), c.star2);
    EXPECT_EQ(it.star3->active(), c.star3);
  }
}

TEST_F(SimplePair, AnItemStartsTheLevelItsNameSaysWhenItIsUnlocked) {
  pref("MaxLevel", 3);
  open_map();  // named 1 to 6
  levels().child(3)->get<ui::Button>()->on_click.emit();
  frame();
  EXPECT_EQ(w.scene_name(), kMapScene);
  EXPECT_FALSE(stored("levelgame"));
  w.time().time_scale = 0.f;
  levels().child(2)->get<ui::Button>()->on_click.emit();
  EXPECT_EQ(w.time().time_scale, 1.f);
  EXPECT_EQ(stored("levelgame"), 3);
  EXPECT_EQ(stored("statusDan"), 1);
  frame();
  EXPECT_EQ(w.scene_name(), kLevelScene);
}

}  // namespace
}  // namespace sd::test
