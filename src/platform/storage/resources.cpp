#include "platform/storage/resources.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/storage/files.hpp"
#include "platform/storage/folders.hpp"

#include <unistd.h>

namespace sd {

std::string Resources::executable_folder() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buf) return {};
  return folders::parent_of(std::string(buf, static_cast<std::size_t>(n)));
}

// The installed layout's path from the binary's folder to the data; the build passes the one its
// install rules use.
#ifndef STARDRIFT_DATA_FROM_BINARY
#define STARDRIFT_DATA_FROM_BINARY "../share/stardrift"
#endif

std::string Resources::installed_folder() {
  const std::string exe = executable_folder();
  return exe.empty() ? std::string() : exe + "/" + STARDRIFT_DATA_FROM_BINARY;
}

std::string Resources::locate(const std::string& dir) {
  if (!dir.empty()) return folders::is_folder(dir) ? dir : std::string();
  const std::string exe = executable_folder();
  if (exe.empty()) return {};
  for (const std::string& c : {installed_folder(), exe + "/assets"})
    if (folders::is_folder(c)) return folders::resolved(c);
  return {};
}

const std::string& Resources::choose(const std::string& dir) {
  paths_.clear();
  indexed_ = false;
  folder_ = locate(dir);
  if (!dir.empty()) {
    if (folder_.empty()) std::fprintf(stderr, "stardrift: warning: asset folder %s does not exist\n", dir.c_str());
    return folder_;
  }
  if (folder_.empty()) std::fprintf(stderr, "stardrift: warning: no asset folder found (use --assets DIR)\n");
  return folder_;
}

void Resources::index() {
  indexed_ = true;
  if (folder_.empty()) return;
  // Directory order is arbitrary; sorting makes the choice between two files of one name the
  // same on every machine.
  for (const std::string& p : folders::files_under(folder_, ".txt")) {
    std::string stem = folders::name_of(p);
    stem.resize(stem.size() - 4);
    const auto [pos, fresh] = paths_.emplace(std::move(stem), p);
    if (!fresh)
      std::fprintf(stderr, "stardrift: warning: two text resources named %s: %s is used, %s is not\n",
                   pos->first.c_str(), pos->second.c_str(), p.c_str());
  }
}

std::optional<std::string> Resources::text(std::string_view name, std::string* why) {
  if (!indexed_) index();
  const auto it = paths_.find(name);
  if (it == paths_.end()) {
    if (why) *why = folder_.empty() ? std::string("there is no asset folder") : "it is not in " + folder_;
    return std::nullopt;
  }
  files::ReadResult r = files::read(it->second, kMaxTextBytes);
  if (r.status != files::ReadStatus::Ok) {
    if (why) *why = r.status == files::ReadStatus::Missing ? it->second + " is gone" : r.error;
    return std::nullopt;
  }
  return std::move(r.bytes);
}

bool Resources::has(std::string_view name) {
  if (!indexed_) index();
  return paths_.find(name) != paths_.end();
}

}  // namespace sd
