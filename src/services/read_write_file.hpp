// The list file score.sk: one serialised List<LevelInfor> in the data folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/storage/nrbf.hpp"
#include "services/level_infor.hpp"

namespace sd {

// What a file holds, read without side effects.
struct ListFileRead {
  enum class Status { Missing, Null, List, Error };
  Status status = Status::Missing;
  LevelList records;
  std::string error;  // why, for Error
};

class ReadWriteFile {
public:
  static constexpr const char* defaultExtention = ".sk";
  static constexpr std::size_t kMaxFileBytes = 16u << 20;

  // The current world's data folder + "/" + fileName + ".sk"; empty without a data folder.
  static std::string PathOf(std::string_view fileName);

  // Writes the list so that a crash at any moment leaves either the old file or the new one.
  // A failure is logged as "Luu loi! " and its reason on standard error; the game goes on
  // with the list in memory.
  static void SaveList(const LevelList& data, std::string_view fileName);

  // The list in the file; nothing when the file is missing or holds a serialised null. A
  // file that cannot be read or holds anything but a list of LevelInfor is logged, moved
  // aside as <file>.bad (so the next save does not meet it again and it is kept for
  // inspection), and read as no list.
  static std::optional<LevelList> ReadList(std::string_view fileName);

  // Deletes the file if it exists.
  static void DeleteFile(std::string_view fileName);

  // The reading step alone: no log, no change on disk.
  static ListFileRead Inspect(const std::string& path);
};

// How LevelInfor lists are laid out in the file. The element class is "LevelInfor" in the
// library named by kLevelInforLibrary (files from any other library are read as well).
inline constexpr const char* kLevelInforLibrary = "Stardrift, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
const nrbf::ListSchema& level_list_schema();
std::string encode_level_list(const LevelList& list);
ListFileRead decode_level_list(std::string_view bytes);

}  // namespace sd
