#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <sys/stat.h>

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
  const files::ReadResult ok = files::read(dir.file("ten"), 10);
  EXPECT_EQ(ok.status, files::ReadStatus::Ok);
  EXPECT_EQ(ok.bytes, "0123456789");

  const files::ReadResult big = files::read(dir.file("ten"), 9);
  EXPECT_EQ(big.status, files::ReadStatus::Error);
  EXPECT_TRUE(big.bytes.empty());
  EXPECT_NE(big.error.find("too large"), std::string::npos);

  const files::ReadResult folder = files::read(dir.path(), 100);
  EXPECT_EQ(folder.status, files::ReadStatus::Error);
}

// Whatever stands at the temporary name before a write (left there, or put there on purpose)
// is removed, and the temporary file is made new: a link there is never written through, so a
// file outside the folder it points to stays as it was.
struct InTheWay {
  const char* name;
  void (*make)(const std::string& temp, const std::string& outside);
};

const InTheWay kInTheWay[] = {
    {"a plain file", [](const std::string& t, const std::string&) { spit(t, "half a write"); }},
    {"a link to a file elsewhere",
     [](const std::string& t, const std::string& o) { std::filesystem::create_symlink(o, t); }},
    {"a link to nothing",
     [](const std::string& t, const std::string& o) { std::filesystem::create_symlink(o + ".none", t); }},
    {"a link to a folder",
     [](const std::string& t, const std::string& o) {
       std::filesystem::create_symlink(std::filesystem::path(o).parent_path(), t);
     }},
    {"a folder with files",
     [](const std::string& t, const std::string&) {
       std::filesystem::create_directories(t + "/inner");
       spit(t + "/inner/f", "x");
     }},
    {"a pipe", [](const std::string& t, const std::string&) { ASSERT_EQ(::mkfifo(t.c_str(), 0600), 0); }},
};

TEST(AtomicWrite, WhatStandsAtTheTemporaryNameIsReplacedAndNeverWrittenThrough) {
  for (const InTheWay& c : kInTheWay) {
    TempDir dir, away;
    const std::string path = dir.file("f.txt");
    const std::string outside = away.file("theirs.txt");
    spit(outside, "not ours");
    spit(path, "old");
    c.make(files::temporary_of(path), outside);
    std::string error;
    ASSERT_TRUE(files::write_atomic(path, "new", &error)) << c.name << ": " << error;
    EXPECT_EQ(slurp(path), "new") << c.name;
    EXPECT_FALSE(std::filesystem::is_symlink(path)) << c.name;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(files::temporary_of(path)))) << c.name;
    EXPECT_EQ(slurp(outside), "not ours") << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(away.path())) << c.name;
  }
}

TEST(AtomicWrite, AStaleTemporaryOfAnyKindIsRemovedAndNothingBeyondIt) {
  for (const InTheWay& c : kInTheWay) {
    TempDir dir, away;
    const std::string path = dir.file("f.txt");
    const std::string outside = away.file("theirs.txt");
    spit(outside, "not ours");
    c.make(files::temporary_of(path), outside);
    EXPECT_TRUE(files::remove_stale_temporary(path)) << c.name;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(files::temporary_of(path)))) << c.name;
    EXPECT_EQ(slurp(outside), "not ours") << c.name;
    EXPECT_FALSE(files::remove_stale_temporary(path)) << c.name << ": nothing left to remove";
  }
}

// A save file that is itself a link is refused, both ways: the write fails with a reason and
// leaves the link and its target as they were, and a read that refuses links does not read
// the target (assets, read with links followed, still may be links).
TEST(AtomicWrite, ASaveFileThatIsALinkIsRefused) {
  TempDir dir, away;
  const std::string path = dir.file("f.txt");
  const std::string outside = away.file("theirs.txt");
  spit(outside, "not ours");
  std::filesystem::create_symlink(outside, path);
  std::string error;
  EXPECT_FALSE(files::write_atomic(path, "new", &error));
  EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_EQ(slurp(outside), "not ours");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(files::temporary_of(path))));

  const files::ReadResult refused = files::read(path, 1024, files::Links::Refuse);
  EXPECT_EQ(refused.status, files::ReadStatus::Error);
  EXPECT_EQ(refused.failure, files::ReadFailure::NotAFile);
  EXPECT_NE(refused.error.find("symbolic link"), std::string::npos) << refused.error;
  EXPECT_TRUE(refused.bytes.empty());
  const files::ReadResult followed = files::read(path, 1024);
  EXPECT_EQ(followed.status, files::ReadStatus::Ok);
  EXPECT_EQ(followed.bytes, "not ours");
}

// Fault plans with junk are refused with their reason, not taken in part or ignored in silence.
TEST(FaultPlan, JunkIsRefusedWithItsReason) {
  const struct {
    const char* plan;
    const char* says;  // empty: accepted
  } cases[] = {
      {"", ""},
      {"kill=12", ""},
      {"error=ENOSPC,from=2,to=4,log=/tmp/x", ""},
      {"kill=abc", "kill needs a step number"},
      {"kill=0", "kill needs a step number"},
      {"kill=-3", "kill needs a step number"},
      {"kill=12junk", "kill needs a step number"},
      {"error=ENOPE", "error needs one of"},
      {"error=ENOSPC,from=x", "from needs a write number"},
      {"error=ENOSPC,from=5,to=2", "to is before from"},
      {"from=2", "from and to go with error=E"},
      {"kill", "is not key=value"},
      {"kil=3", "unknown item 'kil=3'"},
      {"log=", "log needs a file"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(files::set_fault_plan(c.plan, &error), *c.says == 0) << c.plan;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.plan << ": " << error;
  }
  files::set_fault_plan("");
  // A refused plan injects nothing.
  TempDir dir;
  EXPECT_FALSE(files::set_fault_plan("error=EIO,from=zero"));
  std::string error;
  EXPECT_TRUE(files::write_atomic(dir.file("f.txt"), "written", &error)) << error;
  files::set_fault_plan("");
}

// Only a plan that logs its writes (the crash test's reference run) asks for saves on the
// caller's thread.
TEST(FaultPlan, OnlyALoggingPlanAsksForWritesWhereTheyAreMade) {
  const std::pair<const char*, bool> cases[] = {{"", false},
                                                {"kill=3", false},
                                                {"error=ENOSPC,from=2", false},
                                                {"log=/tmp/writes.log", true},
                                                {"kill=3,log=/tmp/writes.log", true}};
  for (const auto& [plan, logs] : cases) {
    ASSERT_TRUE(files::set_fault_plan(plan)) << plan;
    EXPECT_EQ(files::fault_plan_logs_writes(), logs) << plan;
  }
  files::set_fault_plan("");
}

}  // namespace
}  // namespace sd
