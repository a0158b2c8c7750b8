#include "launch/storage_commands.hpp"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/storage/data_folder.hpp"
#include "platform/storage/files.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/resources.hpp"
#include "platform/storage/storage.hpp"
#include "play/level_script.hpp"
#include "services/read_write_file.hpp"
#include "services/win_record.hpp"
#include "words/pref_keys.hpp"

namespace sd {

JsonObject progress_json(World& world, bool& ok) {
  ok = true;
  JsonObject root;
  root.set("data_dir", world.service<DataFolder>().path());
  JsonObject prefs;
  for (const auto& [key, value] : world.service<Prefs>().values()) prefs.set(key, value);
  root.set("prefs", prefs);
  const std::string path = ReadWriteFile::PathOf("score");
  const ListFileRead list = path.empty() ? ListFileRead{} : ReadWriteFile::Inspect(path);
  switch (list.status) {
    case ListFileRead::Status::Missing:
    case ListFileRead::Status::Null: root.set_null("score"); break;
    case ListFileRead::Status::Damaged:
    case ListFileRead::Status::Unreadable: {
      ok = false;
      JsonObject e;
      e.set("error", list.error);
      root.set("score", e);
      break;
    }
    case ListFileRead::Status::List: {
      std::vector<std::string> records;
      records.reserve(list.records.size());
      for (const LevelInfor& r : list.records) {
        JsonObject o;
        o.set("NumStar", r.NumStar);
        o.set("BestScore", r.BestScore);
        records.push_back(o.str());
      }
      JsonObject score;
      score.set_raw("records", json_array(records));
      root.set("score", score);
      break;
    }
  }
  return root;
}

std::optional<int> start_storage(World& world, const GameOptions& options) {
  const bool command = options.show_progress || options.check_levels;
  install_storage(world, options, command ? StorageMode::ReadOnly : StorageMode::Play);
  if (!command) {
    // The store removed its own stale temporary file; the list file's goes too.
    const DataFolder& folder = world.service<DataFolder>();
    const std::string list = folder.file(std::string("score") + ReadWriteFile::defaultExtention);
    if (folder.usable() && !list.empty() && files::remove_stale_temporary(list))
      std::fprintf(stderr, "stardrift: note: removed %s, left by a save that was cut off or put in its way\n",
                   files::temporary_of(list).c_str());
    // Where the folder cannot be locked another copy may write the same files: every write
    // merges with what is on disk, never lowering the unlocked levels, the high score, the
    // stars, the coins earned or the items bought of either copy.
    if (folder.usable() && world.service<FolderLock>().state() == FolderLock::State::Unavailable) {
      world.service<Prefs>().merge_before_writes(
          {{std::string(keys::MaxLevel.name), std::string(keys::HighScore.name)},
           {std::string(keys::Money.name), std::string(keys::Itemprotect.name), std::string(keys::Itemulti.name)}});
      world.service<ListFiles>().merge_stars = true;
    }
    // A kill between a win's two writes left its stars out of score.sk: they go there now.
    repair_last_win(world);
    return std::nullopt;
  }
  int code = 0;
  if (options.check_levels) {
    if (check_all_levels(world.service<Resources>(), stdout) > 0) code = 1;
  }
  if (options.show_progress) {
    bool ok = true;
    const std::string text = progress_json(world, ok).str();
    std::printf("%s\n", text.c_str());
    if (!ok) code = 1;
  }
  std::fflush(stdout);
  return code;
}

}  // namespace sd
