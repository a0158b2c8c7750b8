#include "services/read_write_file.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <system_error>
#include <utility>

#include <unistd.h>

#include "platform/storage/data_folder.hpp"
#include "platform/storage/background_writer.hpp"
#include "platform/storage/files.hpp"
#include "platform/storage/folders.hpp"

namespace sd {

const nrbf::ListSchema& level_list_schema() {
  static const nrbf::ListSchema schema{"LevelInfor", {"NumStar", "BestScore"}, kLevelInforLibrary};
  return schema;
}

std::string encode_level_list(const LevelList& list, std::string_view library) {
  std::vector<std::int32_t> values;
  values.reserve(list.size() * 2);
  for (const LevelInfor& r : list) {
    values.push_back(r.NumStar);
    values.push_back(r.BestScore);
  }
  if (library == level_list_schema().library) return nrbf::write_list(level_list_schema(), values);
  nrbf::ListSchema schema = level_list_schema();
  schema.library = std::string(library);
  return nrbf::write_list(schema, values);
}

ListFileRead decode_level_list(std::string_view bytes) {
  ListFileRead out;
  nrbf::ReadResult r = nrbf::read_list(bytes, level_list_schema());
  switch (r.kind) {
    case nrbf::ReadResult::Kind::Null: out.status = ListFileRead::Status::Null; break;
    case nrbf::ReadResult::Kind::Error:
      out.status = ListFileRead::Status::Damaged;
      out.error = std::move(r.error);
      break;
    case nrbf::ReadResult::Kind::List:
      out.status = ListFileRead::Status::List;
      out.library = std::move(r.library);
      out.records.reserve(r.records);
      for (std::size_t i = 0; i < r.records; ++i) out.records.emplace_back(r.values[2 * i], r.values[2 * i + 1]);
      break;
  }
  return out;
}

bool grow_level_list(std::optional<LevelList>& list, std::size_t levels) {
  const bool had = list.has_value();
  if (!had) list.emplace();
  if (list->size() >= levels) return !had;
  list->resize(levels);  // new records: no stars yet
  return true;
}

const ListFiles::Known* ListFiles::find(const std::string& path) const {
  const auto it = files_.find(path);
  return it == files_.end() ? nullptr : &it->second;
}

bool ListFiles::retry_unsaved() {
  collect(true);
  if (!unsaved) return true;
  frames_since_try_ = 0;
  std::string error;
  if (!files::write_atomic(unsaved->path, unsaved->bytes, &error)) return false;
  std::fprintf(stderr, "[note] %s is saved again\n", unsaved->path.c_str());
  unsaved.reset();
  save_failing = false;
  return true;
}

void ListFiles::written_later(const std::string& path) {
  if (std::find(in_writer_.begin(), in_writer_.end(), path) == in_writer_.end()) in_writer_.push_back(path);
}

void ListFiles::collect(bool wait) {
  files::BackgroundWriter& writer = files::BackgroundWriter::instance();
  for (std::size_t k = 0; k < in_writer_.size();) {
    const std::string path = in_writer_[k];
    if (wait) writer.drain_if_busy(path);
    else if (writer.busy(path)) {
      ++k;
      continue;
    }
    files::BackgroundWriter::Outcome o;
    if (writer.take_outcome(path, o)) saved(path, o.ok, o.error, std::move(o.bytes));
    in_writer_.erase(in_writer_.begin() + static_cast<std::ptrdiff_t>(k));
  }
}

void ListFiles::saved(const std::string& path, bool ok, const std::string& error, std::string bytes) {
  if (ok) {
    if (save_failing) std::fprintf(stderr, "[note] %s is saved again\n", path.c_str());
    save_failing = false;
    if (unsaved && unsaved->path == path) unsaved.reset();
    return;
  }
  // A full disk or a folder made read-only: kept for a later attempt, and said once, until
  // a save works again.
  unsaved = Unsaved{path, std::move(bytes)};
  if (save_failing) return;
  save_failing = true;
  std::fprintf(stderr, "Luu loi! %s; progress cannot be saved until writing works again\n", error.c_str());
}

void ListFiles::forget_folder(const std::string& folder) {
  if (folder.empty()) return;
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  const auto inside = [&](const std::string& path) { return path.compare(0, prefix.size(), prefix) == 0; };
  files::BackgroundWriter& writer = files::BackgroundWriter::instance();
  for (std::size_t k = 0; k < in_writer_.size();) {
    if (!inside(in_writer_[k])) {
      ++k;
      continue;
    }
    writer.drain_if_busy(in_writer_[k]);
    files::BackgroundWriter::Outcome o;
    writer.take_outcome(in_writer_[k], o);
    in_writer_.erase(in_writer_.begin() + static_cast<std::ptrdiff_t>(k));
  }
  if (unsaved && inside(unsaved->path)) unsaved.reset();
  for (auto it = files_.begin(); it != files_.end();) it = inside(it->first) ? files_.erase(it) : std::next(it);
}

void ListFiles::end_frame(World&) {
  if (!in_writer_.empty()) collect(false);
  if (unsaved && ++frames_since_try_ >= kRetryFrames) retry_unsaved();
}

ListFiles::~ListFiles() { retry_unsaved(); }

namespace {

ListFiles* list_files() {
  World* w = World::current();
  return w ? &w->service<ListFiles>() : nullptr;
}

// The number N of a damaged copy named <base>.bad.N (0 for a plain <base>.bad); nothing for any
// other name.
std::optional<unsigned long long> damaged_number(std::string_view name, std::string_view base) {
  const std::string bad = std::string(base) + ".bad";
  if (name.substr(0, bad.size()) != bad) return std::nullopt;
  name.remove_prefix(bad.size());
  if (name.empty()) return 0ull;
  if (name.front() != '.' || name.size() < 2) return std::nullopt;
  name.remove_prefix(1);
  unsigned long long n = 0;
  const auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
  if (ec != std::errc{} || p != name.data() + name.size() || n == 0) return std::nullopt;
  return n;
}

std::vector<std::pair<unsigned long long, std::string>> damaged_copies(const std::string& path) {
  std::vector<std::pair<unsigned long long, std::string>> out;
  const std::string base = folders::name_of(path);
  const bool bare = path.find('/') == std::string::npos;
  const std::string folder = folders::parent_of(path);
  std::vector<folders::Entry> entries;
  folders::list(folder, entries);
  for (const folders::Entry& e : entries) {
    const auto n = damaged_number(e.name, base);
    if (n && e.regular_file) out.emplace_back(*n, bare ? e.name : (folder == "/" ? "/" : folder + "/") + e.name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Moves a damaged file aside under a new name, then drops the oldest copies beyond the bound.
void set_aside(const std::string& path, const std::string& why) {
  auto copies = damaged_copies(path);
  const unsigned long long next = copies.empty() ? 1 : copies.back().first + 1;
  const std::string aside = path + ".bad." + std::to_string(next);
  if (std::rename(path.c_str(), aside.c_str()) != 0) {
    std::fprintf(stderr, "[warn] %s does not decode (%s) and cannot be moved aside (%s); it is read as no list\n",
                 path.c_str(), why.c_str(), std::strerror(errno));
    return;
  }
  std::fprintf(stderr, "[warn] %s does not decode (%s); it is kept as %s and read as no list\n", path.c_str(),
               why.c_str(), aside.c_str());
  copies.emplace_back(next, aside);
  const std::size_t keep = static_cast<std::size_t>(ReadWriteFile::kKeptDamaged);
  for (std::size_t i = 0; copies.size() - i > keep; ++i) {
    if (::unlink(copies[i].second.c_str()) == 0)
      std::fprintf(stderr, "[warn] removed the oldest damaged copy %s (the newest %zu are kept)\n",
                   copies[i].second.c_str(), keep);
  }
}

}  // namespace

std::string ReadWriteFile::PathOf(std::string_view fileName) {
  World* w = World::current();
  DataFolder* folder = w ? w->find_service<DataFolder>() : nullptr;
  if (!folder || folder->path().empty()) return {};
  return folder->file(std::string(fileName) + defaultExtention);
}

void ReadWriteFile::SaveList(const LevelList& data, std::string_view fileName) {
  const std::string path = PathOf(fileName);
  World* w = World::current();
  DataFolder* folder = w ? w->find_service<DataFolder>() : nullptr;
  const ListFiles::Known* known = path.empty() ? nullptr : w->service<ListFiles>().find(path);
  std::string error;
  if (path.empty()) error = "no data folder";
  else if (!folder->usable())
    error = folder->not_saved().empty() ? "the data folder " + folder->path() + " cannot be written"
                                        : "progress is not saved: " + folder->not_saved();
  else if (known && !known->unreadable.empty())
    error = path + " is not written in this run: it could not be read (" + known->unreadable + ")";
  else {
    ListFiles& lists = w->service<ListFiles>();
    std::optional<LevelList> merged;
    if (lists.merge_stars) {
      files::BackgroundWriter::instance().drain_if_busy(path);  // this run's own last save first
      const ListFileRead on_disk = Inspect(path);
      if (on_disk.status == ListFileRead::Status::List) {
        merged = data;
        if (merged->size() < on_disk.records.size()) merged->resize(on_disk.records.size());
        for (std::size_t i = 0; i < on_disk.records.size(); ++i)
          (*merged)[i].NumStar = std::max((*merged)[i].NumStar, on_disk.records[i].NumStar);
      }
    }
    std::string bytes = encode_level_list(merged ? *merged : data, known && known->library ? *known->library : kLevelInforLibrary);
    files::BackgroundWriter& writer = files::BackgroundWriter::instance();
    if (writer.enabled()) {
      // This list replaces any unsaved one of the same file; its outcome comes a frame or so later.
      if (lists.unsaved && lists.unsaved->path == path) lists.unsaved.reset();
      writer.submit(path, std::move(bytes));
      lists.written_later(path);
      return;
    }
    const bool ok = files::write_atomic(path, bytes, &error);
    lists.saved(path, ok, error, ok ? std::string{} : std::move(bytes));
    return;
  }
  std::fprintf(stderr, "Luu loi! %s\n", error.c_str());
}

ListFileRead ReadWriteFile::Inspect(const std::string& path) {
  files::ReadResult file = files::read(path, kMaxFileBytes);
  if (file.status == files::ReadStatus::Missing) return {};
  if (file.status == files::ReadStatus::Error) {
    ListFileRead out;
    // A file too large to read cannot hold a list this game reads or writes: that is damage.
    // Anything else says nothing about the content.
    out.status = file.failure == files::ReadFailure::TooLarge ? ListFileRead::Status::Damaged
                                                              : ListFileRead::Status::Unreadable;
    out.error = std::move(file.error);
    return out;
  }
  return decode_level_list(file.bytes);
}

std::optional<LevelList> ReadWriteFile::ReadList(std::string_view fileName) {
  const std::string path = PathOf(fileName);
  if (path.empty()) return std::nullopt;
  // What this run saved is what it reads: a save still with the background writer lands first,
  // and a list whose save failed (a full disk) is read from memory, not as the older file.
  files::BackgroundWriter::instance().drain_if_busy(path);
  ListFiles& lists = *list_files();
  lists.collect(true);
  if (lists.unsaved && lists.unsaved->path == path) {
    ListFileRead kept = decode_level_list(lists.unsaved->bytes);
    if (kept.status == ListFileRead::Status::List) return std::move(kept.records);
  }
  ListFileRead r = Inspect(path);
  ListFiles::Known& known = lists.at(path);
  switch (r.status) {
    case ListFileRead::Status::List:
      known.library = std::move(r.library);
      return std::move(r.records);
    case ListFileRead::Status::Missing:
    case ListFileRead::Status::Null: known.library.reset(); return std::nullopt;
    case ListFileRead::Status::Damaged:
      known.library.reset();
      set_aside(path, r.error);
      return std::nullopt;
    case ListFileRead::Status::Unreadable:
      if (known.unreadable != r.error)  // once for each reason, not for every reader
        std::fprintf(stderr,
                     "[warn] %s cannot be read (%s); it is left as it is, read as no list and not written in this run\n",
                     path.c_str(), r.error.c_str());
      known.unreadable = std::move(r.error);
      return std::nullopt;
  }
  return std::nullopt;
}

void ReadWriteFile::DeleteFile(std::string_view fileName) {
  const std::string path = PathOf(fileName);
  if (path.empty()) return;
  // A save still on its way would bring the file back; an unsaved one would, at its retry.
  files::BackgroundWriter::instance().drain_if_busy(path);
  ListFiles& lists = *list_files();
  lists.collect(true);
  if (lists.unsaved && lists.unsaved->path == path) lists.unsaved.reset();
  if (::unlink(path.c_str()) == 0) lists.at(path).library.reset();  // a file only, never a folder
}

std::vector<std::string> ReadWriteFile::DamagedCopies(const std::string& path) {
  std::vector<std::string> out;
  for (auto& [n, name] : damaged_copies(path)) out.push_back(std::move(name));
  return out;
}

}  // namespace sd
