// The real level scene with the game's own art in a window on a private X server (Xvfb), drawn
// by SDL's software renderer at the game's default window size.
//
// BM_WindowHeaviestCpu (and BM_WindowLevelCpu for level 57 and endless): the heaviest level as
// measured headless, played by the benches' pilot, its health put back so that it stays alive, with the frame rate held
// at 60 as the game holds it. After a warm-up the process's processor time (every thread) over a fixed run of frames is
// divided by the run's wall time: the share of one core the game takes.
//
// BM_WindowRealBullets: the same scene with N enemy bullets of the game's own templates (their
// own looks, turned to their headings as the game turns them) taken through the pool and topped
// up every frame, behind the level's background and HUD; frames as fast as they go.
//
// BM_WindowLevelFirstFrame: the level's first frame in the window (the scene built, its art
// uploaded and drawn, and shown) in a window that has shown frames before, in the process's processor time (every
// thread; the wall time beside it); the art itself is drawn before, untimed. Each run opens a window of its own.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "content/level_templates.hpp"
#include "content/looks.hpp"
#include "cpu_clock.hpp"
#include "heaviest_level.hpp"
#include "level_world.hpp"
#include "platform/app/app.hpp"
#include "platform/sdl/sdl_backend.hpp"
#include "platform/sdl/virtual_display.hpp"
#include "scorecard.hpp"
#include "services/object_pool.hpp"
#include "words/pref_keys.hpp"

namespace sd {
namespace {

constexpr int kEndless = 0;  // the level argument that plays endless instead

sdl::VirtualDisplay& display() {
  static sdl::VirtualDisplay d;
  static const bool started = d.start(1280, 1280);
  (void)started;
  return d;
}

// A level world shown in a window: the art drawn with pixels, the scene not built yet.
struct WindowLevel : bench::LevelWorld {
  std::unique_ptr<sdl::WindowBackend> backend;

  WindowLevel(int level, const std::string& assets) : LevelWorld(assets, level == kEndless ? 1 : level) {
    // A run that draws pictures (its art gets pixels) without the user's art cache.
    Options& o = w.service<LaunchOptions>().options;
    o.headless = true;
    o.screenshot_file = "unused.png";
    if (level == kEndless) w.service<Prefs>().set_int(keys::EL.name, 1);
    w.service<content::ArtLibrary>().draw_everything();  // the art drawn now, outside every timing
  }

  bool open() {
    if (!display().running()) return false;
    setenv("DISPLAY", display().display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("STARDRIFT_RENDERER");
    sdl::WindowSettings settings;
    settings.vsync = false;
    settings.assets_dir = STARDRIFT_SOURCE_ASSETS;  // the fonts: the bench is not beside the game's data
    backend = std::make_unique<sdl::WindowBackend>(settings);
    return backend->open(w);
  }

  // One frame of the game's loop in the window: input, the world, the drawing.
  // The world steps a fixed 1/60 s; the backend's clock still runs, as it paces the frames.
  void window_frame(bool press = false) {
    backend->poll(w);
    backend->frame_seconds();
    frame(press);
    backend->present(w);
  }
};

// Plays `level` (kEndless: endless mode) in the window for the benchmark's iterations; the share
// of one core it took, or a negative number when it could not run (the state says why).
double window_core_share(benchmark::State& state, int level) {
  WindowLevel run(level, STARDRIFT_SOURCE_ASSETS);
  if (!run.open()) {
    state.SkipWithError("no window (Xvfb could not be started)");
    return -1.0;
  }
  run.w.time().target_frame_rate = 60;
  run.backend->poll(run.w);
  run.begin();
  run.backend->present(run.w);
  for (int i = 0; i < 600; ++i) {  // 10 s: the first waves are in and firing
    run.heal();
    run.window_frame();
  }
  double share = 0.0;
  for ([[maybe_unused]] auto _ : state) {
    const double c0 = bench::process_cpu_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 600; ++i) {
      run.heal();
      run.window_frame();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    share = wall > 0.0 ? (bench::process_cpu_seconds() - c0) / wall * 100.0 : 0.0;
    state.counters["fps"] = 600.0 / wall;
  }
  state.counters["core_percent"] = share;
  state.counters["ship_alive"] = run.ship_alive() ? 1.0 : 0.0;
  if (!run.ship_alive()) {
    state.SkipWithError("the ship died: the run is no longer the level it measures");
    return -1.0;
  }
  return share;
}

// Level 57 and endless mode, each on its own (not on the card).
void BM_WindowLevelCpu(benchmark::State& state) { window_core_share(state, static_cast<int>(state.range(0))); }
BENCHMARK(BM_WindowLevelCpu)
    ->ArgName("level")
    ->Arg(57)
    ->Arg(kEndless)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The heaviest level as measured headless (heaviest_level.hpp), played in the window: the card's
// line, which names it.
void BM_WindowHeaviestCpu(benchmark::State& state) {
  const bench::HeaviestChoice& choice = bench::heaviest_level();
  const double share = window_core_share(state, choice.endless ? kEndless : choice.level);
  if (share < 0.0) return;
  bench::record(bench::keys::kWindowHeaviestCorePercent, share);
  bench::record(bench::keys::kWindowHeaviestLevel, choice.endless ? 0.0 : choice.level);
}
BENCHMARK(BM_WindowHeaviestCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

struct BulletField : WindowLevel {
  std::vector<Entity*> templates;
  std::size_t next = 0;

  BulletField() : WindowLevel(30, bench::level_assets("stardrift-window-bullets", 30, "13-\n13-\n13").string()) {
    follow = false;
  }

  void start() {
    backend->poll(w);
    begin();
    backend->present(w);
    for (const Ref<Entity>& t : content::level_templates(w).bullets)
      if (Entity* e = t.get()) templates.push_back(e);
  }

  void top_up(std::size_t n) {
    if (templates.empty()) return;
    Random& r = w.random();
    for (std::size_t have = live("DanEnemy"); have < n; ++have) {
      Entity* tpl = templates[next++ % templates.size()];
      const Vec3 at{r.range(-2.8f, 2.8f), r.range(-5.f, 5.f), 0.f};
      const Quat turn = glm::angleAxis(glm::radians(r.range(0.f, 360.f)), Vec3{0.f, 0.f, 1.f});
      ObjectPool::Get().Take(tpl, at, turn);
    }
  }
};

void BM_WindowRealBullets(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  BulletField run;
  if (!run.open()) {
    state.SkipWithError("no window (Xvfb could not be started)");
    return;
  }
  run.start();
  run.w.time().target_frame_rate = 0;  // as fast as it goes (the scene sets the game's 60)
  for (Entity* tpl : run.templates) ObjectPool::Get().Owe(tpl, static_cast<int>(n / run.templates.size()));
  for (int i = 0; i < 120; ++i) {
    run.heal();
    run.top_up(n);
    run.window_frame();
  }
  double seconds = 0.0;
  std::size_t live_min = n;
  for ([[maybe_unused]] auto _ : state) {
    run.heal();
    run.top_up(n);
    live_min = std::min(live_min, run.live("DanEnemy"));
    const auto t0 = std::chrono::steady_clock::now();
    run.window_frame();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  const double fps = static_cast<double>(state.iterations()) / seconds;
  state.counters["fps"] = fps;
  state.counters["frame_ms"] = seconds * 1000.0 / static_cast<double>(state.iterations());
  state.counters["bullets_min"] = static_cast<double>(live_min);
  state.counters["draw_calls"] = static_cast<double>(run.backend->last_draw_calls());
  if (n == 3000) bench::record(bench::keys::kWindowRealBullets3000Fps, fps);
}
BENCHMARK(BM_WindowRealBullets)
    ->ArgName("bullets")
    ->Arg(1000)
    ->Arg(3000)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_WindowLevelFirstFrame(benchmark::State& state) {
  std::vector<double> ms, wall;
  for ([[maybe_unused]] auto _ : state) {
    state.PauseTiming();
    {
      WindowLevel run(57, STARDRIFT_SOURCE_ASSETS);
      if (!run.open()) {
        state.SkipWithError("no window (Xvfb could not be started)");
        return;
      }
      // The window has shown frames before the level comes, as the game's menus do: its own
      // first drawing (the window's pixels made) is not the level's.
      for (int i = 0; i < 2; ++i) {
        run.backend->poll(run.w);
        run.backend->present(run.w);
      }
      run.backend->poll(run.w);
      state.ResumeTiming();
      const double c0 = bench::process_cpu_seconds();
      const auto t0 = std::chrono::steady_clock::now();
      run.begin();
      run.backend->present(run.w);
      ms.push_back((bench::process_cpu_seconds() - c0) * 1000.0);
      wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  std::sort(ms.begin(), ms.end());
  std::sort(wall.begin(), wall.end());
  const double median = ms.empty() ? 0.0 : ms[ms.size() / 2];
  state.counters["median_ms"] = median;
  state.counters["worst_ms"] = ms.empty() ? 0.0 : ms.back();
  state.counters["median_wall_ms"] = wall.empty() ? 0.0 : wall[wall.size() / 2];
  bench::record(bench::keys::kWindowLevelFirstFrameMs, median);
}
BENCHMARK(BM_WindowLevelFirstFrame)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace sd
