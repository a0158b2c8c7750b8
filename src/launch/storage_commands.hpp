// The start of a run's storage: installs the data folder, preferences and text resources as
// world services, and carries out the command-line modes that only look at storage.
//
// main.cpp calls start_storage right after the World is made. `--show-progress` prints
// {"data_dir", "prefs": {...}, "score": {"records": [{"NumStar", "BestScore"}, ...]}} and changes
// nothing on disk ("score": null without a list; {"error": ...} and exit code 1 when it is
// damaged or unreadable); `--check-levels` checks every level script. A playing run removes a
// score.sk.tmp left by a save that was cut off. The storage-only modes never create the folder.
#pragma once

#include <optional>

#include "platform/core/world.hpp"
#include "platform/formats/json.hpp"
#include "words/game_options.hpp"

namespace sd {

// Installs the storage services (see install_storage). With --show-progress or
// --check-levels it then does that job, touching nothing on disk, and returns the process's
// exit code; otherwise it returns nothing and the game goes on.
std::optional<int> start_storage(World& world, const GameOptions& options);

// {"data_dir": ..., "prefs": {...}, "score": {"records": [...]} | null | {"error": ...}}.
// `ok` is false when score.sk exists but cannot be read.
JsonObject progress_json(World& world, bool& ok);

}  // namespace sd
