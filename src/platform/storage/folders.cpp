#include "platform/storage/folders.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sd::folders {

namespace {
bool stat_of(const std::string& path, struct stat& st) { return !path.empty() && ::stat(path.c_str(), &st) == 0; }

// An empty folder gives the bare name, matching list(), which opens "." for it. A folder that ends
// in a slash gets no second one: "/" and "tmp" give "/tmp".
std::string joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

void collect(const std::string& folder, const std::string& suffix, int depth, std::vector<std::string>& out) {
  if (depth > 256) return;  // deeper than any real tree
  std::vector<Entry> entries;
  if (!list(folder, entries)) return;
  for (const Entry& e : entries) {
    const std::string path = joined(folder, e.name);
    // Skipping links to folders keeps a link back to a parent from being walked again and again. A
    // link to a regular file can still match below, but a name must be longer than the suffix.
    if (e.folder && !e.link)
      collect(path, suffix, depth + 1, out);
    else if (e.regular_file && e.name.size() > suffix.size() &&
             e.name.compare(e.name.size() - suffix.size(), suffix.size(), suffix) == 0)
      out.push_back(path);
  }
}
}  // namespace

bool is_folder(const std::string& path) {
  struct stat st {};
  return stat_of(path, st) && S_ISDIR(st.st_mode);
}

bool is_regular_file(const std::string& path) {
  struct stat st {};
  return stat_of(path, st) && S_ISREG(st.st_mode);
}

bool make_folders(const std::string& path, std::string* why) {
  if (path.empty()) {
    if (why) *why = "no path";
    return false;
  }
  // Each prefix that ends before a slash, then the whole path.
  for (std::size_t at = 1; at <= path.size(); ++at) {
    // "a/b" tries "a", then "a/b". Starting at 1 keeps the leading slash of "/a/b" from giving an
    // empty first part.
    if (at < path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), 0755) == 0) continue;
    // Copied at once, because the stat inside is_folder() may overwrite errno.
    const int err = errno;
    if (err == EEXIST && is_folder(part)) continue;
    if (why) *why = err == EEXIST ? part + " is not a folder" : std::strerror(err);
    return false;
  }
  return true;
}

bool list(const std::string& folder, std::vector<Entry>& out) {
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return false;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    Entry entry;
    entry.name = name;
    const std::string path = joined(folder, name);
    struct stat st {};
    entry.link = ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    if (stat_of(path, st)) {  // follows links: the target is what the entry is
      entry.folder = S_ISDIR(st.st_mode);
      entry.regular_file = S_ISREG(st.st_mode);
    }
    // A link whose target is missing is still listed, with both type flags false, so remove_tree()
    // can unlink it.
    out.push_back(std::move(entry));
  }
  ::closedir(d);
  return true;
}

std::vector<std::string> files_under(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> out;
  collect(folder, suffix, 0, out);
  std::sort(out.begin(), out.end());
  return out;
}

std::string make_scratch_folder(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  // A relative TMPDIR is ignored, since its meaning would depend on the current folder.
  std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
#if defined(__wasi__)
  // No mkdtemp there: names are tried until one is new (mkdir fails on one that exists).
  if (!is_folder(base) && !make_folders(base)) return {};
  static unsigned counter = 0;
  for (int tries = 0; tries < 1000; ++tries) {
    const std::string path = joined(base, prefix + std::to_string(++counter));
    if (::mkdir(path.c_str(), 0700) == 0) return path;
    if (errno != EEXIST) return {};
  }
  return {};
#else
  // mkdtemp replaces the six X's in place, so the same string then holds the new folder's name.
  std::string pattern = joined(base, prefix + "XXXXXX");
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
#endif
}

bool remove_tree(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0;
  std::vector<Entry> entries;
  // The result is not needed: if the folder cannot be opened, the rmdir below decides, and it
  // fails on a folder that still has entries.
  list(path, entries);
  bool ok = true;
  // The call stands left of && so that the remaining entries are removed even after one has
  // failed.
  for (const Entry& e : entries) ok = remove_tree(joined(path, e.name)) && ok;
  return ::rmdir(path.c_str()) == 0 && ok;
}

bool copy_file(const std::string& from, const std::string& to) {
  if (!is_regular_file(from)) return false;
  std::FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) return false;
  std::FILE* out = std::fopen(to.c_str(), "wb");
  if (!out) {
    std::fclose(in);
    return false;
  }
  char buf[16384];
  bool ok = true;
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;)
    if (std::fwrite(buf, 1, n, out) != n) {
      ok = false;
      break;
    }
  // fread gives 0 both at the end and on an error; only ferror tells them apart.
  ok = ok && !std::ferror(in);
  std::fclose(in);
  // Closing writes out what is still buffered, so a full disk may show only here. It comes before
  // the test of ok so that the file is closed either way.
  return std::fclose(out) == 0 && ok;
}

std::string parent_of(const std::string& path) {
  std::string out;
  parent_into(path, out);
  return out;
}

void parent_into(const std::string& path, std::string& out) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos)
    out.assign(".");
  else if (slash == 0)
    out.assign("/");
  else
    out.assign(path, 0, slash);
}

// A path that ends in a slash has an empty name: "a/b/" gives "", and parent_of() gives "a/b".
std::string name_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string tidied(const std::string& path) {
  const bool absolute = !path.empty() && path[0] == '/';
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= path.size()) {
    const std::size_t end = std::min(path.find('/', at), path.size());
    const std::string part = path.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
        continue;
      }
      if (absolute) continue;  // above the root is the root
    }
    parts.push_back(part);
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
  return out.empty() ? std::string(".") : out;
}

std::string resolved(const std::string& path) {
#if defined(__wasi__)
  return path;  // no links to resolve in the browser's file system
#else
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf)) return buf;
  return path;
#endif
}

namespace {

std::string location_of(const std::string& path, int depth) {
  std::string absolute = path;
  if (absolute.empty() || absolute.front() != '/') {
    char cwd[PATH_MAX];
    absolute = joined(::getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string("/"), path);
  }
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  if (depth > 64) return absolute;  // a loop of links: as written
#if !defined(__wasi__)
  char buf[PATH_MAX];
  if (::realpath(absolute.c_str(), buf)) return buf;
  struct stat st {};
  if (::lstat(absolute.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // A link to something that does not exist yet: a file made through it lands at its target.
    const ssize_t n = ::readlink(absolute.c_str(), buf, sizeof buf - 1);
    if (n > 0) {
      const std::string target(buf, static_cast<std::size_t>(n));
      return location_of(target.front() == '/' ? target : joined(parent_of(absolute), target), depth + 1);
    }
  }
#endif
  if (absolute == "/") return absolute;
  const std::string name = name_of(absolute);
  std::string folder = location_of(parent_of(absolute), depth + 1);
  if (name == ".") return folder;
  if (name == "..") return parent_of(folder);
  return joined(folder, name);
}

}  // namespace

std::string location(const std::string& path) { return location_of(path, 0); }

}  // namespace sd::folders
