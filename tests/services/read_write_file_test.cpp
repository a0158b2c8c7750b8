#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "common/temp_dir.hpp"
#include "platform/core/world.hpp"
#include "platform/storage/data_folder.hpp"
#include "platform/storage/files.hpp"
#include "services/read_write_file.hpp"

namespace sd {
namespace {

using test::slurp;
using test::spit;

class ListFileTest : public testing::Test {
protected:
  ListFileTest() {
    world.make_current();
    world.service<DataFolder>().choose(dir.path());
    EXPECT_TRUE(world.service<DataFolder>().prepare());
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
  // A map with 60 items grows a 40-record list and saves it again.
  ReadWriteFile::SaveList(sample(40), "score");
  LevelList list = *ReadWriteFile::ReadList("score");
  while (list.size() < 60) list.emplace_back();
  ReadWriteFile::SaveList(list, "score");
  const LevelList back = *ReadWriteFile::ReadList("score");
  ASSERT_EQ(back.size(), 60u);
  EXPECT_EQ(back[39], sample(40)[39]);
  EXPECT_EQ(back[40], LevelInfor(-1, 0));
  EXPECT_FALSE(std::filesystem::exists(score() + ".tmp"));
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

TEST_F(ListFileTest, AnUnusableDataFolderFailsTheSaveWithTheLog) {
  spit(dir.file("file"), "x");
  world.service<DataFolder>().choose(dir.file("file/sub"));
  testing::internal::CaptureStderr();
  world.service<DataFolder>().prepare();
  ReadWriteFile::SaveList(sample(3), "score");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Luu loi! the data folder"), std::string::npos) << err;
}

TEST_F(ListFileTest, UnreadableFilesAreKeptAsideAndReadAsNoList) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"garbage", "not a list at all"},
      {"truncated", encode_level_list(sample(10)).substr(0, 100)},
      {"another type", [] {
         std::string b = encode_level_list(sample(2));
         b.replace(b.find("[[LevelInfor,"), 13, "[[OtherThing,");
         return b;
       }()},
  };
  for (const auto& c : cases) {
    spit(score(), c.bytes);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadWriteFile::ReadList("score")) << c.name;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("score.sk.bad"), std::string::npos) << c.name << ": " << err;
    EXPECT_FALSE(std::filesystem::exists(score())) << c.name;
    EXPECT_EQ(slurp(score() + ".bad"), c.bytes) << c.name;
    // The next save works and is read, as on the level map.
    ReadWriteFile::SaveList(sample(60), "score");
    EXPECT_EQ(ReadWriteFile::ReadList("score"), sample(60)) << c.name;
  }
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
