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
// BM_LevelHeaviest: the heaviest level as measured (heaviest_level.hpp), played again by the
// game's autopilot with every contact on: the ship is hit, but its health is put back every
// frame, so it stays alive and firing to the level's end. It also times the level's first frame
// (the scene build). BM_LevelAllocations: heap allocations in steady frames of real play, every
// gun, the shield, the ultimate and the authored boss used.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "alloc_counter.hpp"
#include "cpu_clock.hpp"
#include "heaviest_level.hpp"
#include "level_world.hpp"
#include "pilot/autopilot.hpp"
#include "play/spawn_enemy_path.hpp"
#include "scorecard.hpp"

namespace sd {
namespace {

using bench::LevelWorld;

constexpr int kWarmUpFrames = 3600;
constexpr int kReloadWarmUpFrames = 1200;    // after a restart: the enemies fly in and open fire
constexpr int kLevel = 30;                   // boss-class health 21,000: they outlive the run
constexpr int kAllocationFrames = 120 * 60;  // two minutes at most of a level with every gun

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

// The heaviest level as measured (heaviest_level.hpp: every level and endless mode played by the
// autopilot, the highest median frame), played again the same way: the first frame (the scene
// build, wall clock) on its own, then every frame to the level's result or kPlayFrames, the
// ship's health put back before each. The card reads its median frame, its first frame and the
// level's name.
void BM_LevelHeaviest(benchmark::State& state) {
  const bench::HeaviestChoice& choice = bench::heaviest_level();
  std::vector<double> us;
  double first_ms = 0.0;
  std::size_t allocs = 0, steady_allocs = 0;
  long long steady_frames = 0;
  for ([[maybe_unused]] auto _ : state) {
    bench::PilotedLevel run(choice.level, choice.endless);
    if (!run.ok()) {
      state.SkipWithError("the game did not start");
      return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    run.frame();
    first_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    us.reserve(bench::kPlayFrames);
    for (int i = 0; i < bench::kPlayFrames && !run.over(); ++i) {
      run.heal();
      const double frame_us = run.frame();
      if (run.over()) break;
      us.push_back(frame_us);
      allocs += run.last_allocations();
      if (run.last_steady()) {
        ++steady_frames;
        steady_allocs += run.last_allocations();
      }
    }
  }
  if (us.empty()) {
    state.SkipWithError("no frame of play");
    return;
  }
  std::sort(us.begin(), us.end());
  const double median = us[us.size() / 2];
  const double frames = static_cast<double>(us.size());
  state.counters["level"] = choice.level;
  state.counters["endless"] = choice.endless ? 1.0 : 0.0;
  state.counters["median_us"] = median;
  state.counters["worst_us"] = us.back();
  state.counters["frames"] = frames;
  state.counters["real_time_x"] = 1e6 / 60.0 / median;
  state.counters["first_frame_ms"] = first_ms;
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / frames;
  state.counters["allocs_per_steady_frame"] =
      steady_frames ? static_cast<double>(steady_allocs) / static_cast<double>(steady_frames) : 0.0;
  std::fprintf(stderr, "stardrift: note: the heaviest of %zu runs is %s, median %.1f us; the next:", choice.all.size(),
               choice.name().c_str(), choice.median_us);
  std::vector<bench::LevelCost> ranked = choice.all;
  std::sort(ranked.begin(), ranked.end(),
            [](const bench::LevelCost& a, const bench::LevelCost& b) { return a.median_us > b.median_us; });
  for (std::size_t i = 1; i < ranked.size() && i < 6; ++i)
    std::fprintf(stderr, " %s %.1f us%s",
                 ranked[i].endless ? "endless" : ("level " + std::to_string(ranked[i].level)).c_str(),
                 ranked[i].median_us, i + 1 < ranked.size() && i < 5 ? "," : "\n");
  bench::record(bench::keys::kHeaviestMedianUs, median);
  bench::record(bench::keys::kHeaviestLevel, choice.endless ? 0.0 : choice.level);
  bench::record(bench::keys::kLevelWorstUs, us.back());
  bench::record(bench::keys::kLevelFirstFrameMs, first_ms);
}
BENCHMARK(BM_LevelHeaviest)->Iterations(1)->Unit(benchmark::kMillisecond);

// Heap allocations over real play: the autopilot plays a level with the ship's health put back,
// stocked with three shields and three ultimates and quick to use them (its crowd threshold 6
// bullets), while the ship changes gun every 10 s through all three (weapon level 2). Level 8
// brings the authored boss, level 58 the authored boss late in the campaign, endless mode (arg 0)
// the waves of every script. allocs_per_steady_frame counts allocations in frames that made no
// entity (no pool grew); the counters show that every gun, the shield, the ultimate and the boss
// were used.
constexpr const char* kItemsInEveryRun = "replays.items_in_every_run";
constexpr const char* kBossInARun = "replays.boss_in_a_run";

void BM_LevelAllocations(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  std::size_t steady_allocs = 0, allocs = 0;
  long long steady_frames = 0, frames = 0, boss_frames = 0;
  int guns_used = 0, shields = 0, ultimates = 0;
  for ([[maybe_unused]] auto _ : state) {
    bench::PilotedLevel run(level, level == 0);
    if (!run.ok()) {
      state.SkipWithError("the game did not start");
      return;
    }
    World& w = run.world();
    w.service<Prefs>().set_int("Itemprotect", 3);
    w.service<Prefs>().set_int("Itemulti", 3);
    // A pilot that plays late and errs, so that hits come it cannot dodge (the shield), and
    // that uses its items on a thin crowd (the ultimate).
    pilot::Autopilot& pilot = w.service<pilot::Autopilot>();
    pilot.tuning.crowd = 6;
    pilot::SkillModel late = pilot.skill();
    late.reaction = 0.25f;
    late.mistakes = 0.4f;
    late.mistake_seconds = 0.4f;
    late.items = pilot::ItemUse::Always;
    pilot.set_skill(late, 7);
    run.frame();
    int gun = -1;
    for (int i = 0; i < kAllocationFrames && !run.over(); ++i) {
      if (i % 600 == 0 && PlayerCs::Ins) {
        gun = (gun + 1) % 3;
        PlayerCs* ship = PlayerCs::Ins.get();
        if (gun == 0) ship->ChangeGun0();
        if (gun == 1) ship->ChangeGun1();
        if (gun == 2) ship->ChangeGun2();
        for (int l = 0; l < 2 && GunController::Ins; ++l) GunController::Ins->ChangeLeverGun();
        guns_used = std::max(guns_used, gun + 1);
      }
      run.heal();
      run.frame();
      if (run.over()) break;  // the result's frame shows the popup and saves: not play
      ++frames;
      allocs += run.last_allocations();
      if (run.last_steady()) {
        ++steady_frames;
        steady_allocs += run.last_allocations();
      }
      if (i % 30 == 0)
        for (const Entity* e : w.entities())
          if (e && e->tag == "Boss_1" && e->active_in_tree() && !e->is_template()) {
            ++boss_frames;
            break;
          }
    }
    shields = pilot.shields_pressed();
    ultimates = pilot.ultimates_pressed();
  }
  const double per_steady =
      steady_frames ? static_cast<double>(steady_allocs) / static_cast<double>(steady_frames) : 0.0;
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
  state.counters["allocs_per_steady_frame"] = per_steady;
  state.counters["steady_allocs"] = static_cast<double>(steady_allocs);
  state.counters["guns"] = guns_used;
  state.counters["shields"] = shields;
  state.counters["ultimates"] = ultimates;
  state.counters["boss_seconds"] = static_cast<double>(boss_frames) * 0.5;
  double worst = 0.0;
  bench::recorded(bench::keys::kReplayAllocsPerSteadyFrame, &worst);
  bench::record(bench::keys::kReplayAllocsPerSteadyFrame, std::max(worst, per_steady));
  // Every run must use the three guns, the shield and the ultimate; a boss must come in one of
  // them (endless mode has none). Each run's part is kept under its own key, and the card's
  // coverage is both together.
  double items_in_every_run = 1.0, boss_in_a_run = 0.0;
  bench::recorded(kItemsInEveryRun, &items_in_every_run);
  bench::recorded(kBossInARun, &boss_in_a_run);
  if (guns_used < 3 || shields <= 0 || ultimates <= 0) items_in_every_run = 0.0;
  if (boss_frames > 0) boss_in_a_run = 1.0;
  bench::record(kItemsInEveryRun, items_in_every_run);
  bench::record(kBossInARun, boss_in_a_run);
  bench::record(bench::keys::kReplayCoverage, items_in_every_run > 0.0 && boss_in_a_run > 0.0 ? 1.0 : 0.0);
}
BENCHMARK(BM_LevelAllocations)->ArgName("level")->Arg(8)->Arg(58)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sd
