// The start of a run's storage: installs the data folder, preferences and text resources as
// world services, and carries out the command-line modes that only look at storage.
#pragma once

#include <optional>

#include "platform/core/world.hpp"
#include "words/game_options.hpp"
#include "platform/formats/json.hpp"

namespace sd {

// Installs the storage services (see install_storage). With --show-progress or
// --check-levels it then does that job, touching nothing on disk, and returns the process's
// exit code; otherwise it returns nothing and the game goes on.
std::optional<int> start_storage(World& world, const GameOptions& options);

// {"data_dir": ..., "prefs": {...}, "score": {"records": [...]} | null | {"error": ...}}.
// `ok` is false when score.sk exists but cannot be read.
JsonObject progress_json(World& world, bool& ok);

}  // namespace sd
