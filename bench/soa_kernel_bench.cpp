// The reference kernel the game's per-bullet cost is held against: N enemy bullets in plain
// arrays (structure of arrays), moved each frame and tested against the ship and the ship's shots,
// found through a uniform grid rebuilt every frame. It does what a bullet costs at the least: a
// move, a view test (a bullet that leaves comes back at a new place, so N stays) and overlap tests
// with what is near. Reported per bullet, at the counts of the bullet-stress benchmark.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "cpu_clock.hpp"
#include "scorecard.hpp"

namespace sd {
namespace {

constexpr float kHalfWidth = 2.8125f, kHalfHeight = 5.f;
constexpr float kCell = 0.5f, kInvCell = 1.f / kCell;
constexpr int kCols = 12, kRows = 20;  // covers the view
constexpr int kShots = 60;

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
  std::vector<float> sx, sy;           // shots
  std::vector<int> cell_start, order;  // the grid: shots sorted by cell
  float ship_x = 0.f, ship_y = -3.5f, ship_r = 0.3f, shot_r = 0.1f;
  Rng rng;
  long long hits = 0;

  explicit Kernel(int n) {
    for (int i = 0; i < n; ++i) {
      x.push_back(rng.range(-kHalfWidth, kHalfWidth));
      y.push_back(rng.range(-kHalfHeight, kHalfHeight));
      const float a = rng.range(0.f, 6.2831853f);
      const float speed = rng.range(1.5f, 3.5f);
      vx.push_back(speed * __builtin_cosf(a));
      vy.push_back(speed * __builtin_sinf(a));
      r.push_back(rng.range(0.05f, 0.12f));
    }
    for (int i = 0; i < kShots; ++i) {
      sx.push_back(rng.range(-kHalfWidth, kHalfWidth));
      sy.push_back(rng.range(-kHalfHeight, kHalfHeight));
    }
    cell_start.resize(kCols * kRows + 1);
    order.resize(kShots);
  }

  static int cell_of(float px, float py) {
    int cx = static_cast<int>((px + kHalfWidth) * kInvCell), cy = static_cast<int>((py + kHalfHeight) * kInvCell);
    cx = cx < 0 ? 0 : (cx >= kCols ? kCols - 1 : cx);
    cy = cy < 0 ? 0 : (cy >= kRows ? kRows - 1 : cy);
    return cy * kCols + cx;
  }

  void frame(float dt) {
    // Shots fly up and wrap; the grid is rebuilt by a counting sort.
    for (int i = 0; i < kShots; ++i) {
      sy[i] += 8.f * dt;
      if (sy[i] > kHalfHeight) sy[i] -= 2.f * kHalfHeight;
    }
    std::fill(cell_start.begin(), cell_start.end(), 0);
    for (int i = 0; i < kShots; ++i) ++cell_start[cell_of(sx[i], sy[i]) + 1];
    for (std::size_t c = 1; c < cell_start.size(); ++c) cell_start[c] += cell_start[c - 1];
    {
      static thread_local std::vector<int> fill;
      fill.assign(cell_start.begin(), cell_start.end() - 1);
      for (int i = 0; i < kShots; ++i) order[fill[cell_of(sx[i], sy[i])]++] = i;
    }
    const std::size_t n = x.size();
    for (std::size_t i = 0; i < n; ++i) {
      x[i] += vx[i] * dt;
      y[i] += vy[i] * dt;
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (x[i] > kHalfWidth || x[i] < -kHalfWidth || y[i] > kHalfHeight || y[i] < -kHalfHeight) {
        x[i] = rng.range(-kHalfWidth, kHalfWidth);
        y[i] = rng.range(-kHalfHeight, kHalfHeight);
      }
      const float dx = x[i] - ship_x, dy = y[i] - ship_y, rr = r[i] + ship_r;
      hits += dx * dx + dy * dy < rr * rr;
      int cx = static_cast<int>((x[i] + kHalfWidth) * kInvCell), cy = static_cast<int>((y[i] + kHalfHeight) * kInvCell);
      cx = cx < 0 ? 0 : (cx >= kCols ? kCols - 1 : cx);
      cy = cy < 0 ? 0 : (cy >= kRows ? kRows - 1 : cy);
      const int x0 = cx > 0 ? cx - 1 : 0, x1 = cx < kCols - 1 ? cx + 1 : cx;
      const int y0 = cy > 0 ? cy - 1 : 0, y1 = cy < kRows - 1 ? cy + 1 : cy;
      for (int oy = y0; oy <= y1; ++oy) {
        for (int k = cell_start[oy * kCols + x0], end = cell_start[oy * kCols + x1 + 1]; k < end; ++k) {
          const int s = order[k];
          const float ex = x[i] - sx[s], ey = y[i] - sy[s], rs = r[i] + shot_r;
          hits += ex * ex + ey * ey < rs * rs;
        }
      }
    }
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
  }
  const double ns = (bench::cpu_ms() - t0) * 1e6;
  if (state.iterations() > 0) bench::record(bench::keys::kernel_ns_per_bullet(n), ns / double(state.iterations()) / n);
  state.counters["per_bullet"] =
      benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SoaBulletKernel)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sd
