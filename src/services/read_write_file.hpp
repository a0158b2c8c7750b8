// The list file score.sk: one serialised List<LevelInfor> in the data folder.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/world.hpp"
#include "platform/storage/nrbf.hpp"
#include "services/level_infor.hpp"

namespace sd {

// What a file holds, read without side effects.
struct ListFileRead {
  enum class Status {
    Missing,
    Null,
    List,
    Damaged,     // read whole (or too large to be a list) and it does not decode
    Unreadable,  // the system could not read it now, or it is not a file: no judgement on its content
  };
  Status status = Status::Missing;
  LevelList records;
  std::string library;  // for List: the library the file names for LevelInfor
  std::string error;    // why, for Damaged and Unreadable
};

// What the run has learnt about the list files it read: the library each file names (so that a
// list read from a file is written back under that name), and the files that could not be read
// and are therefore never written in this run.
class ListFiles : public Service {
public:
  // What identifies one content of a file on disk: a write (ours, by a rename, or anyone's)
  // changes at least one of these.
  struct FileStamp {
    unsigned long long device = 0, inode = 0, size = 0;
    long long modified_s = 0, modified_ns = 0, changed_s = 0, changed_ns = 0;
    bool operator==(const FileStamp&) const = default;
  };
  struct Known {
    std::optional<std::string> library;  // the library of the list last read; none: ours
    std::string unreadable;              // not empty: why the file could not be read; it is not written
    // The list last decoded from the file, while the file's stamp is still the one it had then:
    // the map's sixty buttons each read the list as they start, and a long list (hundreds of
    // thousands of records) is decoded once, not at every read.
    std::optional<FileStamp> stamp;
    LevelList records;
  };
  const Known* find(const std::string& path) const;
  Known& at(const std::string& path) { return files_[path]; }
  // Set by a failed save and cleared by the next one that works, so that a full disk or a
  // read-only folder is said once on standard error, not at every save.
  bool save_failing = false;
  // How many times a list was read from the disk and decoded (reads served from the copy of a
  // file that did not change are not counted).
  int decoded_reads = 0;
  // Another copy of the game may write the same files (the data folder cannot be locked): a
  // save first reads the file again and keeps, for every level, the more stars of the two and
  // the longer list, so that neither copy lowers the other's stars.
  bool merge_stars = false;
  // The last list whose save failed: written again every kRetryFrames frames and at the end of
  // the run, until a write works or a newer save replaces it, so that the progress it holds
  // reaches the disk once the disk has room again.
  struct Unsaved {
    std::string path;
    std::string bytes;
  };
  std::optional<Unsaved> unsaved;
  static constexpr int kRetryFrames = 300;
  void end_frame(World&) override;
  ~ListFiles() override;
  // Writes the unsaved list now, after any write of it still with the background writer; true
  // when nothing is left unsaved.
  bool retry_unsaved();
  // A list handed to the background writer (files::BackgroundWriter): its outcome is taken at
  // the end of a later frame, or when `wait` says so, by collect().
  void written_later(const std::string& path);
  void collect(bool wait);
  // How a save ended: a failure keeps the bytes for a later attempt and is said once.
  void saved(const std::string& path, bool ok, const std::string& error, std::string bytes);
  // Before `folder` is removed (the attract mode's scratch folder): waits for the writes of its
  // files that are still with the background writer, takes their outcomes without a word, and
  // forgets everything about them (an unsaved list there is dropped, never written again).
  void forget_folder(const std::string& folder);

private:
  std::map<std::string, Known, std::less<>> files_;
  std::vector<std::string> in_writer_;  // paths whose outcome is still to be taken
  int frames_since_try_ = 0;
};

class ReadWriteFile {
public:
  static constexpr const char* defaultExtention = ".sk";
  static constexpr std::size_t kMaxFileBytes = 16u << 20;
  // Damaged files kept aside as <file>.bad.1, .bad.2, ...; beyond this many the oldest goes.
  static constexpr int kKeptDamaged = 5;
  // The numbers N of the copies run from 1 to this. A name that something other than a file
  // holds (a folder, a link) is skipped; a name with a larger N is not one of ours and is left
  // alone. When no number above the newest copy is free, the copies are numbered again from 1.
  static constexpr unsigned long long kLastDamagedNumber = 999999;

  // The current world's data folder + "/" + fileName + ".sk"; empty without a data folder.
  static std::string PathOf(std::string_view fileName);

  // Writes the list so that a crash at any moment leaves either the old file or the new one,
  // naming the library that the file named when it was read in this run (ours for a new
  // list). A failure is logged as "Luu loi! " and its reason on standard error, once until a
  // save works again; the game goes on with the list in memory. A file that could not be read in this run is not
  // written.
  static void SaveList(const LevelList& data, std::string_view fileName);

  // The list in the file; nothing when the file is missing or holds a serialised null.
  // - A damaged file (read whole, and not a list of LevelInfor) is logged, moved aside under a
  //   name of its own (<file>.bad.N, a new N each time, the oldest dropped beyond kKeptDamaged)
  //   and read as no list, so the next save does not meet it again. One that cannot be moved
  //   aside stays where it is and is not written for the rest of the run.
  // - A file that cannot be read now (permission, too many open files, an I/O error) or is not a
  //   file stays where it is, is read as no list, and is not written for the rest of the run, so
  //   a passing error never costs the progress it holds. The reason goes to standard error.
  static std::optional<LevelList> ReadList(std::string_view fileName);
  // The same read, giving at most the first `most` records: for a reader that needs no more
  // (a level button reads the list only for what reading it does). What the file holds beyond
  // them is neither lost nor changed by this.
  static std::optional<LevelList> ReadList(std::string_view fileName, std::size_t most);

  // Deletes the file if it exists.
  static void DeleteFile(std::string_view fileName);

  // The reading step alone: no log, no change on disk.
  static ListFileRead Inspect(const std::string& path);

  // The damaged copies of the file at `path` kept aside, oldest first.
  static std::vector<std::string> DamagedCopies(const std::string& path);
};

// Gives `list` a record for each of the first `levels` levels: no list becomes one of new
// records, a shorter one gains new records at its end. True when it changed (the caller then
// saves it). The level map does this for its level items, a win for the level it won.
bool grow_level_list(std::optional<LevelList>& list, std::size_t levels);

// How LevelInfor lists are laid out in the file. The element class is "LevelInfor" in the
// library named by kLevelInforLibrary (files from any other library are read as well).
inline constexpr const char* kLevelInforLibrary = "Stardrift, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
const nrbf::ListSchema& level_list_schema();
std::string encode_level_list(const LevelList& list, std::string_view library = kLevelInforLibrary);
ListFileRead decode_level_list(std::string_view bytes);

}  // namespace sd
