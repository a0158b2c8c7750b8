#include "platform/storage/storage.hpp"

#include "platform/storage/data_folder.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/resources.hpp"

namespace sd {

void install_storage(World& world, const Options& options, StorageMode mode) {
  DataFolder& folder = world.service<DataFolder>();
  folder.choose(options.data_dir);
  const bool writable = mode == StorageMode::Play && folder.prepare();
  Prefs& prefs = world.service<Prefs>();
  if (folder.path().empty()) prefs.open_in_memory();
  else prefs.open(folder.file(Prefs::kFileName), writable);
  prefs.before_write = [&world](const std::string& path) {
    if (DataFolder* f = world.find_service<DataFolder>()) f->remake_for_save(path);
  };
  world.service<Resources>().choose(options.assets_dir);
}

}  // namespace sd
