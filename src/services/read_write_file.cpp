#include "services/read_write_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "platform/core/world.hpp"
#include "platform/storage/data_folder.hpp"
#include "platform/storage/files.hpp"

namespace sd {

const nrbf::ListSchema& level_list_schema() {
  static const nrbf::ListSchema schema{"LevelInfor", {"NumStar", "BestScore"}, kLevelInforLibrary};
  return schema;
}

std::string encode_level_list(const LevelList& list) {
  std::vector<std::int32_t> values;
  values.reserve(list.size() * 2);
  for (const LevelInfor& r : list) {
    values.push_back(r.NumStar);
    values.push_back(r.BestScore);
  }
  return nrbf::write_list(level_list_schema(), values);
}

ListFileRead decode_level_list(std::string_view bytes) {
  ListFileRead out;
  nrbf::ReadResult r = nrbf::read_list(bytes, level_list_schema());
  switch (r.kind) {
    case nrbf::ReadResult::Kind::Null: out.status = ListFileRead::Status::Null; break;
    case nrbf::ReadResult::Kind::Error:
      out.status = ListFileRead::Status::Error;
      out.error = std::move(r.error);
      break;
    case nrbf::ReadResult::Kind::List:
      out.status = ListFileRead::Status::List;
      out.records.reserve(r.records);
      for (std::size_t i = 0; i < r.records; ++i) out.records.emplace_back(r.values[2 * i], r.values[2 * i + 1]);
      break;
  }
  return out;
}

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
  std::string error;
  if (path.empty()) error = "no data folder";
  else if (!folder->usable()) error = "the data folder " + folder->path() + " cannot be written";
  else if (files::write_atomic(path, encode_level_list(data), &error)) return;
  std::fprintf(stderr, "Luu loi! %s\n", error.c_str());
}

ListFileRead ReadWriteFile::Inspect(const std::string& path) {
  files::ReadResult file = files::read(path, kMaxFileBytes);
  if (file.status == files::ReadStatus::Missing) return {};
  if (file.status == files::ReadStatus::Error) {
    ListFileRead out;
    out.status = ListFileRead::Status::Error;
    out.error = std::move(file.error);
    return out;
  }
  return decode_level_list(file.bytes);
}

std::optional<LevelList> ReadWriteFile::ReadList(std::string_view fileName) {
  const std::string path = PathOf(fileName);
  if (path.empty()) return std::nullopt;
  ListFileRead r = Inspect(path);
  if (r.status == ListFileRead::Status::List) return std::move(r.records);
  if (r.status != ListFileRead::Status::Error) return std::nullopt;
  const std::string aside = path + ".bad";
  if (std::rename(path.c_str(), aside.c_str()) == 0)
    std::fprintf(stderr, "[warn] %s cannot be read (%s); it is kept as %s and read as no list\n", path.c_str(),
                 r.error.c_str(), aside.c_str());
  else
    std::fprintf(stderr, "[warn] %s cannot be read (%s) nor moved aside (%s); it is read as no list\n", path.c_str(),
                 r.error.c_str(), std::strerror(errno));
  return std::nullopt;
}

void ReadWriteFile::DeleteFile(std::string_view fileName) {
  const std::string path = PathOf(fileName);
  if (!path.empty()) ::unlink(path.c_str());  // a file only, never a folder of that name
}

}  // namespace sd
