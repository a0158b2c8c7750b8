#include "platform/storage/data_folder.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>
#if !defined(__wasi__)
#include <sys/file.h>
#endif

#include "platform/storage/folders.hpp"

namespace sd {

std::string DataFolder::platform_default(std::string_view app) {
  // The XDG base directory rule: a relative XDG_DATA_HOME is invalid and ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + std::string(app);
  const char* home = std::getenv("HOME");
  if (home && home[0]) return std::string(home) + "/.local/share/" + std::string(app);
  return {};
}

// Follows the same order as platform_default, with the cache variable and folder.
std::string DataFolder::cache_default(std::string_view app) {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + std::string(app);
  const char* home = std::getenv("HOME");
  if (home && home[0]) return std::string(home) + "/.cache/" + std::string(app);
  return {};
}

void DataFolder::choose(const std::string& dir, std::string_view app) {
  path_ = dir.empty() ? platform_default(app) : dir;
  while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
  usable_ = !path_.empty();
  prepared_ = false;
  not_saved_.clear();
}

void DataFolder::set_not_saved(std::string why) {
  usable_ = false;
  not_saved_ = std::move(why);
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // lets the lock go
}

#if defined(__wasi__)
// No processes to keep apart: the page keeps its tabs apart itself (web/host.js).
FolderLock::State FolderLock::take(const std::string&, std::string*) { return state_ = State::Held; }
#else
FolderLock::State FolderLock::take(const std::string& folder, std::string* why) {
  if (state_ == State::Held) return state_;
  const std::string path = folder + "/" + kFileName;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    if (why) *why = "cannot open " + path + ": " + std::strerror(errno);
    return state_ = State::Unavailable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) return state_ = State::Taken;
    if (why) *why = "cannot lock " + path + ": " + std::strerror(e);
    return state_ = State::Unavailable;
  }
  fd_ = fd;
  return state_ = State::Held;
}
#endif

bool DataFolder::prepare() {
  if (path_.empty()) {
    std::fprintf(stderr,
                 "stardrift: warning: no data folder: neither XDG_DATA_HOME nor HOME is set (use --data-dir); "
                 "progress is kept in memory only\n");
    usable_ = false;
    return false;
  }
  std::string why;
  if (!folders::make_folders(path_, &why)) {
    std::fprintf(stderr, "stardrift: warning: cannot create the data folder %s: %s; progress is kept in memory only\n",
                 path_.c_str(), why.c_str());
    usable_ = false;
    return false;
  }
  // Permission bits do not tell the whole story (read-only mounts, ACLs): try a file.
  const std::string probe = file(".write-test");
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::fprintf(stderr,
                 "stardrift: warning: cannot write in the data folder %s: %s; progress is kept in memory only\n",
                 path_.c_str(), std::strerror(errno));
    usable_ = false;
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  usable_ = true;
  prepared_ = true;
  return true;
}

bool DataFolder::remake_for_save(const std::string& file) {
  // Built into storage kept between saves: a save in play makes no string.
  static thread_local std::string folder;
  folders::parent_into(file, folder);
  if (folders::is_folder(folder)) return true;
  if (!prepared_ || !usable_ || path_.empty() || folder != path_) return false;
  std::string why;
  if (!folders::make_folders(path_, &why)) {
    std::fprintf(stderr, "stardrift: warning: the data folder %s is gone and cannot be made again: %s\n", path_.c_str(),
                 why.c_str());
    return false;
  }
  std::fprintf(stderr, "stardrift: note: the data folder %s was gone; it is made again for the next save\n",
               path_.c_str());
  return true;
}

std::string DataFolder::file(std::string_view name) const {
  if (path_.empty()) return {};
  std::string p = path_;
  // Only the root folder keeps its final slash after choose: "/" with "a" gives "/a", not "//a".
  if (p.back() != '/') p += '/';
  p += name;
  return p;
}

}  // namespace sd
