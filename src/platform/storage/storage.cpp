#include "platform/storage/storage.hpp"

#include <cstdio>
#include <string>

#include "platform/storage/data_folder.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/resources.hpp"

namespace sd {

void install_storage(World& world, const Options& options, StorageMode mode) {
  DataFolder& folder = world.service<DataFolder>();
  folder.choose(options.data_dir);
  bool writable = mode == StorageMode::Play && folder.prepare();
  if (writable) {
    // One copy of the game writes in a data folder at a time: a second one plays on what it
    // read at its start and saves nothing, so that it never writes older progress over the
    // first one's.
    std::string why;
    switch (world.service<FolderLock>().take(folder.path(), &why)) {
      case FolderLock::State::Taken:
        std::fprintf(
            stderr,
            "stardrift: warning: another copy of Stardrift is using the data folder %s: this copy plays without "
            "saving its progress\n",
            folder.path().c_str());
        folder.set_not_saved("another copy of Stardrift is using the data folder");
        writable = false;
        break;
      case FolderLock::State::Unavailable:
        std::fprintf(stderr,
                     "stardrift: warning: %s; progress is saved, and each save is merged with what another copy of the "
                     "game may have saved\n",
                     why.c_str());
        break;
      case FolderLock::State::None:
      case FolderLock::State::Held: break;
    }
  }
  Prefs& prefs = world.service<Prefs>();
  if (folder.path().empty())
    prefs.open_in_memory();
  else
    prefs.open(folder.file(Prefs::kFileName), writable);
  prefs.before_write = [&world](const std::string& path) {
    if (DataFolder* f = world.find_service<DataFolder>()) f->remake_for_save(path);
  };
  world.service<Resources>().choose(options.assets_dir);
}

}  // namespace sd
