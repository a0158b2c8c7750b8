// The list file codec against files that the .NET binary formatter wrote (Debian's mono;
// nrbf/ListFiles.cs made them), and against damaged and foreign input.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/temp_dir.hpp"
#include "platform/storage/nrbf.hpp"
#include "services/read_write_file.hpp"

namespace sd {
namespace {

using test::slurp;
using namespace std::string_literals;  // "..."s keeps the zero bytes of a literal

std::string reference(const std::string& name) {
  std::string bytes = slurp(std::string(STARDRIFT_TEST_DATA) + "/platform/storage/nrbf/" + name);
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

// The records ListFiles.cs puts in its lists.
LevelList reference_records(int count) {
  LevelList list;
  for (int i = 0; i < count; ++i) {
    int best = i * 7919 - 100000;
    if (i == 1) best = INT_MIN;
    if (i == 2) best = INT_MAX;
    list.emplace_back(i % 5 - 1, best);
  }
  return list;
}

struct RefFile {
  const char* file;
  int count;
  const char* library;
};
constexpr const char* kOurs = "Stardrift, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
const RefFile kRefFiles[] = {
    {"list600.sk", 600, kOurs},
    {"list60.sk", 60, kOurs},
    {"list40.sk", 40, kOurs},
    {"list7.sk", 7, kOurs},
    {"list5.sk", 5, kOurs},
    {"list0.sk", 0, kOurs},
    {"other5.sk", 5, "OtherBuild, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"},
};

TEST(ListFile, ReadsTheRuntimeFiles) {
  for (const RefFile& f : kRefFiles) {
    const nrbf::ReadResult raw = nrbf::read_list(reference(f.file), level_list_schema());
    ASSERT_EQ(raw.kind, nrbf::ReadResult::Kind::List) << f.file << ": " << raw.error;
    EXPECT_EQ(raw.library, f.library) << f.file;
    const ListFileRead read = decode_level_list(reference(f.file));
    EXPECT_EQ(read.records, reference_records(f.count)) << f.file;
  }
}

// The other direction: our bytes are the runtime's bytes, so the runtime reads them, under our
// library name or another build's.
TEST(ListFile, WritesTheRuntimeBytes) {
  for (const RefFile& f : kRefFiles)
    EXPECT_EQ(encode_level_list(reference_records(f.count), f.library), reference(f.file)) << f.file;
}

TEST(ListFile, RoundTripsEveryShapeOfTheNullRun) {
  // Capacities 0, 4, 8, ...: no nulls, one null, a short run and a long run.
  for (int count : {0, 1, 2, 3, 4, 5, 8, 9, 17, 255, 256, 257, 511, 513, 1500}) {
    const LevelList list = reference_records(count);
    const std::string bytes = encode_level_list(list);
    const ListFileRead back = decode_level_list(bytes);
    ASSERT_EQ(back.status, ListFileRead::Status::List) << count << ": " << back.error;
    EXPECT_EQ(back.records, list) << count;
  }
}

TEST(ListFile, ASerialisedNullIsNoList) {
  std::string bytes = reference("list0.sk").substr(0, 17);  // the serialisation header
  bytes += '\x0a';                                          // a null object
  bytes += '\x0b';                                          // end
  EXPECT_EQ(decode_level_list(bytes).status, ListFileRead::Status::Null);
  EXPECT_EQ(decode_level_list(bytes + '\x0b').status, ListFileRead::Status::Damaged);
}

TEST(ListFile, EveryTruncationIsACleanFailure) {
  // Every cut of the small files; every 13th and the last 64 of the long one.
  for (const char* name : {"list5.sk", "list0.sk", "list600.sk"}) {
    const std::string full = reference(name);
    const std::size_t stride = full.size() > 1000 ? 13 : 1;
    for (std::size_t n = 0; n < full.size(); n += (n + 64 >= full.size() ? 1 : stride)) {
      const ListFileRead r = decode_level_list(std::string_view(full).substr(0, n));
      ASSERT_EQ(r.status, ListFileRead::Status::Damaged) << name << " cut at " << n;
      ASSERT_NE(r.error.find("truncated"), std::string::npos) << name << " cut at " << n << ": " << r.error;
    }
  }
}

std::string with_i32(std::string bytes, std::size_t at, std::int32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xff);
  return bytes;
}

std::string replaced(std::string bytes, const std::string& from, const std::string& to) {
  const std::size_t at = bytes.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) bytes.replace(at, from.size(), to);
  return bytes;
}

TEST(ListFile, RejectsWrongNamesCountsAndRecords) {
  const std::string five = reference("list5.sk");
  // Layout of list5.sk: header (17 bytes), library record (70), list record up to the _items
  // reference at 254, _size at 259, _version at 263, the array record at 267 with its length
  // at 277; the first of the five references is at 297, then a run of three nulls, the records, and the
  // end record last.
  ASSERT_EQ(five[254], '\x09');
  ASSERT_EQ(five[267], '\x07');
  ASSERT_EQ(five[297], '\x09');
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;  // a part of the failure's text
  };
  const Case cases[] = {
      {"empty file", "", "truncated"},
      {"text", "levelgame = 3\n", "no serialisation header"},
      {"format version", with_i32(five, 9, 2), "format version"},
      {"another generic type", replaced(five, "List`1", "Lisp`1"), "not a generic list"},
      {"a list of another class", replaced(five, "[[LevelInfor,", "[[LevelInfox,"), "not of LevelInfor"},
      {"member name", replaced(five, "_items", "_itemz"), "_itemz"},
      {"element member name", replaced(five, "NumStar", "NumStaR"), "NumStaR"},
      {"element class name",
       replaced(five, "\x0aLevelInfor\x02\x00\x00\x00\x07"s, "\x0aLevelInfox\x02\x00\x00\x00\x07"s), "LevelInfox"},
      {"a 64-bit member", replaced(five, "\x00\x00\x08\x08\x02"s, "\x00\x00\x08\x09\x02"s), "32-bit"},
      {"a root of another record type", replaced(five, "\x04\x01\x00\x00\x00"s, "\x05\x01\x00\x00\x00"s),
       "record type 5"},
      {"size above the limit", with_i32(five, 259, 0x7fffffff), "out of range"},
      {"negative size", with_i32(five, 259, -1), "out of range"},
      {"array length above the limit", with_i32(five, 277, 0x7fffffff), "out of range"},
      {"array shorter than the list", with_i32(five, 277, 4), "below the list's size"},
      {"huge string length", replaced(five, "\x06_items"s, "\xff\xff\xff\xff\x07_items"s), "longer than"},
      {"over-long length prefix", replaced(five, "\x06_items"s, "\x80\x80\x80\x80\x80\x06"s), "over-long"},
      {"a reference to nothing", with_i32(five, 298, 99), "not in the list"},
      {"a null element", replaced(five, "\x09\x04\x00\x00\x00\x09"s, "\x0a\x0a\x0a\x0a\x0a\x09"s), "is null"},
      {"nulls past the array's end", replaced(five, "\x0d\x03"s, "\x0d\x04"s), "past the end"},
      {"trailing bytes", five + "x", "after the end record"},
      {"no end record", five.substr(0, five.size() - 1) + "\x10", "record type 16"},
  };
  for (const Case& c : cases) {
    const ListFileRead r = decode_level_list(c.bytes);
    EXPECT_EQ(r.status, ListFileRead::Status::Damaged) << c.name;
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.name << ": " << r.error;
  }
}

// Random damage to a real file and random bytes: every outcome is a list or a clean failure
// (AddressSanitizer watches the reads).
TEST(ListFile, SurvivesRandomDamage) {
  const std::string five = reference("list5.sk");
  std::mt19937 rng(12345);
  int lists = 0;
  for (int i = 0; i < 4000; ++i) {
    std::string bytes = five;
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) bytes[rng() % bytes.size()] = static_cast<char>(rng() & 0xff);
    const ListFileRead r = decode_level_list(bytes);
    if (r.status != ListFileRead::Status::List) {
      ASSERT_FALSE(r.error.empty());
      continue;
    }
    ++lists;
    // What is read is written back under the library it names, and reads back the same.
    const ListFileRead back = decode_level_list(encode_level_list(r.records, r.library));
    ASSERT_EQ(back.status, ListFileRead::Status::List) << back.error;
    EXPECT_EQ(back.records, r.records);
    EXPECT_EQ(back.library, r.library);
  }
  for (int i = 0; i < 2000; ++i) {
    std::string bytes(rng() % 600, '\0');
    for (char& c : bytes) c = static_cast<char>(rng() & 0xff);
    if (i % 2)
      bytes.replace(0, std::min<std::size_t>(17, bytes.size()),
                    five.substr(0, std::min<std::size_t>(17, bytes.size())));
    ASSERT_NE(decode_level_list(bytes).status, ListFileRead::Status::List);
  }
  // Changes inside the member values keep the file a list.
  EXPECT_GT(lists, 0);
}

// Our file read back by the runtime itself, where Debian's mono is installed (it is not a
// build dependency: WritesTheRuntimeBytes already proves the bytes).
TEST(ListFile, TheRuntimeReadsOurFile) {
  if (std::system("command -v mcs >/dev/null 2>&1 && command -v mono >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "mono is not installed";
  test::TempDir dir;
  const std::string src = std::string(STARDRIFT_TEST_DATA) + "/platform/storage/nrbf/ListFiles.cs";
  const std::string exe = dir.file("Stardrift.exe");
  ASSERT_EQ(std::system(("mcs -out:" + exe + " " + src + " >/dev/null").c_str()), 0);
  const LevelList list = reference_records(60);
  test::spit(dir.file("ours.sk"), encode_level_list(list));
  const std::string out = dir.file("out.txt");
  ASSERT_EQ(std::system(("mono " + exe + " read " + dir.file("ours.sk") + " > " + out).c_str()), 0);
  std::string want;
  for (const LevelInfor& r : list) want += std::to_string(r.NumStar) + " " + std::to_string(r.BestScore) + "\n";
  EXPECT_EQ(slurp(out), want);
}

}  // namespace
}  // namespace sd
