// The heaviest level, found by measuring: every level of the game's assets and endless mode,
// each played headless by the game's own autopilot (as `stardrift --headless --autopilot
// --level N` plays it), and the one whose median frame costs most.
//
// The ship's health is put back before every frame, so a run is the whole level as a player who
// lives through it sees it: from its first frame to its win (the frame that saves the result is
// not play and is left out) or kPlayFrames, whichever comes first; endless mode, which has no
// end, plays kPlayFrames. All 61 runs take about 10 s of processor time. Only the world's
// frame is timed (processor time of the thread, bench/cpu_clock.hpp), not the pilot's look and
// plan before it, and the first frame (the scene build) is left out. The median is the figure
// that ranks levels: it is what the scorecard's goal reads, and unlike the mean it is not moved
// by a few long frames (a wave's enemies taken from the pool, a boss coming in), so it ranks
// what a level costs frame after frame. The choice is made once per process.
#pragma once

#include <string>
#include <vector>

#include "platform/core/world.hpp"
#include "platform/headless/headless_backend.hpp"

namespace sd::bench {

// The game started headless with the autopilot playing a level (or endless mode), stepped one
// frame at a time as the game's loop steps it.
class PilotedLevel {
public:
  // level: 1..60, ignored when `endless`; the seed is the run's (--seed).
  PilotedLevel(int level, bool endless, std::uint64_t seed = 1);
  ~PilotedLevel();
  PilotedLevel(const PilotedLevel&) = delete;
  PilotedLevel& operator=(const PilotedLevel&) = delete;

  bool ok() const { return ok_; }
  // One frame: the input and the autopilot, untimed, then the world's frame; its processor
  // time in microseconds.
  double frame();
  // Heap allocations of the last frame's world frame (the pilot's own are not counted), and
  // whether it made no entity (no pool grew): a steady frame.
  std::size_t last_allocations() const { return last_allocs_; }
  bool last_steady() const { return last_steady_; }
  // The level is over: won (its result saved) or lost.
  bool over() const;
  // Keeps the ship alive: its health back to full (hits still land).
  void heal();
  World& world() { return world_; }

private:
  World world_;
  HeadlessBackend backend_;
  std::string data_dir_;
  bool ok_ = false;
  std::size_t last_allocs_ = 0;
  bool last_steady_ = false;
};

struct LevelCost {
  int level = 0;
  bool endless = false;
  double median_us = 0.0;
  double mean_us = 0.0;
  long long frames = 0;
};

struct HeaviestChoice {
  int level = 0;  // of the heaviest; for endless mode the level it starts from
  bool endless = false;
  double median_us = 0.0;      // its median frame in the selection's run
  std::vector<LevelCost> all;  // every run measured, in play order
  // "level N" or "endless".
  std::string name() const;
};

// Plays kPlayFrames of one level (or to its result) and returns its frame figures.
LevelCost measure_level(int level, bool endless);

// Measured on the first call, then kept for the process.
const HeaviestChoice& heaviest_level();

inline constexpr int kPlayFrames = 180 * 60;  // three minutes of game time at most per run

}  // namespace sd::bench
