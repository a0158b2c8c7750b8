// Bullet stress: the real level scene with N live enemy bullets. The bullets are the game's own
// templates taken through the game's pool, spread over the view at random places and headings,
// and topped up before every frame to N as they leave the view or hit something. The ship is
// there and firing (gun 0 at weapon level 2, its health put back before each frame so that it
// lives), with every contact of the level on. One boss-class enemy (level-30 health, so that it
// outlives the run) hovers and fires its own volleys, which count towards N. The timed frame is
// the top-up and the whole frame, in processor time; N = 0 is the baseline the scorecard takes the marginal cost
// per bullet from. The live bullets are counted as the game counts them (EnemyBulletCount), so
// nothing walks them between frames that the game would not. Counts from 1,000 to 100,000
// (scorecard.hpp's kStressCounts).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "alloc_counter.hpp"
#include "content/level_templates.hpp"
#include "cpu_clock.hpp"
#include "enemies/enemy_bullet.hpp"
#include "level_world.hpp"
#include "scorecard.hpp"
#include "services/object_pool.hpp"

namespace sd {
namespace {

constexpr int kLevel = 30;
constexpr int kWarmUp = 120;
constexpr int kMostWarmUp = 4000;

struct Stress : bench::LevelWorld {
  std::vector<Entity*> templates;
  std::size_t next = 0;
  float half_w = 2.8125f, half_h = 5.f;

  Stress() : LevelWorld(bench::level_assets("stardrift-stress-bench", kLevel, "13-\n13-\n13").string(), kLevel) {
    follow = false;  // the ship holds its place near the bottom
    begin();
    arm(0, 2);
    for (const Ref<Entity>& t : content::level_templates(w).bullets)
      if (Entity* e = t.get()) templates.push_back(e);
  }

  // Takes bullets until `n` are live, `have` being live now.
  void top_up(std::size_t n, std::size_t have) {
    if (templates.empty()) return;
    Random& r = w.random();
    for (; have < n; ++have) {
      Entity* tpl = templates[next++ % templates.size()];
      const Vec3 at{r.range(-half_w, half_w), r.range(-half_h, half_h), 0.f};
      const Quat turn = glm::angleAxis(glm::radians(r.range(0.f, 360.f)), Vec3{0.f, 0.f, 1.f});
      ObjectPool::Get().Take(tpl, at, turn);
    }
  }
};

void BM_BulletStress(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  Stress s;
  // The pools sized for the load, as a level's sizing does for its scripts' peak: an equal
  // share of N for every template, made in the background while the warm-up runs.
  if (!s.templates.empty())
    for (Entity* tpl : s.templates) ObjectPool::Get().Owe(tpl, static_cast<int>(n / s.templates.size()));
  // Warm up until the pools have what the load needs: bullets of different templates live for
  // different times, so the shares settle by a few misses more; steady means no entity made
  // for kWarmUp frames running.
  std::size_t entities = s.w.entity_count();
  for (int i = 0, calm = 0; calm < kWarmUp && i < kMostWarmUp; ++i) {
    s.heal();
    s.top_up(n, s.w.service<EnemyBulletCount>().live);
    s.frame();
    const std::size_t now = s.w.entity_count();
    calm = now > entities || ObjectPool::Get().owed_clones() > 0 ? 0 : calm + 1;
    entities = std::max(entities, now);
  }
  std::vector<double> ms, wall;  // processor and wall-clock time per frame
  ms.reserve(static_cast<std::size_t>(state.max_iterations));
  wall.reserve(static_cast<std::size_t>(state.max_iterations));
  std::size_t live_min = n, live_max = 0;
  const std::size_t allocs0 = bench::allocation_count();
  const long long steps0 = Physics::of(s.w).steps_taken();
  for ([[maybe_unused]] auto _ : state) {
    s.heal();
    const std::size_t have = s.w.service<EnemyBulletCount>().live;
    live_min = std::min(live_min, have);
    live_max = std::max(live_max, have);
    s.steer();
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = bench::cpu_ms();
    s.top_up(n, have);  // counted above, untimed
    s.w.frame(1.f / 60.f);
    ms.push_back(bench::cpu_ms() - c0);
    wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  std::sort(wall.begin(), wall.end());
  const double frames = static_cast<double>(ms.size());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["worst_ms"] = ms.back();
  state.counters["median_wall_ms"] = wall[wall.size() / 2];
  state.counters["live_before_top_up_min"] = static_cast<double>(live_min);
  state.counters["allocs_per_frame"] = static_cast<double>(bench::allocation_count() - allocs0) / frames;
  state.counters["steps_per_frame"] = static_cast<double>(Physics::of(s.w).steps_taken() - steps0) / frames;
  state.counters["entities_made"] = static_cast<double>(s.w.entity_count()) - static_cast<double>(entities);
  state.counters["ship_alive"] = s.ship_alive() ? 1.0 : 0.0;
  bench::record(bench::keys::stress_median_ms(static_cast<int>(n)), ms[ms.size() / 2]);
}
BENCHMARK(BM_BulletStress)
    ->Apply([](benchmark::internal::Benchmark* b) {
      b->Arg(0);
      for (int n : bench::kStressCounts) b->Arg(n);
    })
    ->Iterations(180)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sd
