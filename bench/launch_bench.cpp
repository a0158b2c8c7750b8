// Launching the game in a window on a private X server (Xvfb): the time from starting the
// program to the end of its first frame, and the most memory it holds meanwhile (its peak
// resident size). The game runs one frame of the main menu (`--frames 1`) with a data folder of
// its own and no sound device, and is timed to its exit, so the figure also holds its shut-down:
// an upper bound of launch to first frame. The renderer is the game's own choice (SDL_RENDER_DRIVER
// is not set).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scorecard.hpp"
#include "platform/sdl/virtual_display.hpp"

namespace {

struct Launch {
  bool ok = false;
  double ms = 0.0;
  double peak_mb = 0.0;
};

Launch launch_once(const std::string& display, const std::filesystem::path& data) {
  const std::string cache = (data / "cache").string();
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);  // the game's cache folder, its own
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    const std::string dir = data.string();
    execl(STARDRIFT_GAME_BINARY, STARDRIFT_GAME_BINARY, "--frames", "1", "--data-dir", dir.c_str(), "--windowed",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return {};
  Launch l;
  l.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  l.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
  l.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return l;
}

void BM_LaunchToFirstFrame(benchmark::State& state) {
  sd::sdl::VirtualDisplay display;
  if (!display.start(1280, 1280)) {
    state.SkipWithError("Xvfb could not be started");
    return;
  }
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "stardrift-launch-bench";
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  // The first start writes the data folder's files and keeps the renderer's choice for this
  // display in the cache folder; the starts timed are the ones after it.
  launch_once(display.display(), data);
  std::vector<double> ms;
  double peak = 0.0;
  for (auto _ : state) {
    const Launch l = launch_once(display.display(), data);
    if (!l.ok) {
      state.SkipWithError("the game did not run its frame and exit cleanly");
      return;
    }
    ms.push_back(l.ms);
    peak = std::max(peak, l.peak_mb);
  }
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  state.counters["launch_ms"] = median;
  state.counters["worst_launch_ms"] = ms.back();
  state.counters["peak_memory_mb"] = peak;
  sd::bench::record(sd::bench::keys::kLaunchMs, median);
  sd::bench::record(sd::bench::keys::kPeakMemoryMb, peak);
}
BENCHMARK(BM_LaunchToFirstFrame)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
