#include "platform/storage/resources.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/storage/files.hpp"

namespace sd {

namespace fs = std::filesystem;

std::string Resources::executable_folder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path().string();
}

const std::string& Resources::choose(const std::string& dir) {
  folder_.clear();
  paths_.clear();
  indexed_ = false;
  std::error_code ec;
  if (!dir.empty()) {
    if (fs::is_directory(dir, ec)) folder_ = dir;
    else std::fprintf(stderr, "[warn] asset folder %s does not exist\n", dir.c_str());
    return folder_;
  }
  std::string candidates[3];
  const std::string exe = executable_folder();
  if (!exe.empty()) {
    candidates[0] = exe + "/assets";
    candidates[1] = exe + "/../share/stardrift";
  }
#ifdef STARDRIFT_SOURCE_ASSETS
  candidates[2] = STARDRIFT_SOURCE_ASSETS;
#endif
  for (const std::string& c : candidates) {
    if (!c.empty() && fs::is_directory(c, ec)) {
      folder_ = fs::weakly_canonical(c, ec).string();
      if (ec) folder_ = c;
      break;
    }
  }
  if (folder_.empty()) std::fprintf(stderr, "[warn] no asset folder found (use --assets DIR)\n");
  return folder_;
}

void Resources::index() {
  indexed_ = true;
  if (folder_.empty()) return;
  // Directory order is arbitrary; sorting makes the choice between two files of one name the
  // same on every machine.
  std::vector<fs::path> found;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder_, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->path().extension() == ".txt" && it->is_regular_file(ec)) found.push_back(it->path());
  std::sort(found.begin(), found.end());
  for (const fs::path& p : found) {
    const auto [pos, fresh] = paths_.emplace(p.stem().string(), p.string());
    if (!fresh)
      std::fprintf(stderr, "[warn] two text resources named %s: %s is used, %s is not\n",
                   pos->first.c_str(), pos->second.c_str(), p.string().c_str());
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
