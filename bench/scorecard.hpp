// The scorecard: the performance goals, each compared with the figure a benchmark of this run
// measured. Benchmarks hand their figures over with `record`; `print_scorecard` runs after all
// of them (bench/main.cpp) and prints one line per goal. A goal whose benchmark did not run (a
// filter left it out, or it could not run here) prints as "not measured".
//
// Frame figures are the thread's processor time (bench/cpu_clock.hpp; the wall clock's median is
// a counter beside them): on a shared machine the wall clock also counts other processes' turns.
// `make scorecard` runs only what the card reads (BM_LevelHeaviest, BM_BulletStress,
// BM_SoaBulletKernel, BM_WindowFrame at 2,000 round sprites, BM_LaunchToFirstFrame). The bullet
// goal is the game's marginal cost per bullet ((frame at N - frame at 0) / N) over that of
// BM_SoaBulletKernel, N bullets in plain arrays moved, wrapped and tested against four circles
// in one straight loop, at the same N, the worst N shown. The allocation goal reads BM_LevelHeaviest's allocations per
// timed frame. What keeps a steady frame free of them: every effect pooled and the pools sized
// from the scripts; room reserved ahead for timed calls (1,024), sequences (512), updating
// components (4,096) and components to start (512); the coroutine frames' free lists; room among
// the controller's children for every pooled clone; the cancelled bullet's flash pooled 96 deep
// (the ultimate's wave can cancel every bullet within a few frames); tweens (512, each slot with
// room for a 16-point path); the physics step's contact lists (1,024), bodies and shapes (2,048);
// 24 sound sources made ahead (SoundController::PrepareSources); and callbacks that capture an
// IdRef (plain data that a std::function holds in place) rather than a Ref.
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
inline constexpr int kStressCounts[] = {1000, 2000, 5000, 10000, 20000, 50000, 100000};

}  // namespace sd::bench
