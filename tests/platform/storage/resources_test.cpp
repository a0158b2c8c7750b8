#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "common/temp_dir.hpp"
#include "platform/storage/resources.hpp"

namespace sd {
namespace {

using test::spit;
using test::TempDir;

TEST(Resources, FindsTheGameAssetsWithoutBeingTold) {
  Resources res;
  ASSERT_FALSE(res.choose("").empty());
  const auto level1 = res.text("level1");
  ASSERT_TRUE(level1.has_value());
  EXPECT_FALSE(level1->empty());
}

TEST(Resources, NamesAreLookedUpAnywhereInTheFolderAndNeverAsPaths) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("levels/deeper"));
  spit(dir.file("top.txt"), "top");
  spit(dir.file("levels/level3.txt"), "1,2,3");
  spit(dir.file("levels/deeper/inner.txt"), "inner");
  spit(dir.file("levels/notes.md"), "not text resource");
  Resources res;
  ASSERT_EQ(res.choose(dir.path()), dir.path());
  EXPECT_EQ(res.text("top"), "top");
  EXPECT_EQ(res.text("level3"), "1,2,3");
  EXPECT_EQ(res.text("inner"), "inner");
  EXPECT_FALSE(res.text("notes"));
  EXPECT_FALSE(res.text("levels/level3"));
  EXPECT_FALSE(res.text("../top"));
  EXPECT_FALSE(res.text(""));
}

TEST(Resources, AMissingGivenFolderHasNoResources) {
  TempDir dir;
  Resources res;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(res.choose(dir.file("nowhere")).empty());
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(res.text("level1"));
}

}  // namespace
}  // namespace sd
