// The plain kernel the game's per-bullet cost is held against: N enemy bullets in plain arrays
// (structure of arrays), each frame moved, wrapped back into the view when they leave it, and
// tested against four circles (the ship and three of its shots). One straight loop with no
// branches the compiler cannot turn into selects: what a bullet costs at the very least, so the
// game's cost over it says how much our bookkeeping adds. Reported per bullet, at the counts of
// the bullet-stress benchmark.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "cpu_clock.hpp"
#include "scorecard.hpp"

namespace sd {
namespace {

constexpr float kHalfWidth = 2.8125f, kHalfHeight = 5.f;
constexpr int kTargets = 4;  // the ship and three shots

struct Rng {
  std::uint32_t s = 2463534242u;
  float next() {  // [0, 1)
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s >> 8) * (1.f / 16777216.f);
  }
  float range(float a, float b) { return a + (b - a) * next(); }
};

struct Kernel {
  std::vector<float> x, y, vx, vy, r;
  std::array<float, kTargets> tx{}, ty{}, tr{};
  std::uint32_t hits = 0;

  explicit Kernel(int n) {
    Rng rng;
    const auto count = static_cast<std::size_t>(n);
    for (auto* v : {&x, &y, &vx, &vy, &r}) v->resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      x[i] = rng.range(-kHalfWidth, kHalfWidth);
      y[i] = rng.range(-kHalfHeight, kHalfHeight);
      const float a = rng.range(0.f, 6.2831853f);
      const float speed = rng.range(1.5f, 3.5f);
      vx[i] = speed * __builtin_cosf(a);
      vy[i] = speed * __builtin_sinf(a);
      r[i] = rng.range(0.05f, 0.12f);
    }
    tx = {0.f, -1.f, 0.5f, 1.5f};
    ty = {-3.5f, -1.f, 0.f, 2.f};
    tr = {0.3f, 0.1f, 0.1f, 0.1f};
  }

  void frame(float dt) {
    // The shots fly up and wrap.
    for (int t = 1; t < kTargets; ++t) {
      ty[t] += 8.f * dt;
      if (ty[t] > kHalfHeight) ty[t] -= 2.f * kHalfHeight;
    }
    const std::size_t n = x.size();
    float* px = x.data();
    float* py = y.data();
    const float* pvx = vx.data();
    const float* pvy = vy.data();
    const float* pr = r.data();
    std::uint32_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
      float nx = px[i] + pvx[i] * dt, ny = py[i] + pvy[i] * dt;
      nx = nx > kHalfWidth ? nx - 2.f * kHalfWidth : (nx < -kHalfWidth ? nx + 2.f * kHalfWidth : nx);
      ny = ny > kHalfHeight ? ny - 2.f * kHalfHeight : (ny < -kHalfHeight ? ny + 2.f * kHalfHeight : ny);
      px[i] = nx;
      py[i] = ny;
      for (int t = 0; t < kTargets; ++t) {
        const float dx = nx - tx[t], dy = ny - ty[t], rr = pr[i] + tr[t];
        count += dx * dx + dy * dy < rr * rr ? 1u : 0u;
      }
    }
    hits += count;
  }
};

void BM_SoaBulletKernel(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Kernel k(n);
  for (int i = 0; i < 60; ++i) k.frame(1.f / 60.f);
  const double t0 = bench::cpu_ms();  // processor time, as the game's frames are measured
  for ([[maybe_unused]] auto _ : state) {
    k.frame(1.f / 60.f);
    benchmark::DoNotOptimize(k.hits);
    benchmark::ClobberMemory();
  }
  const double ns = (bench::cpu_ms() - t0) * 1e6;
  if (state.iterations() > 0) bench::record(bench::keys::kernel_ns_per_bullet(n), ns / double(state.iterations()) / n);
  state.counters["per_bullet"] =
      benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SoaBulletKernel)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (int n : bench::kStressCounts) b->Arg(n);
    })
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sd
