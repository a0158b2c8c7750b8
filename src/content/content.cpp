#include "content/content.hpp"

#include "content/core_demo.hpp"
#include "content/level_hud.hpp"
#include "content/level_scene.hpp"
#include "content/level_tips.hpp"
#include "content/map_scene.hpp"
#include "content/menu_scene.hpp"
#include "content/ui_demo.hpp"
#include "frontend/attract.hpp"
#include "frontend/ending.hpp"
#include "frontend/level_map.hpp"
#include "frontend/toast.hpp"
#include "platform/app/app.hpp"
#include "platform/storage/folders.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/resources.hpp"
#include "play/difficulty.hpp"
#include "services/object_pool.hpp"
#include "words/offers.hpp"
#include "words/pref_keys.hpp"

namespace sd::content {

void register_scenes(World& world) {
  // Build order: the main menu first (index 0), then the level support registers the level map
  // (index 1) and the level scene, then the demos.
  world.register_scene(kMenuScene, build_menu_scene);
  register_level_support(world);
  world.register_scene(kCoreDemoScene, build_core_demo);
  add_core_demo_report(world);
  world.register_scene(kUiDemoScene, build_ui_demo);
  install_attract(world);
  world.service<RunReport>().add([](World& w, JsonObject& o) {
    const ObjectPool* pool = ObjectPool::Instance.get();
    o.set("entities_pooled", pool ? pool->pooled_count() : std::size_t{0});
    // The player's progress and purse as stored.
    const Prefs& prefs = w.service<Prefs>();
    const int max_level = keys::read(prefs, keys::MaxLevel);
    o.set("max_level", max_level);
    o.set("money", keys::read(prefs, keys::Money));
    JsonObject items;
    for (const offers::Offer& offer : offers::kOffers)
      if (offer.report_name) items.set(offer.report_name, keys::read(prefs, offer.key));
    o.set("items", items);
    const LevelDifficulty* level = w.find_service<LevelDifficulty>();
    const bool in_level = w.scene_name() == kLevelScene && level;
    o.set("difficulty", difficulty_word(in_level ? level->level : chosen_difficulty(w)));
    // The messages shown on screen in this run, oldest first.
    std::vector<std::string> toasts;
    if (const ToastLog* log = w.find_service<ToastLog>())
      for (const std::string& t : log->shown) toasts.push_back(json_quote(t));
    o.set_raw("toasts", json_array(toasts));
    if (w.scene_name() != kMapScene) return;
    const LevelController* map = LevelController::Instance.get();
    const std::size_t buttons = map ? map->Levels.size() : 0;
    o.set("map_buttons", buttons);
    // The campaign's ending: whether it is on show, and how often it was played on this map.
    const EndingRoll* ending = EndingRoll::Instance.get();
    JsonObject end;
    end.set("showing", ending && ending->playing());
    end.set("plays", ending ? ending->plays() : 0);
    o.set("ending", end);
    // The level whose button takes the marker: none once every level is won.
    if (max_level >= 1 && static_cast<std::size_t>(max_level) <= buttons)
      o.set("map_current", max_level);
    else
      o.set_null("map_current");
  });
  add_tips_report(world);
}

std::string default_scene() { return kMenuScene; }

// This list is kept by hand, so a newly registered scene must be added here too, at its place in
// the order.
std::vector<std::string> scene_names() { return {kMenuScene, kMapScene, kLevelScene, kCoreDemoScene, kUiDemoScene}; }

namespace {

// Where the installed game's data should be, for the message when there is none.
std::string installed_where() {
  const std::string at = Resources::installed_folder();
  return at.empty() ? std::string("the game's own folder is not known")
                    : "the installed data should be in " + folders::tidied(at);
}

}  // namespace

std::string missing_game_data(World& world, const std::string& given) {
  Resources& resources = world.service<Resources>();
  const std::string& folder = resources.folder();
  if (folder.empty())
    return given.empty()
               ? "no asset folder with the game's data was found: " + installed_where() + " (--assets DIR names one)"
               : "the asset folder " + given + " does not exist";
  std::string missing;
  auto lacks = [&](const std::string& what) { missing += (missing.empty() ? "" : ", ") + what; };
  for (const char* name : {"level1", "paths", "enemies", "ship", "difficulty"})
    if (!resources.has(name))
      lacks(std::string(name) == "level1" ? "levels/level1.txt" : "tuning/" + std::string(name) + ".txt");
  for (const char* font : {"fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf"})
    if (!folders::is_regular_file(folder + "/" + font)) lacks(font);
  if (missing.empty()) return {};
  return "the asset folder " + folder + " does not hold the game's data: " + missing +
         " missing (--assets DIR names the folder that does)";
}

}  // namespace sd::content
