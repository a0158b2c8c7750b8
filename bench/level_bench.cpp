// Whole levels, frame by frame, headless.
//
// BM_LevelFrame: the real level scene whose first wave is three boss-class enemies (health for
// level 30: they outlive the run, so the ordinary waves behind them never come) firing their
// volleys, while the ship follows the lowest enemy and fires one of its guns at weapon level 2:
// the spread (gun 0), the spinning blades that cancel bullets (gun 1) or the laser (gun 2). The
// ship is kept out of reach of bullets and rams so that it lives through the run. After a
// warm-up in which the pools grow, every frame is timed on its own; the counters give the median
// and worst frame (processor time; the wall clock's median too), the live bullets at their peak (enemy bullets and the
// ship's shots) and heap allocations per frame: all of them, and those of steady frames (frames in which no pool grew
// to a new peak).
//
// BM_LevelHeaviest: the heaviest level as it stands in the game's assets (57), played by the
// pilot with every contact on: the ship is hit, but its health is put back every frame, so it
// stays alive and firing. It also times the level's first frame (the scene build).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "alloc_counter.hpp"
#include "cpu_clock.hpp"
#include "level_world.hpp"
#include "play/spawn_enemy_path.hpp"
#include "scorecard.hpp"

namespace sd {
namespace {

using bench::LevelWorld;

constexpr int kWarmUpFrames = 3600;
constexpr int kReloadWarmUpFrames = 1200;  // after a restart: the enemies fly in and open fire
constexpr int kLevel = 30;                 // boss-class health 21,000: they outlive the run

std::string boss_assets() {
  return bench::level_assets("stardrift-level-bench", kLevel, "13,17,20-\n3,4,5,3,4,5-\n6,7,6,7").string();
}

struct Level : LevelWorld {
  int gun = 0;

  explicit Level(int gun) : LevelWorld(boss_assets(), kLevel), gun(gun) {
    Physics& physics = Physics::of(w);
    physics.set_layers_collide(layers::Ship, layers::EnemyBullet, false);
    physics.set_layers_collide(layers::Ship, layers::Enemy, false);
    start();
  }

  // The level's first frame: the drag begins, and the ship takes its gun at weapon level 2.
  void start() {
    begin();
    arm(gun, 2);
  }

  // The result popup's Restart: every clone back to the pool, and the level scene again.
  void restart() {
    GamePlayController::Instance->btnRestartLevel();
    start();
  }

  std::size_t live_bullets() const { return live("DanEnemy") + live("BulletPlayer"); }
};

struct Timings {
  std::vector<double> ms;       // processor time of each frame
  std::vector<double> wall_ms;  // wall-clock time of each frame
  std::size_t peak = 0;
  long long allocating_frames = 0;
  std::size_t steady_allocs = 0;  // in frames that made no new entity (no pool grew)
  long long steady_frames = 0;
  std::size_t allocs = 0;

  double median() const { return ms.empty() ? 0.0 : ms[ms.size() / 2]; }
  double worst() const { return ms.empty() ? 0.0 : ms.back(); }
  double median_wall() const { return wall_ms.empty() ? 0.0 : wall_ms[wall_ms.size() / 2]; }
};

// Times the frames of the benchmark loop with their allocations; `before` runs ahead of each
// frame, untimed.
template <class Before>
Timings time_frames(benchmark::State& state, LevelWorld& level, Before before) {
  Timings t;
  t.ms.reserve(static_cast<std::size_t>(state.max_iterations));
  t.wall_ms.reserve(static_cast<std::size_t>(state.max_iterations));  // the count is the game's alone
  const std::size_t start = bench::allocation_count();
  for ([[maybe_unused]] auto _ : state) {
    state.PauseTiming();
    before();
    state.ResumeTiming();
    const std::size_t a0 = bench::allocation_count();
    const std::size_t e0 = level.w.entity_count();
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = bench::cpu_ms();
    level.frame();
    const double c1 = bench::cpu_ms();
    const auto t1 = std::chrono::steady_clock::now();
    const std::size_t made = bench::allocation_count() - a0;
    if (made != 0) ++t.allocating_frames;
    if (level.w.entity_count() <= e0) {
      ++t.steady_frames;
      t.steady_allocs += made;
    }
    state.PauseTiming();
    t.ms.push_back(c1 - c0);
    t.wall_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    t.peak = std::max(t.peak, level.live("DanEnemy") + level.live("BulletPlayer"));
    state.ResumeTiming();
  }
  t.allocs = bench::allocation_count() - start;
  std::sort(t.ms.begin(), t.ms.end());
  std::sort(t.wall_ms.begin(), t.wall_ms.end());
  return t;
}

void report(benchmark::State& state, const Timings& t) {
  const double frames = static_cast<double>(t.ms.size());
  state.counters["median_ms"] = t.median();
  state.counters["worst_ms"] = t.worst();
  state.counters["median_wall_ms"] = t.median_wall();
  state.counters["bullets_peak"] = static_cast<double>(t.peak);
  state.counters["allocs_per_frame"] = static_cast<double>(t.allocs) / frames;
  state.counters["frames_allocating"] = static_cast<double>(t.allocating_frames) / frames;
  state.counters["allocs_per_steady_frame"] =
      t.steady_frames ? static_cast<double>(t.steady_allocs) / static_cast<double>(t.steady_frames) : 0.0;
  state.counters["enemies_left"] = static_cast<double>(SpawnEnemyPath::Ins ? SpawnEnemyPath::Ins->tong : 0);
}

void BM_LevelFrame(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)));
  for (int i = 0; i < kWarmUpFrames; ++i) level.frame();
  report(state, time_frames(state, level, [] {}));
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
  report(state, time_frames(state, level, [] {}));
}
BENCHMARK(BM_LevelFrameAfterThreeReloads)
    ->ArgName("gun")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1800)
    ->Unit(benchmark::kMillisecond);

constexpr int kHeaviestLevel = 57;
constexpr int kHeaviestWarmUp = 600;  // 10 s: the first waves are in and firing

// Level 57 from the game's own assets: the first frame builds the scene (timed on its own), then
// 10 s of warm-up and 60 s of timed play, the ship kept alive by its health put back before
// each frame.
void BM_LevelHeaviest(benchmark::State& state) {
  LevelWorld level(STARDRIFT_SOURCE_ASSETS, kHeaviestLevel);
  const auto t0 = std::chrono::steady_clock::now();
  level.begin();
  const double first_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  for (int i = 0; i < kHeaviestWarmUp; ++i) {
    level.heal();
    level.frame();
  }
  const Timings t = time_frames(state, level, [&] { level.heal(); });
  report(state, t);
  state.counters["first_frame_ms"] = first_ms;
  state.counters["ship_alive"] = level.ship_alive() ? 1.0 : 0.0;
  const Physics& physics = Physics::of(level.w);
  state.counters["bodies"] = static_cast<double>(physics.body_count() - physics.swarm_shape_count());
  state.counters["bodies_resting"] = static_cast<double>(physics.resting_body_count());
  if (!level.ship_alive()) {
    state.SkipWithError("the ship died: the run is no longer the level it measures");
    return;
  }
  bench::record(bench::keys::kLevelMedianUs, t.median() * 1000.0);
  bench::record(bench::keys::kLevelWorstUs, t.worst() * 1000.0);
  bench::record(bench::keys::kLevelAllocsPerFrame, static_cast<double>(t.allocs) / static_cast<double>(t.ms.size()));
  bench::record(bench::keys::kLevelFirstFrameMs, first_ms);
}
BENCHMARK(BM_LevelHeaviest)->Iterations(3600)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sd
