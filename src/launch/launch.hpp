// What every start of the game does before its first frame, whichever backend shows it (the
// desktop's main.cpp, the browser module's entry).
#pragma once

#include <optional>

#include "platform/core/world.hpp"
#include "words/game_options.hpp"

namespace sd::launch {

// Sets up a run in `world` from its options: the launch options service, storage (and the
// storage-only modes), the check of the asset folder and of --level, the seed, the scenes and
// the first scene, scripted input, the recorder and the autopilot (`replaying`: the input file is
// a recording). Returns the exit code when the run ends here, nothing when frames follow.
std::optional<int> prepare_game(World& world, const GameOptions& opt, bool replaying = false);

// Why the run may not write the files its options name; empty when it may. An output (--record,
// --report, --screenshot) never lies in the data folder (the run's own saves), and never is an
// input of the same run (--input): both are compared by where they are on disk, links and
// folders resolved, so another spelling or a link cannot pass.
std::string refused_outputs(const Options& opt);

}  // namespace sd::launch
