// The real level scene, headless, for the benchmarks: a world with the game's level support,
// the level given, and a pilot that drags the ship under the lowest enemy in the view (at most
// 0.12 units a frame, the way a finger would).
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/level_scene.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/resources.hpp"
#include "play/gameplay_controller.hpp"
#include "player/guns.hpp"
#include "player/health_bar.hpp"
#include "player/player.hpp"

namespace sd::bench {

// An asset folder of its own under the temporary folder: the game's tuning and one level script.
inline std::filesystem::path level_assets(const std::string& name, int level, const std::string& script) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(dir);
  for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(STARDRIFT_SOURCE_ASSETS) / "tuning"))
    std::filesystem::copy_file(f.path(), dir / f.path().filename(), std::filesystem::copy_options::overwrite_existing);
  std::ofstream(dir / ("level" + std::to_string(level) + ".txt")) << script;
  return dir;
}

struct LevelWorld {
  World w;
  Vec2 pointer{360.f, 1100.f};
  bool follow = true;  // the pilot follows the lowest enemy; else the ship holds its place

  // Sets up the world; the scene is built by the first frame (`begin`).
  LevelWorld(const std::string& assets, int level) {
    w.make_current();
    w.service<Prefs>().open_in_memory();
    w.service<Resources>().choose(assets);
    content::register_level_support(w);
    w.service<Prefs>().set_int("levelgame", level);
    w.service<Prefs>().set_int("EL", 0);
    w.load_scene(kLevelScene);
  }

  // The level's first frame (the scene is built in it): the drag begins.
  void begin() {
    pointer = {360.f, 1100.f};
    frame(true);
  }

  // The ship's gun and weapon level (0 to 2).
  void arm(int gun, int weapon_level) {
    PlayerCs* ship = PlayerCs::Ins.get();
    if (!ship) return;
    if (gun == 1) ship->ChangeGun1();
    if (gun == 2) ship->ChangeGun2();
    for (int i = 0; i < weapon_level && GunController::Ins; ++i) GunController::Ins->ChangeLeverGun();
  }

  // The lowest enemy in the view.
  const Transform* lowest_enemy() const {
    const Transform* best = nullptr;
    const GamePlayController* gc = GamePlayController::Instance.get();
    if (!gc || !gc->Trans) return nullptr;
    for (const Transform* t : gc->Trans->children()) {
      const Entity& e = t->entity();
      if (!e.active() || e.tag != "enemyShip" || t->position().y > 4.6f) continue;
      if (!best || t->position().y < best->position().y) best = t;
    }
    return best;
  }

  // Input for the next frame: the pointer held, moved by the pilot.
  void steer(bool press = false) {
    Input& in = w.service<Input>();
    in.begin_frame();
    const PlayerCs* ship = PlayerCs::Ins.get();
    if (const Transform* target = follow ? lowest_enemy() : nullptr; ship && target)
      pointer.x += std::clamp(target->position().x - ship->PlayerPos.x, -0.12f, 0.12f) * 128.f;
    in.move_mouse(pointer);
    if (press) in.press_mouse(0);
  }

  void frame(bool press = false) {
    steer(press);
    w.frame(1.f / 60.f);
  }

  // Keeps the ship alive: its health back to full (hits still land and have their effects).
  void heal() {
    GamePlayController* gc = GamePlayController::Instance.get();
    const healthBar* panel = healthBar::Instance.get();
    if (gc && panel) gc->cur_Health = panel->max_Health;
  }

  bool ship_alive() const { return PlayerCs::Ins.get() != nullptr; }

  std::size_t live(const char* tag) const {
    std::size_t n = 0;
    const GamePlayController* gc = GamePlayController::Instance.get();
    if (!gc || !gc->Trans) return 0;
    for (const Transform* t : gc->Trans->children()) {
      const Entity& e = t->entity();
      if (e.active() && e.tag == tag) ++n;
    }
    return n;
  }
};

}  // namespace sd::bench
