// The per-user folder where the game keeps its preferences and saved progress.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/world.hpp"

namespace sd {

class DataFolder : public Service {
public:
  // Chooses the folder without touching the disk: `dir` when not empty, otherwise the
  // platform's per-user data folder for `app` ($XDG_DATA_HOME/app, else ~/.local/share/app).
  void choose(const std::string& dir, std::string_view app = "stardrift");
  // Creates the folder when it is missing and checks that files can be written in it. On
  // failure, writes one clear message to standard error, marks the folder unusable and
  // returns false; the game then goes on with what it has in memory.
  bool prepare();

  const std::string& path() const { return path_; }
  // False once prepare() found the folder unusable, when no folder could be chosen, or after
  // set_not_saved.
  bool usable() const { return usable_; }
  // Before a save of `file`: when `file` is in this folder, the folder was usable and it has
  // gone since (deleted during play), makes it again and says so with a `stardrift: note:` line, so that the
  // save lands instead of being lost. Only a folder prepare() made usable is made again. True when the folder is there
  // for the save. A file elsewhere (a scratch copy the demo used) gets no folder made: false when its folder is gone.
  bool remake_for_save(const std::string& file);
  // The folder is there, but this run must not write in it (another copy of the game is using
  // it): usable() becomes false and not_saved() says why. choose() clears it.
  void set_not_saved(std::string why);
  const std::string& not_saved() const { return not_saved_; }
  // path() + "/" + name; empty when no folder was chosen.
  std::string file(std::string_view name) const;

  // The folder a plain start uses (no --data-dir); empty when neither XDG_DATA_HOME nor HOME
  // is set.
  static std::string platform_default(std::string_view app);
  // The per-user cache folder for `app`, for what can be made again: $XDG_CACHE_HOME/app, else
  // ~/.cache/app; empty when neither XDG_CACHE_HOME nor HOME is set.
  static std::string cache_default(std::string_view app);

private:
  std::string path_;
  bool usable_ = false;
  bool prepared_ = false;  // prepare() made and wrote in this folder: it may be made again
  std::string not_saved_;
};

// The advisory lock that keeps two copies of the game from writing over each other's progress:
// an exclusive flock on the file ".lock" in the data folder, held until the run ends (the
// system lets it go when the process ends, however it ends). Only one copy holds it at a time.
class FolderLock : public Service {
public:
  enum class State {
    None,         // not tried
    Held,         // this run holds it
    Taken,        // another process holds it
    Unavailable,  // the lock file cannot be made or the system does not lock there
  };
  static constexpr const char* kFileName = ".lock";

  FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() override;

  // Tries once, without waiting; `why` says what went wrong for Unavailable.
  State take(const std::string& folder, std::string* why);
  State state() const { return state_; }

private:
  int fd_ = -1;
  State state_ = State::None;
};

}  // namespace sd
