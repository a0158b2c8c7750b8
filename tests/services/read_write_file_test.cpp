#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/temp_dir.hpp"
#include "platform/core/world.hpp"
#include "platform/storage/background_writer.hpp"
#include "platform/storage/data_folder.hpp"
#include "platform/storage/files.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/storage.hpp"
#include "services/read_write_file.hpp"

namespace sd {
namespace {

using test::slurp;
using test::spit;

class ListFileTest : public testing::Test {
protected:
  ListFileTest() { start_run(world); }
  void start_run(World& run) {
    run.make_current();
    run.service<DataFolder>().choose(dir.path());
    EXPECT_TRUE(run.service<DataFolder>().prepare());
  }
  std::string score() const { return dir.file("score.sk"); }

  test::TempDir dir;
  World world;
};

LevelList sample(int n) {
  LevelList list;
  for (int i = 0; i < n; ++i) list.emplace_back(i % 4 - 1, 0);
  return list;
}

TEST(LevelInfor, ConstructorsGiveNewAndGivenRecords) {
  const LevelInfor fresh;
  EXPECT_EQ(fresh.NumStar, -1);
  EXPECT_EQ(fresh.BestScore, 0);
  const LevelInfor given(2, 750);
  EXPECT_EQ(given.NumStar, 2);
  EXPECT_EQ(given.BestScore, 750);
}

TEST_F(ListFileTest, PathIsTheDataFolderNameAndExtension) {
  EXPECT_EQ(ReadWriteFile::PathOf("score"), dir.path() + "/score.sk");
  EXPECT_STREQ(ReadWriteFile::defaultExtention, ".sk");
}

TEST_F(ListFileTest, SavedListsReadBack) {
  EXPECT_FALSE(ReadWriteFile::ReadList("score"));  // fresh install: no file, no list
  ReadWriteFile::SaveList(sample(60), "score");
  EXPECT_EQ(ReadWriteFile::ReadList("score"), sample(60));
  EXPECT_FALSE(std::filesystem::exists(score() + ".tmp"));
}

// The level map's rule, on what the file holds: no list becomes one of new records, a shorter
// one gains new records at its end and is saved, a list long enough is left as it is.
TEST_F(ListFileTest, AShortListGrowsToTheLevelsAndIsSaved) {
  std::optional<LevelList> none;
  EXPECT_TRUE(grow_level_list(none, 60));
  EXPECT_EQ(none, LevelList(60));

  ReadWriteFile::SaveList(sample(40), "score");
  std::optional<LevelList> list = ReadWriteFile::ReadList("score");
  ASSERT_TRUE(grow_level_list(list, 60));
  ReadWriteFile::SaveList(*list, "score");
  LevelList want = sample(40);
  want.resize(60, LevelInfor(-1, 0));
  EXPECT_EQ(ReadWriteFile::ReadList("score"), want);

  for (int size : {60, 70}) {
    std::optional<LevelList> whole = sample(size);
    EXPECT_FALSE(grow_level_list(whole, 60)) << size;
    EXPECT_EQ(whole, sample(size)) << size << ": never shortened or changed";
  }
}

TEST_F(ListFileTest, ASaveInterruptedBeforeTheRenameLeavesTheOldFile) {
  ReadWriteFile::SaveList(sample(40), "score");
  const std::string before = slurp(score());
  EXPECT_EXIT(
      {
        files::before_rename_hook = [](const std::string&) { std::_Exit(5); };
        ReadWriteFile::SaveList(sample(60), "score");
      },
      testing::ExitedWithCode(5), "");
  EXPECT_EQ(slurp(score()), before);
  EXPECT_EQ(ReadWriteFile::ReadList("score"), sample(40));
}

TEST_F(ListFileTest, AFailedSaveIsLoggedAndTheGameGoesOn) {
  std::filesystem::create_directories(score() + "/blocking");  // a folder where the file goes
  testing::internal::CaptureStderr();
  ReadWriteFile::SaveList(sample(3), "score");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("Luu loi! ", 0), 0u) << err;
  EXPECT_NE(err.find("score.sk"), std::string::npos) << err;
}

// With saves written at once or by the background writer alike: a save that fails is said once,
// read back from memory meanwhile (the map must not show the older file's progress, nor save it
// over the newer one), and written once the disk takes it again.
TEST_F(ListFileTest, AFailedSaveIsReadBackFromMemoryAndWrittenWhenTheDiskTakesItAgain) {
  files::BackgroundWriter& writer = files::BackgroundWriter::instance();
  for (const bool background : {false, true}) {
    writer.set_enabled(background);
    ReadWriteFile::SaveList(sample(5), "score");
    writer.drain();
    std::filesystem::remove(score());
    std::filesystem::create_directories(score() + "/blocking");  // a folder where the file goes
    testing::internal::CaptureStderr();
    ReadWriteFile::SaveList(sample(7), "score");
    ReadWriteFile::SaveList(sample(8), "score");
    world.frame(1.f / 60.f);
    EXPECT_EQ(ReadWriteFile::ReadList("score"), sample(8)) << background;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Luu loi! "), std::string::npos) << err;
    EXPECT_EQ(err.find("Luu loi! "), err.rfind("Luu loi! ")) << "said once: " << err;

    std::filesystem::remove_all(score());
    testing::internal::CaptureStderr();
    for (int i = 0; i < ListFiles::kRetryFrames + 1; ++i) world.frame(1.f / 60.f);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("saved again"), std::string::npos) << background << ": " << err;
    EXPECT_FALSE(world.service<ListFiles>().unsaved) << background;
    EXPECT_EQ(ReadWriteFile::ReadList("score"), sample(8)) << "from the disk now, " << background;
    std::filesystem::remove(score());
  }
  writer.set_enabled(false);
}

// The data folder deleted during play: the next save of the list and of the preferences makes
// it again and lands, written at once or by the background writer alike, and nothing says the
// progress cannot be saved.
TEST_F(ListFileTest, ADataFolderDeletedDuringPlayIsMadeAgainAtTheNextSave) {
  files::BackgroundWriter& writer = files::BackgroundWriter::instance();
  Options options;
  options.data_dir = dir.path();
  install_storage(world, options, StorageMode::Play);  // as a run starts: the store with its folder
  Prefs& prefs = world.service<Prefs>();
  for (const bool background : {false, true}) {
    SCOPED_TRACE(background ? "background writer" : "written at once");
    writer.set_enabled(background);
    prefs.set_int("Money", 10);
    ReadWriteFile::SaveList(sample(3), "score");
    world.frame(1.f / 60.f);
    writer.drain();
    ASSERT_TRUE(std::filesystem::exists(score()));
    ASSERT_TRUE(std::filesystem::exists(dir.file("prefs.txt")));

    std::filesystem::remove_all(dir.path());
    testing::internal::CaptureStderr();
    prefs.set_int("Money", 20);
    ReadWriteFile::SaveList(sample(6), "score");
    world.frame(1.f / 60.f);
    writer.drain();
    world.frame(1.f / 60.f);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("stardrift: note: the data folder " + dir.path() + " was gone; it is made again"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("Luu loi!"), std::string::npos) << err;
    EXPECT_EQ(err.find("not saved"), std::string::npos) << err;
    EXPECT_EQ(slurp(score()), encode_level_list(sample(6)));
    EXPECT_NE(slurp(dir.file("prefs.txt")).find("Money = 20"), std::string::npos) << slurp(dir.file("prefs.txt"));
    EXPECT_FALSE(world.service<ListFiles>().unsaved);
  }
  writer.set_enabled(false);
}

TEST_F(ListFileTest, AnUnusableDataFolderFailsTheSaveWithTheLog) {
  spit(dir.file("file"), "x");
  world.service<DataFolder>().choose(dir.file("file/sub"));
  testing::internal::CaptureStderr();
  world.service<DataFolder>().prepare();
  ReadWriteFile::SaveList(sample(3), "score");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Luu loi! the data folder"), std::string::npos) << err;
}

// Each damaged file is kept under a name of its own, so a second one does not overwrite the
// first; beyond kKeptDamaged the oldest goes, and the log says which.
TEST_F(ListFileTest, DamagedFilesAreEachKeptAsideUnderTheirOwnName) {
  const std::string another_type = [] {
    std::string b = encode_level_list(sample(2));
    b.replace(b.find("[[LevelInfor,"), 13, "[[OtherThing,");
    return b;
  }();
  const std::vector<std::string> damaged = {
      "not a list at all",
      encode_level_list(sample(10)).substr(0, 100),
      another_type,
      "",
      std::string("\x00\x01", 2),
      "seventh",
      "eighth",
  };
  spit(score() + ".bad", "an older build's copy");  // the single copy older builds kept: the oldest
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    spit(score(), damaged[i]);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadWriteFile::ReadList("score")) << i;
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string aside = score() + ".bad." + std::to_string(i + 1);
    EXPECT_NE(err.find("kept as " + aside), std::string::npos) << i << ": " << err;
    EXPECT_FALSE(std::filesystem::exists(score())) << i;
    EXPECT_EQ(slurp(aside), damaged[i]) << i;
    // The next save works and is read, as on the level map.
    ReadWriteFile::SaveList(sample(60), "score");
    EXPECT_EQ(ReadWriteFile::ReadList("score"), sample(60)) << i;
    const bool drops = i >= 4;  // the older build's copy and four more come first
    EXPECT_EQ(err.find("removed the oldest damaged copy") != std::string::npos, drops) << i << ": " << err;
    if (i == 4) {
      EXPECT_NE(err.find("removed the oldest damaged copy " + score() + ".bad "), std::string::npos) << err;
    }
    if (i == 5) {
      EXPECT_NE(err.find("removed the oldest damaged copy " + score() + ".bad.1 "), std::string::npos) << err;
    }
  }
  std::vector<std::string> want;
  for (int n = 3; n <= 7; ++n) want.push_back(score() + ".bad." + std::to_string(n));
  EXPECT_EQ(ReadWriteFile::DamagedCopies(score()), want);
  EXPECT_EQ(slurp(score() + ".bad.3"), another_type);
}

// A damaged file is kept even when the name its copy would take is held by something that is
// not a file (the name is skipped, the thing left alone), and the copies' counter never wraps: a
// name with a number beyond the bound is not one of ours, and a copy at the bound makes the
// copies move down to the lowest numbers, in order, before the new one is kept above them.
TEST_F(ListFileTest, ADamagedFileIsKeptWhateverHoldsTheNamesOfItsCopies) {
  const std::string huge = ".bad.18446744073709551615";
  const struct {
    const char* name;
    std::vector<std::pair<std::string, const char*>> there;  // suffix and what stands there
    std::string kept_as;                                     // the suffix the damaged file gets
    std::vector<std::string> copies;                         // DamagedCopies afterwards
    std::vector<std::pair<std::string, std::string>> files;  // regular files afterwards: suffix, bytes
  } cases[] = {
      {"a folder at the next name",
       {{".bad.1", "copy 1"}, {".bad.2", "folder"}},
       ".bad.3",
       {".bad.1", ".bad.3"},
       {{".bad.1", "copy 1"}}},
      {"a folder at the first name", {{".bad.1", "folder"}}, ".bad.2", {".bad.2"}, {}},
      {"a link that names nothing", {{".bad.1", "link"}}, ".bad.2", {".bad.2"}, {}},
      {"a pipe", {{".bad.4", "copy 4"}, {".bad.5", "pipe"}}, ".bad.6", {".bad.4", ".bad.6"}, {{".bad.4", "copy 4"}}},
      {"the largest number of the counter's type",
       {{huge, "someone's file"}},
       ".bad.1",
       {".bad.1"},
       {{huge, "someone's file"}}},
      {"a number beyond the bound",
       {{".bad.1000000", "someone's file"}},
       ".bad.1",
       {".bad.1"},
       {{".bad.1000000", "someone's file"}}},
      {"a copy at the bound",
       {{".bad.3", "copy 3"}, {".bad.999999", "copy 999999"}},
       ".bad.3",
       {".bad.1", ".bad.2", ".bad.3"},
       {{".bad.1", "copy 3"}, {".bad.2", "copy 999999"}}},
      {"at the bound, with a folder low down",
       {{".bad.1", "folder"}, {".bad.999999", "copy 999999"}},
       ".bad.3",
       {".bad.2", ".bad.3"},
       {{".bad.2", "copy 999999"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    for (const auto& [suffix, what] : c.there) {
      const std::string at = score() + suffix;
      if (std::string(what) == "folder")
        std::filesystem::create_directories(at + "/inside");
      else if (std::string(what) == "link")
        std::filesystem::create_symlink(dir.file("nowhere"), at);
      else if (std::string(what) == "pipe")
        ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
      else
        spit(at, what);
    }
    spit(score(), "damaged");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadWriteFile::ReadList("score"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("kept as " + score() + c.kept_as + " "), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(score()));
    EXPECT_EQ(slurp(score() + c.kept_as), "damaged");
    std::vector<std::string> want;
    for (const std::string& suffix : c.copies) want.push_back(score() + suffix);
    EXPECT_EQ(ReadWriteFile::DamagedCopies(score()), want);
    for (const auto& [suffix, bytes] : c.files) EXPECT_EQ(slurp(score() + suffix), bytes) << suffix;
    for (const auto& [suffix, what] : c.there) {
      const std::string at = score() + suffix;
      const std::string kind = what;
      if (kind == "folder") {
        EXPECT_TRUE(std::filesystem::is_directory(at + "/inside")) << suffix;
      }
      if (kind == "link") {
        EXPECT_TRUE(std::filesystem::is_symlink(at)) << suffix;
      }
      if (kind == "pipe") {
        EXPECT_TRUE(std::filesystem::is_fifo(at)) << suffix;
      }
    }
    // The next save lands beside the copies.
    ReadWriteFile::SaveList(sample(4), "score");
    EXPECT_EQ(ReadWriteFile::ReadList("score"), sample(4));
  }
}

// A damaged file that cannot be moved aside is not written over. Here the copy's name is too
// long for the system (the folder's path is so long that "score.sk.tmp" still fits and
// "score.sk.bad.1" does not), so the rename fails: the file stays, and the run's saves are
// refused with the reason instead of replacing it.
TEST_F(ListFileTest, ADamagedFileThatCannotBeMovedAsideIsNotWrittenOver) {
  std::string folder = dir.path();
  const std::size_t want = 4090 - std::string("/score.sk").size();  // score.sk.tmp: 4094 bytes
  while (folder.size() < want) {
    const std::size_t part = std::min<std::size_t>(200, want - folder.size() - 1);
    if (part == 0) break;
    folder += "/" + std::string(part, 'd');
  }
  ASSERT_EQ(folder.size(), want);
  std::filesystem::create_directories(folder);
  World run;
  run.make_current();
  run.service<DataFolder>().choose(folder);
  ASSERT_TRUE(run.service<DataFolder>().prepare());
  const std::string path = ReadWriteFile::PathOf("score");
  ASSERT_EQ(path.size(), 4090u);
  spit(path, "damaged");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ReadWriteFile::ReadList("score"));
  EXPECT_FALSE(ReadWriteFile::ReadList("score")) << "read again, as the map's buttons do";
  ReadWriteFile::SaveList(sample(5), "score");
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string said = "cannot be moved aside (" + std::string(std::strerror(ENAMETOOLONG)) + ")";
  EXPECT_NE(err.find(said), std::string::npos) << err;
  EXPECT_EQ(err.find(said), err.rfind(said)) << "said once: " << err;
  EXPECT_NE(err.find("Luu loi! " + path + " is not written in this run"), std::string::npos) << err;
  EXPECT_EQ(slurp(path), "damaged");
  world.make_current();
}

// A file too large to be a list is damage too: it is never read into memory, and set aside.
TEST_F(ListFileTest, AFileTooLargeToBeAListIsSetAside) {
  spit(score(), std::string(ReadWriteFile::kMaxFileBytes + 1, 'x'));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ReadWriteFile::ReadList("score"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("too large"), std::string::npos);
  EXPECT_EQ(std::filesystem::file_size(score() + ".bad.1"), ReadWriteFile::kMaxFileBytes + 1);
}

// Holds every file descriptor the process may open, until destroyed: any open then fails with
// "too many open files".
class NoFreeDescriptors {
public:
  NoFreeDescriptors() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit low = saved_;
    low.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 256);
    ::setrlimit(RLIMIT_NOFILE, &low);
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held_.push_back(fd);
  }
  ~NoFreeDescriptors() {
    for (int fd : held_) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved_);
  }

private:
  rlimit saved_{};
  std::vector<int> held_;
};

// A read that fails for a passing reason says nothing about the file: it stays where it is, and
// it is not written for the rest of the run, so the stars it holds are not replaced by a new list.
TEST_F(ListFileTest, APassingReadFailureLeavesTheFileAndWritesNothingForTheRun) {
  ReadWriteFile::SaveList(sample(40), "score");
  const std::string before = slurp(score());
  testing::internal::CaptureStderr();
  std::optional<LevelList> read;
  {
    NoFreeDescriptors full;
    read = ReadWriteFile::ReadList("score");
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(read);
  EXPECT_NE(err.find(std::strerror(EMFILE)), std::string::npos) << err;
  EXPECT_NE(err.find("left as it is"), std::string::npos) << err;
  EXPECT_TRUE(ReadWriteFile::DamagedCopies(score()).empty());

  // The win that read no list makes a new one and saves it: refused.
  testing::internal::CaptureStderr();
  ReadWriteFile::SaveList(sample(3), "score");
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("Luu loi! ", 0), 0u) << err;
  EXPECT_NE(err.find(std::strerror(EMFILE)), std::string::npos) << err;
  EXPECT_EQ(slurp(score()), before);
  // Readable again, and still not written in this run.
  EXPECT_EQ(ReadWriteFile::ReadList("score"), sample(40));
  testing::internal::CaptureStderr();
  ReadWriteFile::SaveList(sample(60), "score");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Luu loi! "), std::string::npos);
  EXPECT_EQ(slurp(score()), before);

  // The next run writes it again.
  World next;
  start_run(next);
  ReadWriteFile::SaveList(sample(60), "score");
  EXPECT_EQ(ReadWriteFile::ReadList("score"), sample(60));
  world.make_current();
}

// Something other than a file where the list belongs is not damage either: it is left alone
// (a pipe with no writer does not hang the read), and the reason is on standard error.
TEST_F(ListFileTest, AFolderOrAPipeWhereTheListBelongsIsLeftAlone) {
  const struct {
    const char* name;
    void (*make)(const std::string&);
  } cases[] = {
      {"folder", [](const std::string& p) { std::filesystem::create_directories(p + "/inside"); }},
      {"pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
  };
  for (const auto& c : cases) {
    c.make(score());
    World run;  // each case is a run of its own
    start_run(run);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadWriteFile::ReadList("score")) << c.name;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("not a regular file"), std::string::npos) << c.name << ": " << err;
    EXPECT_TRUE(std::filesystem::exists(score())) << c.name;
    EXPECT_FALSE(std::filesystem::is_regular_file(score())) << c.name;
    EXPECT_TRUE(ReadWriteFile::DamagedCopies(score()).empty()) << c.name;
    std::filesystem::remove_all(score());
    world.make_current();
  }
}

// A score.sk that is a symbolic link to a list elsewhere is not read through, and no save of
// the run writes through it or replaces it: each is said on stderr.
TEST_F(ListFileTest, AListFileThatIsALinkIsRefused) {
  test::TempDir away;
  const std::string theirs = away.file("theirs.sk");
  spit(theirs, encode_level_list(sample(3)));
  std::filesystem::create_symlink(theirs, score());
  World run;
  start_run(run);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ReadWriteFile::ReadList("score"));
  ReadWriteFile::SaveList(sample(60), "score");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("symbolic link"), std::string::npos) << err;
  EXPECT_NE(err.find("Luu loi! "), std::string::npos) << err;
  EXPECT_TRUE(std::filesystem::is_symlink(score()));
  EXPECT_EQ(slurp(theirs), encode_level_list(sample(3)));
  world.make_current();
}

// A list read from a file is written back under the library that file names: a save taken
// from another build stays readable there. A new list names ours.
TEST_F(ListFileTest, AListIsWrittenBackUnderTheLibraryItWasReadWith) {
  const std::string other = slurp(std::string(STARDRIFT_TEST_DATA) + "/platform/storage/nrbf/other5.sk");
  ASSERT_FALSE(other.empty());
  spit(score(), other);
  std::optional<LevelList> list = ReadWriteFile::ReadList("score");
  ASSERT_TRUE(list);
  ReadWriteFile::SaveList(*list, "score");
  EXPECT_EQ(slurp(score()), other) << "the same bytes as that build wrote";
  (*list)[0].NumStar = 3;
  ReadWriteFile::SaveList(*list, "score");
  const ListFileRead back = ReadWriteFile::Inspect(score());
  EXPECT_EQ(back.library, "OtherBuild, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
  EXPECT_EQ(back.records, *list);

  ReadWriteFile::DeleteFile("score");
  EXPECT_FALSE(ReadWriteFile::ReadList("score"));
  ReadWriteFile::SaveList(sample(4), "score");
  EXPECT_EQ(slurp(score()), encode_level_list(sample(4))) << "a new list names ours";
  EXPECT_EQ(ReadWriteFile::Inspect(score()).library, kLevelInforLibrary);
}

TEST_F(ListFileTest, ASerialisedNullIsNoListAndStaysPut) {
  std::string bytes = encode_level_list({}).substr(0, 17);
  bytes += "\x0a\x0b";
  spit(score(), bytes);
  EXPECT_FALSE(ReadWriteFile::ReadList("score"));
  EXPECT_TRUE(std::filesystem::exists(score()));
  EXPECT_FALSE(std::filesystem::exists(score() + ".bad"));
}

TEST_F(ListFileTest, DeleteFileRemovesOnlyAFile) {
  ReadWriteFile::DeleteFile("score");  // nothing there: nothing happens
  ReadWriteFile::SaveList(sample(1), "score");
  ReadWriteFile::DeleteFile("score");
  EXPECT_FALSE(std::filesystem::exists(score()));
  std::filesystem::create_directories(dir.file("folder.sk"));
  ReadWriteFile::DeleteFile("folder");
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder.sk")));
}

}  // namespace
}  // namespace sd
