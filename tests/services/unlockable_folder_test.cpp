// Two copies of the game writing one data folder that cannot be locked: every write merges
// with the file as it is now, so neither copy lowers the other's progress.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "common/temp_dir.hpp"
#include "launch/storage_commands.hpp"
#include "platform/storage/data_folder.hpp"
#include "platform/storage/prefs.hpp"
#include "services/read_write_file.hpp"
#include "words/pref_keys.hpp"

namespace sd {
namespace {

using test::slurp;
using test::spit;

const PrefsMergeRules kRules{{"MaxLevel", "HighScore"}, {"Money", "Itemprotect"}};

struct MergeRow {
  const char* name;
  PrefsMap base, mine, theirs, merged;
  friend void PrintTo(const MergeRow& r, std::ostream* os) { *os << r.name; }
};

class PrefsMerge : public testing::TestWithParam<MergeRow> {};

TEST_P(PrefsMerge, NeitherCopyLowersTheOthersProgress) {
  const MergeRow& row = GetParam();
  EXPECT_EQ(merge_prefs(row.base, row.mine, row.theirs, kRules), row.merged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsMerge,
    testing::Values(
        MergeRow{"the other copy won two levels while this one bought a shield",
                 {{"MaxLevel", 3}, {"Money", 1790}},
                 {{"MaxLevel", 3}, {"Money", 790}, {"Itemprotect", 1}},
                 {{"MaxLevel", 5}, {"Money", 4010}, {"ScoreLevel3", 1500}, {"ScoreLevel4", 1700}},
                 {{"MaxLevel", 5}, {"Money", 3010}, {"Itemprotect", 1}, {"ScoreLevel3", 1500}, {"ScoreLevel4", 1700}}},
        MergeRow{"the higher unlock and high score stay, whichever copy has them",
                 {{"MaxLevel", 2}, {"HighScore", 900}},
                 {{"MaxLevel", 4}, {"HighScore", 900}},
                 {{"MaxLevel", 3}, {"HighScore", 1200}},
                 {{"MaxLevel", 4}, {"HighScore", 1200}}},
        MergeRow{"both copies earn coins: both earnings are kept",
                 {{"Money", 100}},
                 {{"Money", 400}},
                 {{"Money", 600}},
                 {{"Money", 900}}},
        MergeRow{"both spend the same coins: none are made, the purse stops at 0",
                 {{"Money", 1000}, {"Itemprotect", 0}},
                 {{"Money", 0}, {"Itemprotect", 1}},
                 {{"Money", 0}, {"Itemprotect", 1}},
                 {{"Money", 0}, {"Itemprotect", 2}}},
        MergeRow{"a key this copy changed is this copy's, one it did not change is the file's",
                 {{"levelgame", 2}, {"SfxVolume", 100}},
                 {{"levelgame", 7}, {"SfxVolume", 100}},
                 {{"levelgame", 3}, {"SfxVolume", 40}},
                 {{"levelgame", 7}, {"SfxVolume", 40}}}),
    [](const testing::TestParamInfo<MergeRow>& i) { return "Case" + std::to_string(i.index); });

// A copy of the game on the folder, as a run starts it.
struct Copy {
  World world;
  explicit Copy(const std::string& dir) {
    world.make_current();
    GameOptions options;
    options.data_dir = dir;
    EXPECT_FALSE(start_storage(world, options));
  }
  Prefs& prefs() { return world.service<Prefs>(); }
  void frame() {
    world.make_current();
    world.frame(1.f / 60.f);
  }
};

// The case: a copy left on the map since before the other won levels 3 and 4 buys a
// shield. Neither the unlock, the coins the other earned nor its stars are lost.
TEST(UnlockableFolder, ACopyThatWritesLaterMergesWithTheOthersProgress) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.file(FolderLock::kFileName));  // the lock cannot be made
  spit(dir.file(Prefs::kFileName), format_prefs({{"MaxLevel", 3}, {"Money", 1790}}));
  spit(dir.file("score.sk"), encode_level_list(LevelList{{3, 0}, {2, 0}, {-1, 0}, {-1, 0}}));
  testing::internal::CaptureStderr();
  Copy stale(dir.path());
  Copy winner(dir.path());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("merged"), std::string::npos) << err;
  EXPECT_EQ(stale.world.service<FolderLock>().state(), FolderLock::State::Unavailable);

  // The winner wins levels 3 and 4.
  winner.world.make_current();
  winner.prefs().set_int("MaxLevel", 5);
  winner.prefs().set_int("Money", 4010);
  ReadWriteFile::SaveList(LevelList{{3, 0}, {2, 0}, {3, 0}, {2, 0}}, "score");
  winner.frame();
  // The stale copy buys a shield and saves the list it read at its start.
  stale.world.make_current();
  stale.prefs().set_int("Money", 790);  // a shield for 1000 coins
  stale.prefs().set_int("Itemprotect", 1);
  ReadWriteFile::SaveList(LevelList{{3, 0}, {2, 0}, {-1, 0}, {-1, 0}}, "score");
  stale.frame();

  const PrefsMap on_disk = parse_prefs(slurp(dir.file(Prefs::kFileName))).values;
  EXPECT_EQ(on_disk, (PrefsMap{{"Itemprotect", 1}, {"MaxLevel", 5}, {"Money", 3010}}));
  const ListFileRead list = ReadWriteFile::Inspect(dir.file("score.sk"));
  ASSERT_EQ(list.status, ListFileRead::Status::List);
  EXPECT_EQ(list.records, (LevelList{{3, 0}, {2, 0}, {3, 0}, {2, 0}}));
  EXPECT_EQ(keys::read(stale.prefs(), keys::MaxLevel), 5) << "the stale copy plays on with the merged progress";
}

}  // namespace
}  // namespace sd
