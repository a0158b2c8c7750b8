// Launching the game in a window on a private X server (Xvfb): the time from starting the
// program to the end of its first frame, and the most memory it holds meanwhile (its peak
// resident size). The game runs one frame of the main menu (`--frames 1`) with a data folder of
// its own and no sound device. A cold start is a player's first: an empty cache folder (no art
// kept, no renderer choice kept) and an empty data folder, fresh for every start. A warm start
// follows an untimed one in the same folders. The first frame's moment comes from the game's run report
// (`first_frame_clock_us`, on the monotonic clock this side reads before it starts the game);
// the time to the program's exit, its shut-down included, is reported beside. The renderer is
// the game's own choice (SDL_RENDER_DRIVER is not set).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <time.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/sdl/virtual_display.hpp"
#include "scorecard.hpp"

namespace {

struct Launch {
  bool ok = false;
  double ms = 0.0;       // to the end of the first frame
  double exit_ms = 0.0;  // to the program's exit
  double peak_mb = 0.0;
};

long long monotonic_us() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// A whole number after `key` in the run report; -1 when it is not there.
long long report_number(const std::filesystem::path& report, std::string_view key) {
  std::ifstream f(report);
  const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return -1;
  return std::atoll(text.c_str() + at + key.size());
}

// The run report's first_frame_clock_us; -1 when it is not there.
long long first_frame_us(const std::filesystem::path& report) {
  std::ifstream f(report);
  const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  constexpr std::string_view kKey = "\"first_frame_clock_us\": ";
  const std::size_t at = text.find(kKey);
  if (at == std::string::npos) return -1;
  return std::strtoll(text.c_str() + at + kKey.size(), nullptr, 10);
}

Launch launch_once(const std::string& display, const std::filesystem::path& data) {
  const std::string cache = (data / "cache").string();
  const std::filesystem::path report = data / "launch.json";
  std::filesystem::remove(report);
  const std::string report_path = report.string();
  const long long t0_us = monotonic_us();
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
    // The saves in a folder of their own: the game writes no output into its data folder.
    const std::string dir = (data / "save").string();
    execl(STARDRIFT_GAME_BINARY, STARDRIFT_GAME_BINARY, "--frames", "1", "--data-dir", dir.c_str(), "--windowed",
          "--report", report_path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return {};
  Launch l;
  l.exit_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  const long long first = first_frame_us(report);
  l.ms = static_cast<double>(first - t0_us) / 1000.0;
  // The game's own peak, from its report: the child's ru_maxrss also counts this benchmark's
  // image, which the child held between the fork and the game's start.
  const long long own_kb = report_number(report, "\"peak_memory_kb\": ");
  l.peak_mb = static_cast<double>(own_kb > 0 ? own_kb : usage.ru_maxrss) / 1024.0;  // in KiB
  l.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && first > t0_us;
  return l;
}

void launch_starts(benchmark::State& state, bool cold, const char* ms_key, const char* peak_key) {
  sd::sdl::VirtualDisplay display;
  if (!display.start(1280, 1280)) {
    state.SkipWithError("Xvfb could not be started");
    return;
  }
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "stardrift-launch-bench";
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  // A warm start's untimed first one writes the data folder's files and keeps the art and the
  // renderer's choice for this display in the cache folder.
  if (!cold) launch_once(display.display(), data);
  std::vector<double> ms, exit_ms;
  double peak = 0.0;
  for ([[maybe_unused]] auto _ : state) {
    if (cold) {
      state.PauseTiming();
      std::filesystem::remove_all(data);
      std::filesystem::create_directories(data);
      state.ResumeTiming();
    }
    const Launch l = launch_once(display.display(), data);
    if (!l.ok) {
      state.SkipWithError("the game did not run its frame, report it and exit cleanly");
      return;
    }
    ms.push_back(l.ms);
    exit_ms.push_back(l.exit_ms);
    peak = std::max(peak, l.peak_mb);
  }
  std::sort(ms.begin(), ms.end());
  std::sort(exit_ms.begin(), exit_ms.end());
  const double median = ms[ms.size() / 2];
  state.counters["launch_ms"] = median;
  state.counters["worst_launch_ms"] = ms.back();
  state.counters["launch_to_exit_ms"] = exit_ms[exit_ms.size() / 2];
  state.counters["peak_memory_mb"] = peak;
  sd::bench::record(ms_key, median);
  sd::bench::record(peak_key, peak);
  std::filesystem::remove_all(data);
}

void BM_LaunchCold(benchmark::State& state) {
  launch_starts(state, true, sd::bench::keys::kColdLaunchMs, sd::bench::keys::kColdPeakMemoryMb);
}
void BM_LaunchWarm(benchmark::State& state) {
  launch_starts(state, false, sd::bench::keys::kWarmLaunchMs, sd::bench::keys::kWarmPeakMemoryMb);
}
BENCHMARK(BM_LaunchCold)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LaunchWarm)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
