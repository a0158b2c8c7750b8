#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "common/temp_dir.hpp"
#include "platform/storage/files.hpp"
#include "platform/storage/prefs.hpp"

namespace sd {
namespace {

using test::slurp;
using test::spit;
using test::TempDir;

TEST(PrefsFormat, ReadsLinesAndSkipsDamagedOnes) {
  struct Case {
    const char* name;
    std::string text;
    PrefsMap want;
    std::size_t warnings;
  };
  const Case cases[] = {
      {"plain", "a = 1\nb=-2\n", {{"a", 1}, {"b", -2}}, 0},
      {"comments, blanks, CRLF and tabs", "# c\n\n\ta\t=\t7\r\n  \r\n", {{"a", 7}}, 0},
      {"no final line feed", "a = 5", {{"a", 5}}, 0},
      {"32-bit limits", "lo = -2147483648\nhi = 2147483647\nplus = +3\n",
       {{"lo", INT32_MIN}, {"hi", INT32_MAX}, {"plus", 3}}, 0},
      {"out of range", "a = 2147483648\nb = -2147483649\nc = 1\n", {{"c", 1}}, 2},
      {"not numbers", "a = x\nb = 1.5\nc = \nd = 1 2\ne = ++1\nf = 0x10\ng = 4\n", {{"g", 4}}, 6},
      {"no equals sign", "just words\nk = 1\n", {{"k", 1}}, 1},
      {"empty key", " = 3\nk = 1\n", {{"k", 1}}, 1},
      {"bad escapes", "a%2 = 1\nb%zz = 2\nc%41 = 3\n", {{"cA", 3}}, 2},
      {"a repeated key: the later line wins", "k = 1\nk = 2\n", {{"k", 2}}, 1},
      {"raw bytes in a key, a line of NULs", std::string("\x01\x02\xff = 1\n\0\0\0\nok = 9\n", 19),
       {{"\x01\x02\xff", 1}, {"ok", 9}}, 1},
  };
  for (const Case& c : cases) {
    const PrefsParse p = parse_prefs(c.text);
    EXPECT_EQ(p.values, c.want) << c.name;
    EXPECT_EQ(p.warnings.size(), c.warnings) << c.name;
  }
}

TEST(PrefsFormat, AnyKeySurvivesTheRoundTrip) {
  const PrefsMap values{{"levelgame", 12},
                        {"ScoreLevel7", -5},
                        {"with space", 1},
                        {"a=b", 2},
                        {"#hash", 3},
                        {"100%", 4},
                        {std::string("nl\nand\0nul", 10), 5},
                        {"caf\xc3\xa9", 6}};
  const std::string text = format_prefs(values);
  const PrefsParse back = parse_prefs(text);
  EXPECT_TRUE(back.warnings.empty());
  EXPECT_EQ(back.values, values);
  EXPECT_NE(text.find("levelgame = 12\n"), std::string::npos) << text;  // stays readable
}

TEST(Prefs, AbsentKeysReadAsTheFallback) {
  Prefs prefs;
  prefs.open_in_memory();
  EXPECT_EQ(prefs.get_int("nothing"), 0);
  EXPECT_EQ(prefs.get_int("nothing", 7), 7);
  EXPECT_FALSE(prefs.has("nothing"));
  prefs.set_int("nothing", 0);
  EXPECT_TRUE(prefs.has("nothing"));
  EXPECT_EQ(prefs.get_int("nothing", 7), 0);
}

TEST(Prefs, EveryChangeIsOnDiskAtOnce) {
  TempDir dir;
  const std::string path = dir.file(Prefs::kFileName);
  Prefs prefs;
  prefs.open(path, true);
  EXPECT_FALSE(std::filesystem::exists(path));  // nothing written for a fresh store
  prefs.set_int("Money", 250);
  prefs.set_int("EL", 1);
  Prefs again;
  again.open(path, false);
  EXPECT_EQ(again.values(), (PrefsMap{{"EL", 1}, {"Money", 250}}));
}

TEST(Prefs, DamagedLinesAreReportedAndTheRestKept) {
  TempDir dir;
  const std::string path = dir.file(Prefs::kFileName);
  spit(path, "Money = 40\nMaxLevel = lots\nEL = 1\n");
  Prefs prefs;
  testing::internal::CaptureStderr();
  prefs.open(path, true);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("line 2"), std::string::npos) << err;
  EXPECT_EQ(prefs.values(), (PrefsMap{{"EL", 1}, {"Money", 40}}));
  prefs.set_int("Money", 41);  // the rewritten file drops the damaged line only
  EXPECT_EQ(parse_prefs(slurp(path)).values, (PrefsMap{{"EL", 1}, {"Money", 41}}));
}

TEST(Prefs, AFileThatCannotBeReadIsNeverOverwritten) {
  TempDir dir;
  const std::string path = dir.file(Prefs::kFileName);
  const std::string huge(Prefs::kMaxFileBytes + 1, '#');
  spit(path, huge);
  Prefs prefs;
  testing::internal::CaptureStderr();
  prefs.open(path, true);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("too large"), std::string::npos);
  EXPECT_FALSE(prefs.persists());
  prefs.set_int("Money", 1);
  EXPECT_EQ(prefs.get_int("Money"), 1);
  EXPECT_EQ(slurp(path), huge);
}

TEST(Prefs, AWriteInterruptedBeforeTheRenameKeepsTheOldValues) {
  TempDir dir;
  const std::string path = dir.file(Prefs::kFileName);
  Prefs prefs;
  prefs.open(path, true);
  prefs.set_int("Money", 10);
  EXPECT_EXIT(
      {
        files::before_rename_hook = [](const std::string&) { std::_Exit(4); };
        prefs.set_int("Money", 99);
      },
      testing::ExitedWithCode(4), "");
  Prefs reopened;
  reopened.open(path, false);
  EXPECT_EQ(reopened.get_int("Money"), 10);
}

TEST(Prefs, AnUnwritableFolderIsReportedOnceAndValuesStayInMemory) {
  TempDir dir;
  Prefs prefs;
  prefs.open(dir.file("missing-folder/prefs.txt"), true);
  testing::internal::CaptureStderr();
  prefs.set_int("a", 1);
  prefs.set_int("b", 2);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("not saved"), err.rfind("not saved")) << err;
  EXPECT_NE(err.find("not saved"), std::string::npos) << err;
  EXPECT_EQ(prefs.get_int("a"), 1);
  EXPECT_EQ(prefs.get_int("b"), 2);
}

}  // namespace
}  // namespace sd
