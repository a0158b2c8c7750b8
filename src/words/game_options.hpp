// What the game was asked to do at its start: the engine's options and the game's own, read
// from the command line by launch/command_line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/world.hpp"
#include "platform/formats/cli.hpp"
#include "words/difficulty.hpp"

namespace sd {

struct GameOptions : Options {
  std::optional<int> level;  // --level N: play level N directly
  bool endless = false;
  bool check_levels = false;
  bool show_progress = false;
  bool autopilot = false;        // the autopilot plays from the start (F2 switches it)
  std::string pilot = "expert";  // --pilot M: the skill model the autopilot plays as
  // --difficulty D: the difficulty of this run, over the saved setting (which it leaves as it
  // is); unset: the saved setting.
  std::optional<Difficulty> difficulty;
  // The campaign balance report: --balance [--pilot M,M...] [--levels A-B] [--runs K] [--jobs J]
  // [--attempts T] [--seed N] --report FILE. The balance tool plays every model of `pilots`
  // (from --pilot's list; empty: `pilot` alone).
  bool balance = false;
  // One model of the balance tool's list, on the run's difficulty or (casual/relaxed) its own.
  struct BalancePilot {
    std::string model;
    std::optional<Difficulty> difficulty;
    bool operator==(const BalancePilot&) const = default;
  };
  std::vector<BalancePilot> pilots;
  int attempts = 0;  // tries of a level before the pilot gives it up; 0: the pilot tuning's
  int levels_from = 1, levels_to = 60;
  bool levels_given = false;
  int runs = 1;
  int jobs = 0;            // campaigns at once; 0: the tool chooses
  bool test_keys = false;  // the level's testing keys (gun level and gun choice)
  // --tips: the first-minute tips show in a headless or scripted run too (a window run without
  // --input shows them anyway; the autopilot never sees them).
  bool tips = false;
};

// Whether a run of these options shows the first-minute tips: a person plays it (no autopilot,
// no balance tool) and sees it (a window without scripted input), or --tips asks for them.
inline bool shows_tips(const GameOptions& o) {
  if (o.autopilot || o.balance) return false;
  return o.tips || (!o.headless && o.input_file.empty());
}

// The options of the run, for the game's components that need them.
class GameLaunch : public Service {
public:
  GameOptions options;
};

}  // namespace sd
