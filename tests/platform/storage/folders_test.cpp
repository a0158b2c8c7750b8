#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/temp_dir.hpp"
#include "platform/storage/folders.hpp"

namespace sd::folders {
namespace {

using test::TempDir;

void touch(const std::string& path) { std::ofstream(path) << "x"; }

TEST(Folders, MakeFoldersMakesEveryMissingPartAndAcceptsWhatExists) {
  TempDir dir;
  const std::string deep = dir.path() + "/a/b/c";
  std::string why;
  EXPECT_TRUE(make_folders(deep, &why)) << why;
  EXPECT_TRUE(is_folder(dir.path() + "/a/b"));
  EXPECT_TRUE(is_folder(deep));
  EXPECT_TRUE(make_folders(deep + "/", &why)) << why;  // all there already; a trailing slash
  EXPECT_FALSE(is_regular_file(deep));
}

TEST(Folders, MakeFoldersSaysWhichPartIsInTheWay) {
  TempDir dir;
  touch(dir.path() + "/file");
  std::string why;
  EXPECT_FALSE(make_folders(dir.path() + "/file/below", &why));
  EXPECT_EQ(why, dir.path() + "/file is not a folder");
  EXPECT_FALSE(make_folders("", &why));
  ::chmod(dir.path().c_str(), 0500);  // a folder that cannot be written (not as root)
  if (::geteuid() != 0) {
    EXPECT_FALSE(make_folders(dir.path() + "/new", &why));
    EXPECT_FALSE(why.empty());
  }
  ::chmod(dir.path().c_str(), 0700);
}

TEST(Folders, ListGivesTheEntriesWithTheirKinds) {
  TempDir dir;
  touch(dir.path() + "/one.txt");
  make_folders(dir.path() + "/sub");
  std::vector<Entry> entries;
  ASSERT_TRUE(list(dir.path(), entries));
  ASSERT_EQ(entries.size(), 2u);  // no "." or ".."
  for (const Entry& e : entries) {
    if (e.name == "one.txt")
      EXPECT_TRUE(e.regular_file && !e.folder);
    else if (e.name == "sub")
      EXPECT_TRUE(e.folder && !e.regular_file);
    else
      ADD_FAILURE() << e.name;
  }
  std::vector<Entry> none;
  EXPECT_FALSE(list(dir.path() + "/missing", none));
  EXPECT_TRUE(none.empty());
}

TEST(Folders, FilesUnderSearchesSubfoldersSortedAndMatchesTheWholeSuffix) {
  TempDir dir;
  make_folders(dir.path() + "/levels/deeper");
  for (const char* f : {"/b.txt", "/levels/a.txt", "/levels/deeper/c.txt", "/notes.text", "/levels/.txt", "/x.txt.bak"})
    touch(dir.path() + f);
  make_folders(dir.path() + "/folder.txt");  // a folder is not a file
  TempDir elsewhere;
  touch(elsewhere.path() + "/linked.txt");
  ::symlink(elsewhere.path().c_str(), (dir.path() + "/levels/link").c_str());          // not searched
  ::symlink((dir.path() + "/b.txt").c_str(), (dir.path() + "/levels/z.txt").c_str());  // a file: found
  const std::vector<std::string> want = {dir.path() + "/b.txt", dir.path() + "/levels/a.txt",
                                         dir.path() + "/levels/deeper/c.txt", dir.path() + "/levels/z.txt"};
  EXPECT_EQ(files_under(dir.path(), ".txt"), want);
  EXPECT_TRUE(files_under(dir.path() + "/missing", ".txt").empty());
}

TEST(Folders, ScratchFoldersAreNewAndRemoveTreeTakesEverythingButWhatLinksPointAt) {
  TempDir outside;
  touch(outside.path() + "/kept");
  const std::string a = make_scratch_folder("stardrift-test-scratch-");
  const std::string b = make_scratch_folder("stardrift-test-scratch-");
  ASSERT_FALSE(a.empty());
  ASSERT_NE(a, b);
  EXPECT_TRUE(is_folder(a) && is_folder(b));
  make_folders(a + "/x/y");
  touch(a + "/x/y/file");
  touch(a + "/top");
  ASSERT_EQ(::symlink(outside.path().c_str(), (a + "/link").c_str()), 0);
  EXPECT_TRUE(remove_tree(a));
  EXPECT_FALSE(is_folder(a));
  EXPECT_TRUE(is_regular_file(outside.path() + "/kept"));  // a link is removed, not followed
  EXPECT_TRUE(remove_tree(a));                             // nothing there: nothing to do
  EXPECT_TRUE(remove_tree(b));
}

TEST(Folders, CopyFileCopiesTheBytesAndRefusesWhatIsNotAFile) {
  TempDir dir;
  std::string bytes(40000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  test::spit(dir.file("from"), bytes);
  test::spit(dir.file("to"), "old and longer than nothing");
  EXPECT_TRUE(copy_file(dir.file("from"), dir.file("to")));
  EXPECT_EQ(test::slurp(dir.file("to")), bytes);
  EXPECT_FALSE(copy_file(dir.file("missing"), dir.file("other")));
  EXPECT_FALSE(is_regular_file(dir.file("other")));
  EXPECT_FALSE(copy_file(dir.path(), dir.file("other")));  // a folder
  EXPECT_FALSE(copy_file(dir.file("from"), dir.path() + "/no/such/place"));
}

TEST(Folders, ParentAndNameOfAPath) {
  struct Case {
    std::string path, parent, name;
  };
  const Case cases[] = {
      {"/data/score.sk", "/data", "score.sk"},
      {"score.sk", ".", "score.sk"},
      {"/score.sk", "/", "score.sk"},
      {"a/b/c", "a/b", "c"},
      {"dir/", "dir", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parent_of(c.path), c.parent) << c.path;
    EXPECT_EQ(name_of(c.path), c.name) << c.path;
  }
}

TEST(Folders, TidiedTakesOutDotsAndDoubledSlashesByTheTextAlone) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/games/../share/games/stardrift", "/usr/share/games/stardrift"},
      {"/a/./b//c/", "/a/b/c"},
      {"/..", "/"},
      {"/a/../..", "/"},
      {"../x/../y", "../y"},
      {"a/..", "."},
      {"", "."},
      {"a/b/../../../c", "../c"},
  };
  for (const auto& [path, tidy] : cases) EXPECT_EQ(tidied(path), tidy) << path;
}

TEST(Folders, ResolvedFollowsLinksAndKeepsWhatItCannotResolve) {
  TempDir dir;
  make_folders(dir.path() + "/real");
  ASSERT_EQ(::symlink((dir.path() + "/real").c_str(), (dir.path() + "/link").c_str()), 0);
  EXPECT_EQ(resolved(dir.path() + "/link/../real"), resolved(dir.path() + "/real"));
  EXPECT_EQ(resolved(dir.path() + "/link"), resolved(dir.path()) + "/real");
  EXPECT_EQ(resolved(dir.path() + "/missing"), dir.path() + "/missing");
}

}  // namespace
}  // namespace sd::folders
