/*
 * Checks how files are replaced and read. A write goes to the path with ".tmp" added and is then
 * renamed over the target, so the tests look at both names after success, after a crash and after
 * a failure at either step. Reads take a byte limit and report a status, which keeps a file that
 * is not there apart from one that cannot be used.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "common/temp_dir.hpp"
#include "platform/storage/files.hpp"

namespace sd {
namespace {

using test::slurp;
using test::spit;
using test::TempDir;

TEST(AtomicWrite, ReplacesTheFileAndLeavesNoTemporary) {
  TempDir dir;
  const std::string path = dir.file("f.txt");
  spit(path, "old content");
  std::string error;
  ASSERT_TRUE(files::write_atomic(path, "new", &error)) << error;
  EXPECT_EQ(slurp(path), "new");
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

// A crash after the temporary file is complete but before the rename: the old file is whole,
// and the next save goes through over the stale temporary file.
TEST(AtomicWrite, ACrashBeforeTheRenameLeavesTheOldFileIntact) {
  TempDir dir;
  const std::string path = dir.file("f.txt");
  spit(path, "old content");
  // The statement runs in a child process, so the hook and the exit do not touch this one. The
  // files the child leaves on disk do remain, and the later write here runs without the hook.
  EXPECT_EXIT(
      {
        files::before_rename_hook = [](const std::string&) { std::_Exit(3); };
        files::write_atomic(path, "new content that never lands", nullptr);
      },
      testing::ExitedWithCode(3), "");
  EXPECT_EQ(slurp(path), "old content");
  EXPECT_TRUE(std::filesystem::exists(path + ".tmp"));
  std::string error;
  ASSERT_TRUE(files::write_atomic(path, "next", &error)) << error;
  EXPECT_EQ(slurp(path), "next");
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(AtomicWrite, FailureInAMissingFolderSaysWhy) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(files::write_atomic(dir.file("no/such/folder/f.txt"), "x", &error));
  // The message names the temporary file, because creating it is the step that fails.
  EXPECT_NE(error.find("no/such/folder/f.txt.tmp"), std::string::npos) << error;
}

TEST(AtomicWrite, FailureToReplaceRemovesTheTemporaryFile) {
  TempDir dir;
  // A non-empty folder where the file should be: the rename fails after the temporary file
  // was written.
  const std::string path = dir.file("taken");
  std::filesystem::create_directories(path + "/inside");
  std::string error;
  EXPECT_FALSE(files::write_atomic(path, "x", &error));
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(BoundedRead, TellsMissingFromUnreadableAndKeepsTheBound) {
  TempDir dir;
  EXPECT_EQ(files::read(dir.file("none"), 100).status, files::ReadStatus::Missing);

  spit(dir.file("ten"), "0123456789");
  // The limit is inclusive: ten bytes pass with a limit of 10, and a limit of 9 gives an error
  // with no partial bytes.
  const files::ReadResult ok = files::read(dir.file("ten"), 10);
  EXPECT_EQ(ok.status, files::ReadStatus::Ok);
  EXPECT_EQ(ok.bytes, "0123456789");

  const files::ReadResult big = files::read(dir.file("ten"), 9);
  EXPECT_EQ(big.status, files::ReadStatus::Error);
  EXPECT_TRUE(big.bytes.empty());
  EXPECT_NE(big.error.find("too large"), std::string::npos);

  // A folder exists but has no bytes to read, so it counts as an error and not as missing.
  const files::ReadResult folder = files::read(dir.path(), 100);
  EXPECT_EQ(folder.status, files::ReadStatus::Error);
}

}  // namespace
}  // namespace sd
