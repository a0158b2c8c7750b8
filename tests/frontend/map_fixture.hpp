// A world with the menu, the level map and the level scene registered in build order, its
// progress in a temporary data folder, and helpers that read the map as a player sees it and
// press its buttons through the event system.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "common/game_world.hpp"
#include "common/temp_dir.hpp"
#include "content/level_scene.hpp"
#include "content/looks.hpp"
#include "content/map_scene.hpp"
#include "frontend/level_map.hpp"
#include "frontend/shop.hpp"
#include "platform/input/input.hpp"
#include "platform/storage/data_folder.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/ui/ui.hpp"
#include "services/read_write_file.hpp"
#include "services/sound.hpp"
#include "words/scenes.hpp"

namespace sd::test {

class MapFixture : public GameWorldTest {
protected:
  void SetUp() override {
    GameWorldTest::SetUp();
    if (HasFatalFailure()) return;
    w.register_scene(kMenuScene, [this](World&) { ++menu_builds; });
    w.register_scene(kMapScene, [this](World& wd) {
      ++map_builds;
      map_builder(wd);
    });
    w.register_scene(kLevelScene, [this](World&) { ++level_builds; });
  }

  // The scene built as "MapLevel" (build index 1): the game's own unless a test authors one.
  std::function<void(World&)> map_builder = content::build_map_scene;
  int menu_builds = 0, map_builds = 0, level_builds = 0;

  void pref(const std::string& key, int value) { w.service<Prefs>().set_int(key, value); }
  std::optional<int> stored(const std::string& key) {
    Prefs& p = w.service<Prefs>();
    if (!p.has(key)) return std::nullopt;
    return p.get_int(key, 0);
  }
  void write_list(const LevelList& list) { ReadWriteFile::SaveList(list, "score"); }
  std::optional<LevelList> list_on_disk() {
    const ListFileRead r = ReadWriteFile::Inspect(dir.file("score.sk"));
    if (r.status != ListFileRead::Status::List) return std::nullopt;
    return r.records;
  }

  Input& input() { return w.service<Input>(); }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      input().begin_frame();
      w.frame(1.f / 60.f);
    }
  }
  // Loads the map and runs its first frame.
  void open_map() {
    ASSERT_TRUE(w.load_scene(kMapScene));
    frame();
  }

  LevelController& map() { return *LevelController::Instance; }
  // The button of a level, found by the number it shows.
  ItemLevelCs& item(int level) {
    for (const Ref<ItemLevelCs>& r : map().Levels)
      if (ItemLevelCs* it = r.get(); it && it->Content && it->Content->text == std::to_string(level)) return *it;
    ADD_FAILURE() << "no button of level " << level;
    return *map().Levels.front();
  }
  Entity& button(int level) { return item(level).entity(); }
  const Sprite* face(int level) { return button(level).get<ui::Image>()->sprite.get(); }
  bool shown(const Ref<Entity>& e) { return e && e->active(); }
  bool ring_shown(int level) { return item(level).Rotate->entity().active(); }
  const Sprite* ring(int level) { return item(level).Rotate->sprite.get(); }
  // The star images a level shows: how many are on and how many off (hidden ones count for neither).
  std::pair<int, int> stars(int level) {
    int on = 0, off = 0;
    for (const Ref<ui::Image>& s : item(level).Stars) {
      if (!s->entity().active()) continue;
      if (s->sprite == map().StarOn)
        ++on;
      else if (s->sprite == map().StarOff)
        ++off;
    }
    return {on, off};
  }
  Entity* marker() { return w.find("planelv"); }

  // The centre of an element in view pixels.
  static Vec2 centre_of(const Entity& e) {
    const auto c = e.get<ui::LayoutBox>()->pixel_corners();
    return (c[0] + c[2]) * 0.5f;
  }
  // A press and a release over an element, through the event system.
  void click(const Entity& e) {
    const Vec2 at = centre_of(e);
    input().begin_frame();
    input().move_mouse(at);
    input().press_mouse(0);
    w.frame(1.f / 60.f);
    input().begin_frame();
    input().move_mouse(at);
    input().release_mouse(0);
    w.frame(1.f / 60.f);
  }
  void press_key(Key k) {
    input().begin_frame();
    input().press_key(k);
    w.frame(1.f / 60.f);
  }
};

}  // namespace sd::test
