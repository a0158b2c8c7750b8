// Sets up the storage services of a run: the data folder, the preference store and the text
// resources, from the command line.
#pragma once

#include "platform/core/world.hpp"
#include "platform/formats/cli.hpp"

namespace sd {

enum class StorageMode {
  Play,      // create the data folder if needed; preference changes are written each frame
  ReadOnly,  // touch nothing on disk (progress dumps, checks)
};

// Installs DataFolder, Prefs and Resources as services of `world`:
//   world.service<DataFolder>(), world.service<Prefs>(), world.service<Resources>().
void install_storage(World& world, const Options& options, StorageMode mode);

}  // namespace sd
