// A whole level, frame by frame, headless: the real level scene whose first wave is three
// boss-class enemies (health for level 30: they outlive the run, so the ordinary waves behind
// them never come) firing their volleys, while the ship follows the
// lowest enemy and fires one of its guns at weapon level 2: the spread (gun 0), the spinning
// blades that cancel bullets (gun 1) or the laser (gun 2). The ship is kept out of reach of
// bullets and rams so that it lives through the run. After a warm-up in which the pools grow,
// every frame is timed on its own; the counters give the median and worst frame, the live
// bullets at their peak (enemy bullets and the ship's shots) and heap allocations per frame:
// all of them, and those of steady frames (frames in which no pool grew to a new peak).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "alloc_counter.hpp"
#include "content/level_scene.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/resources.hpp"
#include "play/gameplay_controller.hpp"
#include "play/spawn_enemy_path.hpp"
#include "player/guns.hpp"
#include "player/player.hpp"

namespace sd {
namespace {

constexpr int kWarmUpFrames = 3600;
constexpr int kReloadWarmUpFrames = 1200;  // after a restart: the enemies fly in and open fire
constexpr int kLevel = 30;  // boss-class health 21,000: they outlive the run

// An asset folder of its own: the game's tuning and one script, boss-class enemies first.
std::filesystem::path bench_assets() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "stardrift-level-bench";
  std::filesystem::create_directories(dir);
  for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(STARDRIFT_SOURCE_ASSETS) / "tuning"))
    std::filesystem::copy_file(f.path(), dir / f.path().filename(), std::filesystem::copy_options::overwrite_existing);
  std::ofstream(dir / ("level" + std::to_string(kLevel) + ".txt")) << "13,17,20-\n3,4,5,3,4,5-\n6,7,6,7";
  return dir;
}

struct Level {
  World w;
  int gun = 0;
  Vec2 pointer{360.f, 1100.f};

  explicit Level(int gun) : gun(gun) {
    w.make_current();
    w.service<Prefs>().open_in_memory();
    w.service<Resources>().choose(bench_assets().string());
    content::register_level_support(w);
    Physics& physics = Physics::of(w);
    physics.set_layers_collide(content::layers::Ship, content::layers::EnemyBullet, false);
    physics.set_layers_collide(content::layers::Ship, content::layers::Enemy, false);
    w.service<Prefs>().set_int("levelgame", kLevel);
    w.load_scene(content::kLevelScene);
    begin();
  }

  // The level's first frame: the drag begins, and the ship takes its gun at weapon level 2.
  void begin() {
    pointer = {360.f, 1100.f};
    frame(true);
    PlayerCs* ship = PlayerCs::Ins.get();
    if (gun == 1) ship->ChangeGun1();
    if (gun == 2) ship->ChangeGun2();
    GunController::Ins->ChangeLeverGun();
    GunController::Ins->ChangeLeverGun();
  }

  // The result popup's Restart: every clone back to the pool, and the level scene again.
  void restart() {
    GamePlayController::Instance->btnRestartLevel();
    begin();
  }

  // The lowest enemy in the view.
  const Transform* lowest_enemy() const {
    const Transform* best = nullptr;
    const GamePlayController* gc = GamePlayController::Instance.get();
    if (!gc || !gc->Trans) return nullptr;
    for (const Transform* t : gc->Trans->children()) {
      const Entity& e = t->entity();
      if (!e.active_self() || e.tag != "enemyShip" || t->position().y > 4.6f) continue;
      if (!best || t->position().y < best->position().y) best = t;
    }
    return best;
  }

  void frame(bool press = false) {
    Input& in = w.service<Input>();
    in.begin_frame();
    const PlayerCs* ship = PlayerCs::Ins.get();
    if (const Transform* target = lowest_enemy(); ship && target)
      pointer.x += std::clamp(target->position().x - ship->PlayerPos.x, -0.12f, 0.12f) * 128.f;
    in.move_mouse(pointer);
    if (press) in.press_mouse(0);
    w.frame(1.f / 60.f);
  }

  std::size_t live_bullets() const {
    std::size_t n = 0;
    for (const Transform* t : GamePlayController::Instance->Trans->children()) {
      const Entity& e = t->entity();
      if (e.active_self() && (e.tag == "DanEnemy" || e.tag == "BulletPlayer")) ++n;
    }
    return n;
  }
};

// Times the frames of the benchmark loop and reports them with their allocations.
void measure(benchmark::State& state, Level& level) {
  std::vector<double> ms;
  ms.reserve(static_cast<std::size_t>(state.max_iterations));
  std::size_t peak = 0;
  long long allocating_frames = 0;
  std::size_t steady_allocs = 0;  // in frames that made no new entity (no pool grew)
  long long steady_frames = 0;
  const std::size_t before = bench::allocation_count();
  for (auto _ : state) {
    const std::size_t a0 = bench::allocation_count();
    const std::size_t e0 = level.w.entity_count();
    const auto t0 = std::chrono::steady_clock::now();
    level.frame();
    const auto t1 = std::chrono::steady_clock::now();
    const std::size_t made = bench::allocation_count() - a0;
    if (made != 0) ++allocating_frames;
    if (level.w.entity_count() <= e0) {
      ++steady_frames;
      steady_allocs += made;
    }
    state.PauseTiming();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    peak = std::max(peak, level.live_bullets());
    state.ResumeTiming();
  }
  const double frames = static_cast<double>(ms.size());
  const std::size_t allocs = bench::allocation_count() - before;
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["worst_ms"] = ms.back();
  state.counters["bullets_peak"] = static_cast<double>(peak);
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / frames;
  state.counters["frames_allocating"] = static_cast<double>(allocating_frames) / frames;
  state.counters["allocs_per_steady_frame"] =
      steady_frames ? static_cast<double>(steady_allocs) / static_cast<double>(steady_frames) : 0.0;
  state.counters["enemies_left"] = static_cast<double>(SpawnEnemyPath::Ins ? SpawnEnemyPath::Ins->tong : 0);
}

void BM_LevelFrame(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)));
  for (int i = 0; i < kWarmUpFrames; ++i) level.frame();
  measure(state, level);
}
// Gun 0 (spread), gun 1 (spinning blades), gun 2 (laser), each at weapon level 2; 30 s of play.
BENCHMARK(BM_LevelFrame)->ArgName("gun")->Arg(0)->Arg(1)->Arg(2)->Iterations(1800)->Unit(benchmark::kMillisecond);

// The same level after three restarts: the first load plays the full warm-up, each restart
// gives every clone back and loads the scene again, and the fourth load is measured after a
// short warm-up of its own. The pool's clones of the first load serve the later ones, so its
// steady frames allocate nothing. entities_load1 to entities_load4 are the live entities
// (templates and idle clones included) at the first frame of each load.
void BM_LevelFrameAfterThreeReloads(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)));
  const double first = static_cast<double>(level.w.entity_count());
  for (int i = 0; i < kWarmUpFrames; ++i) level.frame();
  for (int reload = 0; reload < 3; ++reload) {
    level.restart();
    state.counters["entities_load" + std::to_string(reload + 2)] = static_cast<double>(level.w.entity_count());
    for (int i = 0; i < kReloadWarmUpFrames; ++i) level.frame();
  }
  state.counters["entities_load1"] = first;
  measure(state, level);
}
BENCHMARK(BM_LevelFrameAfterThreeReloads)
    ->ArgName("gun")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1800)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sd
