// Physics: one step and its contact dispatch with thousands of moving trigger bullets against a
// ship and 30 enemies, all carried (moved by code). Two families:
//   InView:      every bullet within the portrait view, so density grows with the count;
//   SameDensity: the field the bullets fall through grows with the count (2,000 per view).
// Bullets ignore each other (their layer does not collide with itself), yet Box2D's one broad
// phase still pairs neighbouring bullets before the filter drops them, and that work grows with
// density: InView shows it, SameDensity shows the growth with the count alone.
#include <benchmark/benchmark.h>

#include <vector>

#include "alloc_counter.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/physics.hpp"
#include "play/gameplay_controller.hpp"
#include "services/object_pool.hpp"

namespace sd {
namespace {

constexpr int kBulletLayer = 9;
constexpr float kHalfWidth = 2.8125f, kHalfHeight = 5.f;

class ContactCounter : public ComponentOf<ContactCounter> {
public:
  long long* events = nullptr;
  void on_overlap_begin(Collider&) override { ++*events; }
  void on_overlap_end(Collider&) override { ++*events; }
};

struct Scene {
  World world;
  Physics* physics = nullptr;
  std::vector<Entity*> bullets;
  std::vector<float> speeds;
  std::vector<Entity*> enemies;
  long long events = 0;
  float t = 0.f;

  float field_top = kHalfHeight;  // bullets fall from here to the bottom of the view and wrap

  Scene(int bullet_count, bool same_density) {
    if (same_density) field_top = -kHalfHeight + 2.f * kHalfHeight * float(bullet_count) / 2000.f;
    world.make_current();
    physics = &Physics::of(world);
    physics->set_layers_collide(kBulletLayer, kBulletLayer, false);  // bullets pass each other
    Entity& ship = world.create("Ship");
    ship.tag = "Player";
    ship.transform().set_position({0.f, -3.5f, 0.f});
    ship.add<CircleCollider>().is_trigger = true;
    ship.add<ContactCounter>().events = &events;
    for (int i = 0; i < 30; ++i) {
      Entity& e = world.create("Enemy");
      e.tag = "enemyShip";
      const int column = i % 7, row = i / 7;  // seven to a row
      e.transform().set_position({-2.25f + 0.75f * float(column), 0.5f + 0.9f * float(row), 0.f});
      e.add<BoxCollider>().size = {0.6f, 0.5f};
      e.get<BoxCollider>()->is_trigger = true;
      e.add<ContactCounter>().events = &events;
      enemies.push_back(&e);
    }
    Random& r = world.random();
    for (int i = 0; i < bullet_count; ++i) {
      Entity& b = world.create("Bullet");
      b.tag = "DanEnemy";
      b.layer = kBulletLayer;
      b.transform().set_position({r.range(-kHalfWidth, kHalfWidth), r.range(-kHalfHeight, field_top), 0.f});
      b.add<CircleCollider>().radius = 0.08f;
      b.get<CircleCollider>()->is_trigger = true;
      b.add<ContactCounter>().events = &events;
      bullets.push_back(&b);
      speeds.push_back(r.range(2.f, 4.f));
    }
  }

  // What the game's own components do between steps: bullets fall and wrap, enemies sway.
  void move() {
    const float dt = Physics::kStep;
    t += dt;
    for (std::size_t i = 0; i < bullets.size(); ++i) {
      Transform& tr = bullets[i]->transform();
      Vec3 p = tr.local_position();
      p.y -= speeds[i] * dt;
      if (p.y < -kHalfHeight) p.y += field_top + kHalfHeight;
      tr.set_local_position(p);
    }
    const float sway = 0.3f * dt * (static_cast<int>(t) % 2 == 0 ? 1.f : -1.f);
    for (Entity* e : enemies) e->transform().translate({sway, 0.f, 0.f}, true);
  }
};

void run(benchmark::State& state, bool same_density) {
  Scene scene(static_cast<int>(state.range(0)), same_density);
  for (int i = 0; i < 100; ++i) {  // warm-up: contacts, broad-phase and event lists reach their size
    scene.move();
    scene.physics->step(scene.world, Physics::kStep);
  }
  scene.events = 0;
  const std::size_t allocs_before = bench::allocation_count();
  long long steps = 0;
  for ([[maybe_unused]] auto _ : state) {
    state.PauseTiming();
    scene.move();
    state.ResumeTiming();
    scene.physics->step(scene.world, Physics::kStep);  // exactly one step, then dispatch
    ++steps;
  }
  state.SetComplexityN(state.range(0));
  state.counters["events_per_step"] = double(scene.events) / double(steps);
  state.counters["allocs_per_step"] = double(bench::allocation_count() - allocs_before) / double(steps);
  state.counters["per_bullet"] = benchmark::Counter(
      double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void BM_PhysicsStepBulletsInView(benchmark::State& state) { run(state, false); }
void BM_PhysicsStepBulletsSameDensity(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_PhysicsStepBulletsInView)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_PhysicsStepBulletsSameDensity)
    ->Arg(2000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Pooled bullets with colliders: 1,000 taken, a step, all given back, a step. Shapes and
// bodies come and go with every cycle; once warm this should allocate nothing.
void BM_PhysicsPooledBulletChurn1000(benchmark::State& state) {
  World w;
  w.make_current();
  w.create("GamePlayController").add<GamePlayController>();
  Entity& ship = w.create("Ship");
  ship.add<CircleCollider>().is_trigger = true;
  long long events = 0;
  ship.add<ContactCounter>().events = &events;
  Entity& tpl = w.create_template("Bullet");
  tpl.layer = kBulletLayer;
  tpl.add<CircleCollider>().is_trigger = true;
  tpl.get<CircleCollider>()->radius = 0.08f;
  ObjectPool& pool = ObjectPool::Get();
  pool.MakePool(&tpl, 1000);
  Physics::of(w).set_layers_collide(kBulletLayer, kBulletLayer, false);
  std::vector<Entity*> out;
  out.reserve(1000);
  auto cycle = [&] {
    for (int i = 0; i < 1000; ++i)
      out.push_back(pool.Take(&tpl, {-2.5f + 0.005f * float(i), -4.f + 0.008f * float(i), 0.f}, Quat{1, 0, 0, 0}));
    w.frame(Physics::kStep);
    for (Entity* e : out) pool.GiveBack(*e);
    out.clear();
    w.frame(Physics::kStep);
  };
  for (int i = 0; i < 5; ++i) cycle();
  const std::size_t before = bench::allocation_count();
  long long cycles = 0;
  for ([[maybe_unused]] auto _ : state) {
    cycle();
    ++cycles;
  }
  state.counters["allocs_per_cycle"] = double(bench::allocation_count() - before) / double(cycles);
  state.counters["events_per_cycle"] = double(events) / double(cycles + 5);
}
BENCHMARK(BM_PhysicsPooledBulletChurn1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sd
