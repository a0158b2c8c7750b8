#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/temp_dir.hpp"
#include "platform/core/world.hpp"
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
      {"32-bit limits",
       "lo = -2147483648\nhi = 2147483647\nplus = +3\n",
       {{"lo", INT32_MIN}, {"hi", INT32_MAX}, {"plus", 3}},
       0},
      {"out of range", "a = 2147483648\nb = -2147483649\nc = 1\n", {{"c", 1}}, 2},
      {"not numbers", "a = x\nb = 1.5\nc = \nd = 1 2\ne = ++1\nf = 0x10\ng = 4\n", {{"g", 4}}, 6},
      {"no equals sign", "just words\nk = 1\n", {{"k", 1}}, 1},
      {"empty key", " = 3\nk = 1\n", {{"k", 1}}, 1},
      {"bad escapes", "a%2 = 1\nb%zz = 2\nc%41 = 3\n", {{"cA", 3}}, 2},
      {"a repeated key: the later line wins", "k = 1\nk = 2\n", {{"k", 2}}, 1},
      {"raw bytes in a key, a line of NULs",
       std::string("\x01\x02\xff = 1\n\0\0\0\nok = 9\n", 19),
       {{"\x01\x02\xff", 1}, {"ok", 9}},
       1},
      // An editor's UTF-8 byte-order mark made line 1 a key with three more bytes; only one at the
      // very start is skipped.
      {"a byte-order mark at the start", "\xEF\xBB\xBFlevelgame = 3\nMoney = 2\n", {{"levelgame", 3}, {"Money", 2}}, 0},
      {"a byte-order mark later is part of the key",
       "a = 1\n\xEF\xBB\xBF"
       "b = 2\n",
       {{"a", 1},
        {"\xEF\xBB\xBF"
         "b",
         2}},
       0},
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
  std::string kept = text + text;                                       // a buffer that held more before
  format_prefs_into(values, kept);
  EXPECT_EQ(kept, text);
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

// Every write of the file, as the atomic writer is about to rename it into place.
std::vector<PrefsMap>& writes() {
  static std::vector<PrefsMap> seen;
  return seen;
}
void record_write(const std::string& temp) { writes().push_back(parse_prefs(slurp(temp)).values); }

class PrefsInAWorld : public testing::Test {
protected:
  PrefsInAWorld() {
    writes().clear();
    files::before_rename_hook = record_write;
  }
  ~PrefsInAWorld() override { files::before_rename_hook = nullptr; }
  std::string path() const { return dir.file(Prefs::kFileName); }
  PrefsMap on_disk() const { return parse_prefs(slurp(path())).values; }

  TempDir dir;
  std::optional<World> world{std::in_place};
};

// A win stores its score, high score and coins one after another: the file is written once, at
// the end of the frame, with all of them.
TEST_F(PrefsInAWorld, TheChangesOfAFrameReachTheDiskInOneWrite) {
  Prefs& prefs = world->service<Prefs>();
  prefs.open(path(), true);
  world->frame(1.f / 60.f);
  EXPECT_TRUE(writes().empty()) << "nothing written for a fresh store";
  prefs.set_int("ScoreLevel3", 900);
  prefs.set_int("HighScore", 900);
  prefs.set_int("Money", 450);
  EXPECT_TRUE(prefs.pending());
  EXPECT_FALSE(std::filesystem::exists(path())) << "not before the frame ends";
  world->frame(1.f / 60.f);
  const PrefsMap win{{"HighScore", 900}, {"Money", 450}, {"ScoreLevel3", 900}};
  ASSERT_EQ(writes().size(), 1u);
  EXPECT_EQ(writes()[0], win);
  EXPECT_EQ(on_disk(), win);
  EXPECT_FALSE(prefs.pending());
  prefs.set_int("Money", 450);  // no change: nothing to write
  world->frame(1.f / 60.f);
  EXPECT_EQ(writes().size(), 1u);
}

// Stores a value and asks for another scene, as Next Level does; stores another while its scene
// is torn down.
class StoresAndLeaves : public ComponentOf<StoresAndLeaves> {
public:
  void update() override {
    if (done) return;
    done = true;
    world().service<Prefs>().set_int("levelgame", 13);
    world().load_scene("next");
  }
  void on_destroy() override { world().service<Prefs>().set_int("left", 1); }
  bool done = false;
};

// Nothing waits for the scene change: the frame that asks for it ends with the write, and what
// the old scene stores on its way out is written at the end of the frame of the change.
TEST_F(PrefsInAWorld, NothingIsLostAcrossASceneChange) {
  world->service<Prefs>().open(path(), true);
  world->register_scene("first", [](World& w) { w.create("Button").add<StoresAndLeaves>(); });
  world->register_scene("next", [](World& w) { w.create("Empty"); });
  world->load_scene("first");
  world->frame(1.f / 60.f);
  EXPECT_EQ(world->scene_name(), "first");
  EXPECT_EQ(on_disk(), (PrefsMap{{"levelgame", 13}}));
  world->frame(1.f / 60.f);
  EXPECT_EQ(world->scene_name(), "next");
  EXPECT_EQ(on_disk(), (PrefsMap{{"left", 1}, {"levelgame", 13}}));
  EXPECT_EQ(writes().size(), 2u);
}

// The last frame's changes are not lost when the run ends between frames.
TEST_F(PrefsInAWorld, WhatIsPendingIsWrittenWhenTheRunEnds) {
  world->service<Prefs>().open(path(), true);
  world->service<Prefs>().set_int("levelgame", 7);
  world.reset();
  EXPECT_EQ(on_disk(), (PrefsMap{{"levelgame", 7}}));
}

// The attract mode's demo plays on a scratch session: its changes stay in memory, nothing is
// written (at frame ends, on a flush or when the run ends during it), and the values of before
// come back. What was pending when it began is written first.
TEST_F(PrefsInAWorld, AScratchSessionWritesNothingAndGivesTheValuesBack) {
  Prefs& prefs = world->service<Prefs>();
  prefs.open(path(), true);
  prefs.set_int("Money", 500);
  prefs.begin_scratch();
  EXPECT_EQ(on_disk(), (PrefsMap{{"Money", 500}})) << "the change pending at the start is written first";
  prefs.set_int("Money", 1240);
  prefs.set_int("MaxLevel", 2);
  EXPECT_EQ(prefs.get_int("Money"), 1240) << "the session reads its own changes";
  EXPECT_FALSE(prefs.pending());
  world->frame(1.f / 60.f);
  EXPECT_TRUE(prefs.flush());
  EXPECT_FALSE(prefs.save()) << "an explicit save is refused too";
  EXPECT_EQ(writes().size(), 1u);
  prefs.end_scratch();
  EXPECT_EQ(prefs.values(), (PrefsMap{{"Money", 500}}));
  prefs.set_int("Money", 600);
  world->frame(1.f / 60.f);
  EXPECT_EQ(on_disk(), (PrefsMap{{"Money", 600}})) << "the store persists again";

  prefs.begin_scratch();
  prefs.set_int("Money", 9999);
  world.reset();  // the run ends during the session
  EXPECT_EQ(on_disk(), (PrefsMap{{"Money", 600}}));
  EXPECT_EQ(writes().size(), 2u);
}

// A kill before the frame ends, or in the middle of its write, leaves none of the frame's
// changes: the file holds the previous frame's values, whole.
TEST_F(PrefsInAWorld, AKillLeavesAllOfAFramesChangesOrNone) {
  Prefs& prefs = world->service<Prefs>();
  prefs.open(path(), true);
  prefs.set_int("Money", 10);
  world->frame(1.f / 60.f);
  EXPECT_EXIT(
      {
        prefs.set_int("ScoreLevel3", 900);
        prefs.set_int("Money", 460);
        std::_Exit(4);
      },
      testing::ExitedWithCode(4), "");
  EXPECT_EQ(on_disk(), (PrefsMap{{"Money", 10}}));
  EXPECT_EXIT(
      {
        files::before_rename_hook = [](const std::string&) { std::_Exit(5); };
        prefs.set_int("ScoreLevel3", 900);
        prefs.set_int("Money", 460);
        world->frame(1.f / 60.f);
      },
      testing::ExitedWithCode(5), "");
  EXPECT_EQ(on_disk(), (PrefsMap{{"Money", 10}}));
}

// A write that fails is tried again with the next change (not every frame), and that write
// carries the earlier change too.
TEST_F(PrefsInAWorld, AFailedWriteIsReportedOnceAndRetriedWithTheNextChange) {
  const std::string folder = dir.file("later");
  Prefs& prefs = world->service<Prefs>();
  prefs.open(folder + "/prefs.txt", true);
  testing::internal::CaptureStderr();
  prefs.set_int("a", 1);
  world->frame(1.f / 60.f);
  world->frame(1.f / 60.f);
  prefs.set_int("b", 2);
  world->frame(1.f / 60.f);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("not saved"), std::string::npos) << err;
  EXPECT_EQ(err.find("not saved"), err.rfind("not saved")) << err;
  EXPECT_EQ(prefs.get_int("a"), 1) << "kept in memory";
  EXPECT_TRUE(prefs.pending());

  std::filesystem::create_directories(folder);
  world->frame(1.f / 60.f);
  EXPECT_FALSE(std::filesystem::exists(folder + "/prefs.txt")) << "no retry without a change";
  prefs.set_int("c", 3);
  world->frame(1.f / 60.f);
  EXPECT_EQ(parse_prefs(slurp(folder + "/prefs.txt")).values, (PrefsMap{{"a", 1}, {"b", 2}, {"c", 3}}));
  EXPECT_FALSE(prefs.pending());
}

// A kill during a write leaves prefs.txt.tmp behind; the next persisting store removes it. A
// read-only store changes nothing on disk. Whatever else stands at that name (here a folder) is
// in the way of the next write and goes too.
TEST(Prefs, AStaleTemporaryFileIsRemovedWhenAWritingStoreOpens) {
  TempDir dir;
  const std::string path = dir.file(Prefs::kFileName);
  spit(path, "Money = 5\n");
  spit(path + ".tmp", "");
  Prefs reader;
  reader.open(path, false);
  EXPECT_TRUE(std::filesystem::exists(path + ".tmp"));
  Prefs prefs;
  testing::internal::CaptureStderr();
  prefs.open(path, true);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  EXPECT_NE(err.find("prefs.txt.tmp"), std::string::npos) << err;
  EXPECT_EQ(prefs.get_int("Money"), 5);

  std::filesystem::create_directories(path + ".tmp/inside");
  testing::internal::CaptureStderr();
  prefs.open(path, true);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

// A prefs.txt that is a symbolic link is neither read nor written through: the store says so
// and keeps its changes in memory, and the file the link names is left as it was.
TEST(Prefs, APreferenceFileThatIsALinkIsRefused) {
  TempDir dir;
  const std::string path = dir.file(Prefs::kFileName);
  spit(dir.file("elsewhere.txt"), "Money = 5\n");
  std::filesystem::create_symlink(dir.file("elsewhere.txt"), path);
  Prefs prefs;
  testing::internal::CaptureStderr();
  prefs.open(path, true);
  prefs.set_int("Money", 9);
  prefs.flush();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("is a symbolic link"), std::string::npos) << err;
  EXPECT_EQ(prefs.get_int("Money"), 9);
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_EQ(slurp(dir.file("elsewhere.txt")), "Money = 5\n");
}

TEST(StoredValues, AdditionHoldsAtTheIntegerLimits) {
  const struct {
    std::int32_t a, b, want;
  } cases[] = {
      {40, 500, 540},
      {2147483000, 2000, INT32_MAX},
      {INT32_MAX, 1, INT32_MAX},
      {INT32_MAX, INT32_MAX, INT32_MAX},
      {INT32_MIN, -1, INT32_MIN},
      {-2147483000, -2000, INT32_MIN},
      {INT32_MAX, INT32_MIN, -1},
      {-5, 3, -2},
  };
  for (const auto& c : cases) EXPECT_EQ(saturating_add(c.a, c.b), c.want) << c.a << " + " << c.b;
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
  EXPECT_TRUE(prefs.flush());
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
  ASSERT_TRUE(prefs.flush());
  EXPECT_EXIT(
      {
        files::before_rename_hook = [](const std::string&) { std::_Exit(4); };
        prefs.set_int("Money", 99);
        prefs.flush();
      },
      testing::ExitedWithCode(4), "");
  Prefs reopened;
  reopened.open(path, false);
  EXPECT_EQ(reopened.get_int("Money"), 10);
}

}  // namespace
}  // namespace sd
