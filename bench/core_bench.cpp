// Engine core: frame ticks, tweens and the object pool.
#include <benchmark/benchmark.h>

#include "alloc_counter.hpp"
#include "platform/core/world.hpp"
#include "play/gameplay_controller.hpp"
#include "services/object_pool.hpp"

namespace sd {
namespace {

class Mover : public ComponentOf<Mover> {
public:
  void update() override { transform().translate({0.f, world().time().delta_time, 0.f}); }
};

void BM_FrameTick2000Entities(benchmark::State& state) {
  World w;
  w.make_current();
  for (int i = 0; i < 2000; ++i) w.create("E").add<Mover>();
  for (int i = 0; i < 10; ++i) w.frame(1.f / 60.f);
  const std::size_t before = bench::allocation_count();
  std::size_t frames = 0;
  for ([[maybe_unused]] auto _ : state) {
    w.frame(1.f / 60.f);
    ++frames;
  }
  state.counters["allocs_per_frame"] = double(bench::allocation_count() - before) / double(frames);
}
BENCHMARK(BM_FrameTick2000Entities);

void BM_Tweens2000Move(benchmark::State& state) {
  World w;
  w.make_current();
  std::vector<Entity*> es;
  es.reserve(2000);
  for (int i = 0; i < 2000; ++i) es.push_back(&w.create("E"));
  for (Entity* e : es) w.tweens().move(e->transform(), {5.f, 5.f, 0.f}, 1e9f).loops(-1);
  const std::size_t before = bench::allocation_count();
  std::size_t frames = 0;
  for ([[maybe_unused]] auto _ : state) {
    w.tweens().advance(1.f / 60.f);
    ++frames;
  }
  state.counters["allocs_per_frame"] = double(bench::allocation_count() - before) / double(frames);
}
BENCHMARK(BM_Tweens2000Move);

class Bullet : public ComponentOf<Bullet> {
public:
  float speed = 5.f;
  void on_activate() override { speed = 5.f; }
};

void BM_PoolTakeGiveBack1000(benchmark::State& state) {
  World w;
  w.make_current();
  w.create("GamePlayController").add<GamePlayController>();
  Entity& tpl = w.create_template("Bullet");
  tpl.add<Bullet>();
  ObjectPool& pool = ObjectPool::Get();
  pool.MakePool(&tpl, 1000);
  std::vector<Entity*> out;
  out.reserve(1000);
  auto cycle = [&] {
    for (int i = 0; i < 1000; ++i) out.push_back(pool.Take(&tpl, {0.f, float(i), 0.f}, Quat{1, 0, 0, 0}));
    w.frame(1.f / 60.f);
    for (Entity* e : out) pool.GiveBack(*e);
    out.clear();
    w.frame(1.f / 60.f);
  };
  for (int i = 0; i < 3; ++i) cycle();  // warm-up: start hooks, list capacities
  const std::size_t before = bench::allocation_count();
  std::size_t cycles = 0;
  for ([[maybe_unused]] auto _ : state) {
    cycle();
    ++cycles;
  }
  state.counters["allocs_per_cycle"] = double(bench::allocation_count() - before) / double(cycles);
}
BENCHMARK(BM_PoolTakeGiveBack1000);

}  // namespace
}  // namespace sd
