#include "services/read_write_file.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <system_error>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/storage/background_writer.hpp"
#include "platform/storage/data_folder.hpp"
#include "platform/storage/files.hpp"
#include "platform/storage/folders.hpp"

namespace sd {

// The field order is a rule for the two functions below: a record is two consecutive integers,
// NumStar and then BestScore.
const nrbf::ListSchema& level_list_schema() {
  static const nrbf::ListSchema schema{"LevelInfor", {"NumStar", "BestScore"}, kLevelInforLibrary};
  return schema;
}

std::string encode_level_list(const LevelList& list, std::string_view library) {
  // Records are flattened in the schema's order: {3, 1200} and {2, 800} become 3, 1200, 2, 800.
  std::vector<std::int32_t> values;
  values.reserve(list.size() * 2);
  for (const LevelInfor& r : list) {
    values.push_back(r.NumStar);
    values.push_back(r.BestScore);
  }
  if (library == level_list_schema().library) return nrbf::write_list(level_list_schema(), values);
  // The schema is one shared constant, so a different library name goes into a copy.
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
      // Undoes the flattening of encode_level_list: in 3, 1200, 2, 800 record 1 is read from
      // indexes 2 and 3, giving {2, 800}.
      for (std::size_t i = 0; i < r.records; ++i) out.records.emplace_back(r.values[2 * i], r.values[2 * i + 1]);
      break;
  }
  return out;
}

bool grow_level_list(std::optional<LevelList>& list, std::size_t levels) {
  const bool had = list.has_value();
  if (!had) list.emplace();
  // Long enough already, so the only possible change is that the list was created just now: no
  // list and 0 levels gives an empty list and true, while 5 records and 3 levels stay 5 records
  // and give false.
  if (list->size() >= levels) return !had;
  list->resize(levels);  // new records: no stars yet
  return true;
}

// Looks without adding an entry, unlike at(); null means that nothing is recorded for the path
// yet.
const ListFiles::Known* ListFiles::find(const std::string& path) const {
  const auto it = files_.find(path);
  return it == files_.end() ? nullptr : &it->second;
}

bool ListFiles::retry_unsaved() {
  collect(true);
  if (!unsaved) return true;
  frames_since_try_ = 0;
  std::string error;
  if (World* w = World::current())
    if (DataFolder* folder = w->find_service<DataFolder>()) folder->remake_for_save(unsaved->path);
  if (!files::write_atomic(unsaved->path, unsaved->bytes, &error)) return false;
  std::fprintf(stderr, "stardrift: note: %s is saved again\n", unsaved->path.c_str());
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
    const std::string& path = in_writer_[k];  // erased only after its last use below
    if (wait)
      writer.drain_if_busy(path);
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
    if (save_failing) std::fprintf(stderr, "stardrift: note: %s is saved again\n", path.c_str());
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
  // Frames are counted only while something is unsaved, and retry_unsaved sets the count back to 0
  // before it writes, so a failed attempt is followed by another kRetryFrames frames of waiting.
  // Unlike the collect(false) above, a retry waits for the writer.
  if (unsaved && ++frames_since_try_ >= kRetryFrames) retry_unsaved();
}

// The last attempt of the run: it waits for pending writes, so a failure that only shows now still
// gets one direct write.
ListFiles::~ListFiles() { retry_unsaved(); }

namespace {

// The stamp of what stands at `path` now, the entry itself (a link is not followed); nothing when
// nothing is there or it cannot be looked at.
std::optional<ListFiles::FileStamp> stamp_of(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  ListFiles::FileStamp s;
  s.device = static_cast<unsigned long long>(st.st_dev);
  s.inode = static_cast<unsigned long long>(st.st_ino);
  s.size = static_cast<unsigned long long>(st.st_size);
  s.modified_s = static_cast<long long>(st.st_mtim.tv_sec);
  s.modified_ns = static_cast<long long>(st.st_mtim.tv_nsec);
  s.changed_s = static_cast<long long>(st.st_ctim.tv_sec);
  s.changed_ns = static_cast<long long>(st.st_ctim.tv_nsec);
  return s;
}

void forget_copy(ListFiles::Known& known) {
  known.stamp.reset();
  known.records = LevelList{};
}

LevelList head_of(const LevelList& list, std::size_t most) {
  if (list.size() <= most) return list;
  return LevelList(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(most));
}

// Null without a current world. ReadList and DeleteFile dereference the result unchecked because
// they ask only after PathOf gave a non-empty path, which needs a current world.
ListFiles* list_files() {
  World* w = World::current();
  return w ? &w->service<ListFiles>() : nullptr;
}

// The number N of a damaged copy named <base>.bad.N (0 for a plain <base>.bad); nothing for any
// other name. A number above kLastDamagedNumber is not one of ours: such a name is left alone,
// and the counter never comes near the top of its type.
std::optional<unsigned long long> damaged_number(std::string_view name, std::string_view base) {
  const std::string bad = std::string(base) + ".bad";
  if (name.substr(0, bad.size()) != bad) return std::nullopt;
  name.remove_prefix(bad.size());
  if (name.empty()) return 0ull;
  if (name.front() != '.' || name.size() < 2) return std::nullopt;
  name.remove_prefix(1);
  unsigned long long n = 0;
  const auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
  if (ec != std::errc{} || p != name.data() + name.size() || n == 0 || n > ReadWriteFile::kLastDamagedNumber)
    return std::nullopt;
  return n;
}

struct DamagedNames {
  std::vector<std::pair<unsigned long long, std::string>> copies;  // regular files, oldest first
  std::vector<unsigned long long> taken;  // numbers whose name holds anything (a folder, a link too), sorted

  bool is_taken(unsigned long long n) const { return std::binary_search(taken.begin(), taken.end(), n); }
  // The first number from n on whose name is free; above kLastDamagedNumber when none is.
  unsigned long long free_from(unsigned long long n) const {
    while (n <= ReadWriteFile::kLastDamagedNumber && is_taken(n)) ++n;
    return n;
  }
  void take(unsigned long long n) { taken.insert(std::lower_bound(taken.begin(), taken.end(), n), n); }
  void give_back(unsigned long long n) {
    const auto it = std::lower_bound(taken.begin(), taken.end(), n);
    if (it != taken.end() && *it == n) taken.erase(it);
  }
};

DamagedNames damaged_names(const std::string& path) {
  DamagedNames out;
  const std::string base = folders::name_of(path);
  const bool bare = path.find('/') == std::string::npos;
  const std::string folder = folders::parent_of(path);
  std::vector<folders::Entry> entries;
  folders::list(folder, entries);
  for (const folders::Entry& e : entries) {
    const auto n = damaged_number(e.name, base);
    if (!n) continue;
    out.taken.push_back(*n);
    if (e.regular_file && !e.link)
      out.copies.emplace_back(*n, bare ? e.name : (folder == "/" ? "/" : folder + "/") + e.name);
  }
  std::sort(out.copies.begin(), out.copies.end());
  std::sort(out.taken.begin(), out.taken.end());
  return out;
}

std::string damaged_name(const std::string& path, unsigned long long n) { return path + ".bad." + std::to_string(n); }

// When no number above the newest copy is free: the copies move down, oldest first, to the
// lowest free numbers, keeping their order, so that numbers are free above them again.
void renumber_copies(const std::string& path, DamagedNames& names) {
  unsigned long long to = 1;
  for (auto& [n, name] : names.copies) {
    to = names.free_from(to);
    if (to >= n) continue;
    const std::string moved = damaged_name(path, to);
    if (std::rename(name.c_str(), moved.c_str()) != 0) continue;
    names.give_back(n);
    names.take(to);
    n = to;
    name = moved;
  }
}

// Moves a damaged file aside under a name that nothing holds, then drops the oldest copies beyond
// the bound. False when it cannot be moved: the file then stays where it is, and the caller
// must not write over it.
bool set_aside(const std::string& path, const std::string& why) {
  DamagedNames names = damaged_names(path);
  auto above_newest = [&] { return names.free_from(names.copies.empty() ? 1 : names.copies.back().first + 1); };
  unsigned long long next = above_newest();
  if (next > ReadWriteFile::kLastDamagedNumber) {
    renumber_copies(path, names);
    next = above_newest();
  }
  std::string failure;
  const std::string aside = damaged_name(path, next);
  if (next > ReadWriteFile::kLastDamagedNumber)
    failure = "no free name for a copy";
  else if (std::rename(path.c_str(), aside.c_str()) != 0)
    failure = std::strerror(errno);
  if (!failure.empty()) {
    std::fprintf(
        stderr,
        "stardrift: warning: %s does not decode (%s) and cannot be moved aside (%s); it is left as it is, read as no "
        "list and not written in this run\n",
        path.c_str(), why.c_str(), failure.c_str());
    return false;
  }
  std::fprintf(stderr, "stardrift: warning: %s does not decode (%s); it is kept as %s and read as no list\n",
               path.c_str(), why.c_str(), aside.c_str());
  auto& copies = names.copies;
  copies.emplace_back(next, aside);
  const std::size_t keep = static_cast<std::size_t>(ReadWriteFile::kKeptDamaged);
  for (std::size_t i = 0; copies.size() - i > keep; ++i) {
    if (::unlink(copies[i].second.c_str()) == 0)
      std::fprintf(stderr, "stardrift: warning: removed the oldest damaged copy %s (the newest %zu are kept)\n",
                   copies[i].second.c_str(), keep);
  }
  return true;
}

// The list file of that name in the data folder; empty when the folder has no path.
std::string list_path_in(const DataFolder& folder, std::string_view fileName) {
  if (folder.path().empty()) return {};
  return folder.file(std::string(fileName) + ReadWriteFile::defaultExtention);
}

}  // namespace

std::string ReadWriteFile::PathOf(std::string_view fileName) {
  World* w = World::current();
  DataFolder* folder = w ? w->find_service<DataFolder>() : nullptr;
  return folder ? list_path_in(*folder, fileName) : std::string{};
}

void ReadWriteFile::SaveList(const LevelList& data, std::string_view fileName) {
  // The world and its data folder once, and the path from that same folder.
  World* w = World::current();
  DataFolder* folder = w ? w->find_service<DataFolder>() : nullptr;
  const std::string path = folder ? list_path_in(*folder, fileName) : std::string{};
  const bool placed = folder && !path.empty();
  const ListFiles::Known* known = placed ? w->service<ListFiles>().find(path) : nullptr;
  std::string error;
  if (!placed)
    error = "no data folder";
  else if (!folder->usable())
    error = folder->not_saved().empty() ? "the data folder " + folder->path() + " cannot be written"
                                        : "progress is not saved: " + folder->not_saved();
  else if (known && !known->unreadable.empty())
    error = path + " is not written in this run: it could not be read (" + known->unreadable + ")";
  else {
    ListFiles& lists = w->service<ListFiles>();
    forget_copy(lists.at(path));    // the file is about to change
    folder->remake_for_save(path);  // a folder deleted during play is made again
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
    std::string bytes =
        encode_level_list(merged ? *merged : data, known && known->library ? *known->library : kLevelInforLibrary);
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
  files::ReadResult file = files::read(path, kMaxFileBytes, files::Links::Refuse);
  if (file.status == files::ReadStatus::Missing) return {};
  if (file.status == files::ReadStatus::Error) {
    ListFileRead out;
    // A file too large to read cannot hold a list this game reads or writes: that is damage.
    // Anything else says nothing about the content.
    out.status =
        file.failure == files::ReadFailure::TooLarge ? ListFileRead::Status::Damaged : ListFileRead::Status::Unreadable;
    out.error = std::move(file.error);
    return out;
  }
  return decode_level_list(file.bytes);
}

std::optional<LevelList> ReadWriteFile::ReadList(std::string_view fileName) {
  return ReadList(fileName, static_cast<std::size_t>(-1));
}

std::optional<LevelList> ReadWriteFile::ReadList(std::string_view fileName, std::size_t most) {
  const std::string path = PathOf(fileName);
  if (path.empty()) return std::nullopt;
  // What this run saved is what it reads: a save still with the background writer lands first,
  // and a list whose save failed (a full disk) is read from memory, not as the older file.
  files::BackgroundWriter::instance().drain_if_busy(path);
  ListFiles& lists = *list_files();
  lists.collect(true);
  if (lists.unsaved && lists.unsaved->path == path) {
    ListFileRead kept = decode_level_list(lists.unsaved->bytes);
    if (kept.status == ListFileRead::Status::List) return head_of(kept.records, most);
  }
  ListFiles::Known& known = lists.at(path);
  // The file as this run last decoded it, unchanged since: its list is known.
  const std::optional<ListFiles::FileStamp> before = stamp_of(path);
  if (before && known.stamp == before && known.unreadable.empty()) return head_of(known.records, most);
  forget_copy(known);
  ListFileRead r = Inspect(path);
  ++lists.decoded_reads;
  switch (r.status) {
    case ListFileRead::Status::List:
      known.library = std::move(r.library);
      // Kept only when the stamp taken before the read still holds after it: a file that changed
      // meanwhile is read again next time.
      if (before && stamp_of(path) == before) {
        known.stamp = before;
        known.records = r.records;
      }
      if (r.records.size() > most) r.records.resize(most);
      return std::move(r.records);
    case ListFileRead::Status::Missing:
    case ListFileRead::Status::Null: known.library.reset(); return std::nullopt;
    case ListFileRead::Status::Damaged:
      known.library.reset();
      // A copy that cannot be kept aside is not written over either: it stays for the player.
      // It is tried and said once a run, not at every read of the map's buttons.
      if (!known.unreadable.empty()) return std::nullopt;
      if (!set_aside(path, r.error))
        known.unreadable = "it does not decode (" + r.error + ") and cannot be moved aside";
      return std::nullopt;
    case ListFileRead::Status::Unreadable:
      if (known.unreadable != r.error)  // once for each reason, not for every reader
        std::fprintf(stderr,
                     "stardrift: warning: %s cannot be read (%s); it is left as it is, read as no list and not written "
                     "in this run\n",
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
  forget_copy(lists.at(path));
  if (::unlink(path.c_str()) == 0) lists.at(path).library.reset();  // a file only, never a folder
}

std::vector<std::string> ReadWriteFile::DamagedCopies(const std::string& path) {
  std::vector<std::string> out;
  for (auto& [n, name] : damaged_names(path).copies) out.push_back(std::move(name));
  return out;
}

}  // namespace sd
