#include "platform/storage/data_folder.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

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
}

bool DataFolder::prepare() {
  if (path_.empty()) {
    std::fprintf(stderr,
                 "[warn] no data folder: neither XDG_DATA_HOME nor HOME is set (use --data-dir); "
                 "progress is kept in memory only\n");
    usable_ = false;
    return false;
  }
  std::string why;
  if (!folders::make_folders(path_, &why)) {
    std::fprintf(stderr, "[warn] cannot create the data folder %s: %s; progress is kept in memory only\n",
                 path_.c_str(), why.c_str());
    usable_ = false;
    return false;
  }
  // Permission bits do not tell the whole story (read-only mounts, ACLs): try a file.
  const std::string probe = file(".write-test");
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::fprintf(stderr, "[warn] cannot write in the data folder %s: %s; progress is kept in memory only\n",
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
  const std::string folder = folders::parent_of(file);
  if (folders::is_folder(folder)) return true;
  if (!prepared_ || !usable_ || path_.empty() || folder != path_) return false;
  std::string why;
  if (!folders::make_folders(path_, &why)) {
    std::fprintf(stderr, "[warn] the data folder %s is gone and cannot be made again: %s\n", path_.c_str(), why.c_str());
    return false;
  }
  std::fprintf(stderr, "[note] the data folder %s was gone; it is made again for the next save\n", path_.c_str());
  return true;
}

std::string DataFolder::file(std::string_view name) const {
  if (path_.empty()) return {};
  std::string p = path_;
  if (p.back() != '/') p += '/';
  p += name;
  return p;
}

}  // namespace sd
