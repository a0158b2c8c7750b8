// What the game costs while the player does nothing: the share of one processor core the whole
// process uses (getrusage(RUSAGE_SELF): every thread, the sound mixer's included) over a fixed
// stretch of wall time, divided by that time. The real game runs in process, in a real window on
// a private X server (Xvfb) with SDL's software renderer, a data folder of its own and no sound
// device, paced as a normal start paces itself (no frame limit, the frame rate the game asks).
//   - the main menu, focused, nothing touched;
//   - a level paused by losing focus: the window is sent SDL's own focus-lost event (what the
//     window system's focus change turns into), the game's rules open the pause screen, and
//     the process then waits unfocused.
// Each state is measured after a settling stretch in which the start's background work (the rest
// of the art, the songs) is done.
// BM_RedrawCompare times the redraw rule itself (platform/app/redraw.hpp) on a list of plain quads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "content/looks.hpp"
#include "cpu_clock.hpp"
#include "launch/launch.hpp"
#include "platform/app/app.hpp"
#include "platform/app/application.hpp"
#include "platform/app/redraw.hpp"
#include "platform/sdl/sdl_backend.hpp"
#include "platform/sdl/virtual_display.hpp"
#include "scorecard.hpp"
#include "words/game_options.hpp"

namespace {

using namespace sd;
using Clock = std::chrono::steady_clock;

sdl::VirtualDisplay& idle_display() {
  static sdl::VirtualDisplay d;
  static const bool started = d.start(1280, 1280);
  (void)started;
  return d;
}

// Steps the run for `seconds` of wall time; false when the run ended meanwhile.
bool run_for(SteppedRun& run, double seconds, long long* frames = nullptr) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    if (!run.step()) return false;
    if (frames) ++*frames;
  }
  return true;
}

struct Share {
  double percent = 0.0;  // of one core, median of the windows
  double frames_per_second = 0.0;
  double presented_per_second = 0.0;
};

// Three windows of `seconds` each: the process's processor time over the wall time.
bool measure(SteppedRun& run, const sdl::WindowBackend& backend, double seconds, Share& out) {
  std::vector<double> percent, fps, presented;
  for (int i = 0; i < 3; ++i) {
    long long frames = 0;
    const long long shown0 = backend.frames_presented();
    const double cpu0 = bench::process_cpu_seconds();
    const auto t0 = Clock::now();
    if (!run_for(run, seconds, &frames)) return false;
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    percent.push_back(100.0 * (bench::process_cpu_seconds() - cpu0) / wall);
    fps.push_back(static_cast<double>(frames) / wall);
    presented.push_back(static_cast<double>(backend.frames_presented() - shown0) / wall);
  }
  const auto median = [](std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  out = {median(percent), median(fps), median(presented)};
  return true;
}

enum class IdleState { Menu, PausedUnfocused };

void BM_IdleCpu(benchmark::State& state) {
  const auto which = static_cast<IdleState>(state.range(0));
  if (!idle_display().running()) {
    state.SkipWithError("Xvfb could not be started");
    return;
  }
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "stardrift-idle-bench";
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data / "save");
  setenv("DISPLAY", idle_display().display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("XDG_CACHE_HOME", (data / "cache").string().c_str(), 1);

  for ([[maybe_unused]] auto _ : state) {
    World world;
    GameOptions opt;
    opt.data_dir = (data / "save").string();
    opt.assets_dir = STARDRIFT_SOURCE_ASSETS;  // the bench is not beside the game's data
    opt.fullscreen = false;
    if (which == IdleState::PausedUnfocused) opt.level = 2;
    if (launch::prepare_game(world, opt)) {
      state.SkipWithError("the game did not start");
      return;
    }
    sdl::WindowSettings settings;
    settings.assets_dir = STARDRIFT_SOURCE_ASSETS;
    sdl::WindowBackend backend(settings);
    SteppedRun run(world, backend, opt);
    // Settling: the start's own work done first (the art the first screen did not need, drawn by
    // helper threads; the songs, rendered on a thread of their own), so that what is measured is
    // the state a player sits in, not the start.
    const bool settled = run.open() && run_for(run, 1.5) && [&] {
      world.service<content::ArtLibrary>().draw_everything();
      return run_for(run, 2.5);
    }();
    if (!settled) {
      state.SkipWithError("the window did not open or the run ended");
      return;
    }
    if (which == IdleState::PausedUnfocused) {
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
      e.window.windowID = SDL_GetWindowID(backend.window());
      SDL_PushEvent(&e);
      if (!run_for(run, 1.0) || Application::of(world).focused() || world.time().time_scale != 0.f) {
        state.SkipWithError("the level did not pause on losing focus");
        return;
      }
    }
    Share share;
    if (!measure(run, backend, 2.0, share)) {
      state.SkipWithError("the run ended while measured");
      return;
    }
    run.finish();
    state.counters["cpu_percent"] = share.percent;
    state.counters["frames_per_s"] = share.frames_per_second;
    state.counters["presented_per_s"] = share.presented_per_second;
    bench::record(which == IdleState::Menu ? bench::keys::kMenuCpuPercent : bench::keys::kPausedUnfocusedCpuPercent,
                  share.percent);
  }
}
BENCHMARK(BM_IdleCpu)
    ->ArgName("paused_unfocused")
    ->Arg(static_cast<int>(IdleState::Menu))
    ->Arg(static_cast<int>(IdleState::PausedUnfocused))
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

namespace {

// What the redraw rule costs a frame: `range(0)` quads of one texture held against the picture
// shown, worst case (the same list again: every vertex is looked at) and in play (every quad
// moved two pixels: the first vertex decides).
void BM_RedrawCompare(benchmark::State& state) {
  using namespace sd;
  Image img;
  img.width = img.height = 8;
  img.rgba.assign(std::size_t{256}, 255);
  std::shared_ptr<Texture> texture = Texture::make(img);
  const bool moving = state.range(1) != 0;
  const auto build = [&](DrawList& out, float shift) {
    out.reset(540, 960);
    DrawState s;
    s.texture = &texture;
    const Vec2 uv[4] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
    for (int i = 0; i < state.range(0); ++i) {
      const int column = i % 500, row = i / 500;  // rows of 500 quads, 10 pixels apart
      const float x = static_cast<float>(column) + shift, y = static_cast<float>(row) * 10.f;
      const Vec2 pos[4] = {{x, y}, {x + 8.f, y}, {x + 8.f, y + 8.f}, {x, y + 8.f}};
      out.quad(s, pos, uv, Color8{});
    }
  };
  RedrawRule rule;
  DrawList a, b;
  build(a, 0.f);
  build(b, moving ? 2.f : 0.f);
  rule.shown(a, {0, 0, 540, 960});  // `a` now holds the rule's empty list
  std::swap(a, b);                  // the list built this frame
  long long drawn = 0;
  for ([[maybe_unused]] auto _ : state) {
    if (rule.wants(a, {0, 0, 540, 960}, 1.f / 60.f, false)) {
      ++drawn;
      rule.shown(a, {0, 0, 540, 960});  // `a` gets the picture shown before: moved the other way
    }
    benchmark::DoNotOptimize(drawn);
  }
  state.counters["drawn"] = static_cast<double>(drawn) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RedrawCompare)->ArgNames({"quads", "moving"})->Args({100, 0})->Args({3000, 0})->Args({3000, 1});

}  // namespace
