// The scorecard: the performance goals, each compared with the figure a benchmark of this run
// measured. Benchmarks hand their figures over with `record`; `print_scorecard` runs after all
// of them (bench/main.cpp) and prints one line per goal. A goal whose benchmark did not run (a
// filter left it out, or it could not run here) prints as "not measured".
//
// Frame figures are the thread's processor time (bench/cpu_clock.hpp; the wall clock's median is
// a counter beside them): on a shared machine the wall clock also counts other processes' turns.
// `make scorecard` runs only what the card reads (BM_LevelHeaviest, BM_BulletStress,
// BM_SoaBulletKernel, BM_WindowHeaviestCpu, BM_WindowRealBullets at 3,000, BM_WindowLevelFirstFrame,
// BM_LaunchCold, BM_LaunchWarm, BM_IdleCpu). The bullet
// goal is the game's marginal cost per bullet ((frame at N - frame at 0) / N) over that of
// BM_SoaBulletKernel, N bullets in plain arrays moved, wrapped and tested against four circles in
// one straight loop, at the same N, the worst N shown. The heaviest-level goal reads BM_LevelHeaviest's median frame in
// the level heaviest_level() chose. The allocation goal reads the most allocations per steady frame
// of the runs of BM_LevelAllocations (which the card runs too), and is met only when they used
// every gun, the shield, the ultimate and the boss. What keeps a steady frame free of them: every
// effect pooled and the pools sized from the scripts; room reserved ahead for timed calls (1,024),
// sequences (512), updating components (4,096) and components to start (512); the coroutine frames'
// free lists; room among the controller's children for every pooled clone; the cancelled bullet's
// flash pooled 96 deep (the ultimate's wave can cancel every bullet within a few frames); tweens
// (512, each slot with room for a 16-point path); the physics step's contact lists (1,024), bodies
// and shapes (2,048); 24 sound sources made ahead (SoundController::PrepareSources); callbacks that
// capture an IdRef (plain data that a std::function holds in place) rather than a Ref; the laser's
// sparks pooled; the destruction queues and subtree list kept (256); the tween slots' path room
// made with the tweens; a click's listeners copied into kept lists; the ultimate's target lists
// (2,048 bullets); the level scripts read once (endless mode loads them every round); layouts
// computed by recursion rather than a list of parents.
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
// The heaviest measured level: its median frame, its number (0: endless mode), its worst frame
// and its first frame.
inline constexpr const char* kHeaviestMedianUs = "heaviest.median_us";
inline constexpr const char* kHeaviestLevel = "heaviest.level";
inline constexpr const char* kLevelWorstUs = "heaviest.worst_us";
inline constexpr const char* kLevelFirstFrameMs = "heaviest.first_frame_ms";
// Allocations per steady frame, the most of the replays with every gun, item and a boss, and 1
// when those replays used all of them.
inline constexpr const char* kReplayAllocsPerSteadyFrame = "replays.allocs_per_steady_frame";
inline constexpr const char* kReplayCoverage = "replays.every_gun_item_and_boss";
// Bullet stress and the reference kernel, per count N: "stress.<N>.median_ms", "kernel.<N>.ns_per_bullet".
std::string stress_median_ms(int n);
std::string kernel_ns_per_bullet(int n);
// The heaviest measured level in the window: its share of a core and its number (0: endless).
inline constexpr const char* kWindowHeaviestCorePercent = "window.heaviest.core_percent";
inline constexpr const char* kWindowHeaviestLevel = "window.heaviest.level";
inline constexpr const char* kWindowRealBullets3000Fps = "window.real_bullets.3000.fps";
inline constexpr const char* kWindowLevelFirstFrameMs = "window.level.first_frame_ms";
// Percent of one core the whole process uses (bench/idle_bench.cpp).
inline constexpr const char* kMenuCpuPercent = "idle.menu.cpu_percent";
inline constexpr const char* kPausedUnfocusedCpuPercent = "idle.paused_unfocused.cpu_percent";
inline constexpr const char* kColdLaunchMs = "launch.cold.first_frame_ms";
inline constexpr const char* kColdPeakMemoryMb = "launch.cold.peak_memory_mb";
inline constexpr const char* kWarmLaunchMs = "launch.warm.first_frame_ms";
inline constexpr const char* kWarmPeakMemoryMb = "launch.warm.peak_memory_mb";
}  // namespace keys

// The bullet counts the stress benchmark and the kernel run at; 0 is the stress baseline.
inline constexpr int kStressCounts[] = {1000, 2000, 5000, 10000, 20000, 50000, 100000};

}  // namespace sd::bench
