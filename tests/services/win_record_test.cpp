// A win kept whole across prefs.txt and score.sk: a start that finds the last win's stars
// missing from score.sk (a kill between the win's two writes) writes them there.
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "common/temp_dir.hpp"
#include "launch/storage_commands.hpp"
#include "platform/storage/prefs.hpp"
#include "services/read_write_file.hpp"
#include "services/win_record.hpp"

namespace sd {
namespace {

using test::slurp;
using test::spit;

struct RepairRow {
  const char* name;
  PrefsMap prefs;                  // prefs.txt at the start
  std::optional<LevelList> list;   // score.sk at the start; none: no file
  std::optional<LevelList> after;  // score.sk after the start; none: no file
  friend void PrintTo(const RepairRow& r, std::ostream* os) { *os << r.name; }
};

class RepairAtStart : public testing::TestWithParam<RepairRow> {};

TEST_P(RepairAtStart, TheListGetsTheStarsOfTheLastWinThatPrefsRecords) {
  const RepairRow& row = GetParam();
  test::TempDir dir;
  spit(dir.file(Prefs::kFileName), format_prefs(row.prefs));
  if (row.list) spit(dir.file("score.sk"), encode_level_list(*row.list));
  const std::string before = row.list ? slurp(dir.file("score.sk")) : std::string{};
  {
    World world;
    world.make_current();
    GameOptions options;
    options.data_dir = dir.path();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(start_storage(world, options));
    testing::internal::GetCapturedStderr();
  }
  const ListFileRead now = ReadWriteFile::Inspect(dir.file("score.sk"));
  if (!row.after) {
    EXPECT_EQ(now.status, ListFileRead::Status::Missing);
    return;
  }
  ASSERT_EQ(now.status, ListFileRead::Status::List);
  EXPECT_EQ(now.records, *row.after);
  if (row.list && *row.list == *row.after) {
    EXPECT_EQ(slurp(dir.file("score.sk")), before) << "not rewritten";
  }
  EXPECT_EQ(parse_prefs(slurp(dir.file(Prefs::kFileName))).values, row.prefs) << "prefs.txt is the record kept";
}

const PrefsMap kWonLevel3 = {{"HighScore", 1000}, {"LastWinLevel", 3}, {"LastWinStars", 2},
                             {"MaxLevel", 4},     {"Money", 500},      {"ScoreLevel3", 1000}};
const PrefsMap kWonLevel3NoStars = {{"LastWinLevel", 3}, {"LastWinStars", 0}, {"MaxLevel", 4}, {"ScoreLevel3", 300}};

INSTANTIATE_TEST_SUITE_P(
    Cases, RepairAtStart,
    testing::Values(RepairRow{"the first win's list was never written", kWonLevel3, std::nullopt,
                              LevelList{{-1, 0}, {-1, 0}, {2, 0}}},
                    RepairRow{"the list holds the level without its stars", kWonLevel3, LevelList(5, LevelInfor(-1, 0)),
                              LevelList{{-1, 0}, {-1, 0}, {2, 0}, {-1, 0}, {-1, 0}}},
                    RepairRow{"the list holds an older win's stars", kWonLevel3, LevelList{{3, 0}, {1, 0}, {3, 0}},
                              LevelList{{3, 0}, {1, 0}, {2, 0}}},
                    RepairRow{"the list is shorter than the level", kWonLevel3, LevelList{{3, 0}},
                              LevelList{{3, 0}, {-1, 0}, {2, 0}}},
                    RepairRow{"the files agree: nothing is written", kWonLevel3, LevelList{{1, 0}, {1, 0}, {2, 0}},
                              LevelList{{1, 0}, {1, 0}, {2, 0}}},
                    RepairRow{"a win without stars changes no record", kWonLevel3NoStars,
                              LevelList{{1, 0}, {1, 0}, {-1, 0}}, LevelList{{1, 0}, {1, 0}, {-1, 0}}},
                    RepairRow{"a save from before the marker is left as it is",
                              PrefsMap{{"MaxLevel", 4}, {"ScoreLevel3", 1000}}, LevelList{{1, 0}, {1, 0}, {-1, 0}},
                              LevelList{{1, 0}, {1, 0}, {-1, 0}}},
                    RepairRow{"a marker out of range is ignored", PrefsMap{{"LastWinLevel", -4}, {"LastWinStars", 9}},
                              std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<RepairRow>& i) { return "Case" + std::to_string(i.index); });

}  // namespace
}  // namespace sd
