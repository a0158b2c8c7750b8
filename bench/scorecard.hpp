// The scorecard: the performance goals, each compared with the figure a benchmark of this run
// measured. Benchmarks hand their figures over with `record`; `print_scorecard` runs after all
// of them (bench/main.cpp) and prints one line per goal. A goal whose benchmark did not run (a
// filter left it out, or it could not run here) prints as "not measured".
#pragma once

#include <cstdio>
#include <string>

namespace sd::bench {

// Keeps the latest value under `key` (a benchmark may run more than once while its iteration
// count is found; the last run counts).
void record(const std::string& key, double value);
// True and the value when `key` was recorded in this run.
bool recorded(const std::string& key, double* value = nullptr);

void print_scorecard(std::FILE* out);

// Figure keys shared by the benchmarks and the scorecard.
namespace keys {
inline constexpr const char* kLevelMedianUs = "level57.median_us";
inline constexpr const char* kLevelWorstUs = "level57.worst_us";
inline constexpr const char* kLevelAllocsPerFrame = "level57.allocs_per_frame";
inline constexpr const char* kLevelFirstFrameMs = "level57.first_frame_ms";
// Bullet stress and the reference kernel, per count N: "stress.<N>.median_ms", "kernel.<N>.ns_per_bullet".
std::string stress_median_ms(int n);
std::string kernel_ns_per_bullet(int n);
inline constexpr const char* kWindowFps2000 = "window.2000.fps";
inline constexpr const char* kLaunchMs = "launch.first_frame_ms";
inline constexpr const char* kPeakMemoryMb = "window.peak_memory_mb";
}  // namespace keys

// The bullet counts the stress benchmark and the kernel run at; 0 is the stress baseline.
inline constexpr int kStressCounts[] = {2000, 5000, 10000};

}  // namespace sd::bench
