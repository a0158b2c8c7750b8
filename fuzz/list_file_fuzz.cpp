// The list-file reader on arbitrary bytes. Whatever it accepts must survive a write under its
// own library name and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/storage/nrbf.hpp"

namespace {
const sd::nrbf::ListSchema& schema() {
  static const sd::nrbf::ListSchema s{
      "LevelInfor", {"NumStar", "BestScore"}, "Fuzz, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"};
  return s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const sd::nrbf::ReadResult r = sd::nrbf::read_list({data, size}, schema());
  if (r.kind != sd::nrbf::ReadResult::Kind::List) return 0;
  if (r.values.size() != r.records * 2) std::abort();
  // Written back under the library the input names, as the game writes a list it has read.
  sd::nrbf::ListSchema same = schema();
  same.library = r.library;
  const std::string again = sd::nrbf::write_list(same, r.values);
  const sd::nrbf::ReadResult back = sd::nrbf::read_list(again, schema());
  if (back.kind != sd::nrbf::ReadResult::Kind::List || back.values != r.values || back.library != r.library)
    std::abort();
  return 0;
}
