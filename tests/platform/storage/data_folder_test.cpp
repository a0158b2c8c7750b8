#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "common/temp_dir.hpp"
#include "platform/storage/data_folder.hpp"

namespace sd {
namespace {

using test::TempDir;

// Sets an environment variable for one scope.
class EnvVar {
public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvVar() {
    if (had_)
      ::setenv(name_, old_.c_str(), 1);
    else
      ::unsetenv(name_);
  }

private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(DataFolder, PlatformDefaultFollowsTheXdgRule) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string want;
  };
  const Case cases[] = {
      {"/xdg/data", "/home/u", "/xdg/data/stardrift"},
      {"relative/ignored", "/home/u", "/home/u/.local/share/stardrift"},
      {nullptr, "/home/u", "/home/u/.local/share/stardrift"},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    EnvVar x("XDG_DATA_HOME", c.xdg);
    EnvVar h("HOME", c.home);
    EXPECT_EQ(DataFolder::platform_default("stardrift"), c.want) << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST(DataFolder, GivenFolderIsCreatedOnlyWhenPrepared) {
  TempDir dir;
  const std::string wanted = dir.file("a/b/c/");
  DataFolder folder;
  folder.choose(wanted);
  EXPECT_EQ(folder.path(), dir.file("a/b/c"));
  EXPECT_EQ(folder.file("score.sk"), dir.file("a/b/c/score.sk"));
  EXPECT_FALSE(std::filesystem::exists(folder.path()));
  ASSERT_TRUE(folder.prepare());
  EXPECT_TRUE(folder.usable());
  EXPECT_TRUE(std::filesystem::is_directory(folder.path()));
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));  // the write probe is gone
}

TEST(DataFolder, AFolderThatCannotBeMadeIsReportedAndUnusable) {
  TempDir dir;
  test::spit(dir.file("plain-file"), "x");
  DataFolder folder;
  folder.choose(dir.file("plain-file/sub"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(folder.prepare());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(folder.usable());
  EXPECT_NE(err.find("plain-file/sub"), std::string::npos) << err;
  EXPECT_NE(err.find("in memory"), std::string::npos) << err;
}

}  // namespace
// A data folder deleted during play is made again before the next save of one of its files;
// nothing is made for a file elsewhere, nor for a folder that was never usable.
TEST(DataFolder, AFolderGoneSincePrepareIsMadeAgainForASaveOfItsOwnFiles) {
  TempDir dir;
  const struct {
    const char* name;
    std::string folder;
    std::string file;  // the file about to be saved
    bool prepared;     // prepare() ran before the folder went
    bool made;
  } cases[] = {
      {"its own file", dir.file("data"), dir.file("data/score.sk"), true, true},
      {"its own file, parents gone too", dir.file("data/a/b"), dir.file("data/a/b/prefs.txt"), true, true},
      {"a file of another folder", dir.file("data"), dir.file("scratch/score.sk"), true, false},
      {"a folder never prepared", dir.file("data"), dir.file("data/prefs.txt"), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DataFolder folder;
    folder.choose(c.folder);
    if (c.prepared) {
      ASSERT_TRUE(folder.prepare());
    }
    std::filesystem::remove_all(dir.file("data"));
    std::filesystem::remove_all(dir.file("scratch"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(folder.remake_for_save(c.file), c.made);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::filesystem::is_directory(c.folder), c.made);
    EXPECT_FALSE(std::filesystem::exists(dir.file("scratch")));
    EXPECT_EQ(err.find("is made again") != std::string::npos, c.made) << err;
    testing::internal::CaptureStderr();
    EXPECT_EQ(folder.remake_for_save(c.file), c.made) << "a folder that is there is left as it is";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

}  // namespace sd
