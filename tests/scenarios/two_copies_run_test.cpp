// Two copies of the game on one data folder: the one that holds the folder's lock saves, a
// second one plays on what it read and saves nothing, so it never writes older progress over
// the first one's.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/storage/prefs.hpp"
#include "run_helpers.hpp"
#include "services/read_write_file.hpp"

namespace sd::test {
namespace {

// Holds the data folder's lock as a first copy of the game does, for the life of the object.
class OtherCopy {
public:
  explicit OtherCopy(const std::string& folder) {
    fd_ = ::open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~OtherCopy() {
    if (fd_ >= 0) ::close(fd_);
  }
  OtherCopy(const OtherCopy&) = delete;
  OtherCopy& operator=(const OtherCopy&) = delete;

private:
  int fd_ = -1;
};

// A player who opens the shop from the map and buys a shield, then quits from the menu.
const char* kShopping = "5 tap Play\n15 tap Shop\n25 tap BuyShield\n35 tap CloseShop\n45 tap Back\n";

struct CopyRow {
  const char* name;
  bool other_copy;  // a first copy holds the folder
};

class TwoCopies : public testing::TestWithParam<CopyRow> {};

TEST_P(TwoCopies, OnlyTheCopyHoldingTheFolderSaves) {
  const CopyRow& row = GetParam();
  TempDir dir;
  // What the first copy saved: levels 1 to 4 won, 4010 coins.
  const PrefsMap first = {{"MaxLevel", 5}, {"Money", 4010}, {"HighScore", 1900}, {"ScoreLevel4", 1900}};
  spit(dir.file(Prefs::kFileName), format_prefs(first));
  spit(dir.file("score.sk"), encode_level_list(LevelList{{3, 0}, {2, 0}, {3, 0}, {3, 0}}));
  const std::string prefs_before = read_file(dir.file(Prefs::kFileName));
  const std::string list_before = read_file(dir.file("score.sk"));
  spit(dir.file("shop.txt"), kShopping);
  RunResult r;
  {
    std::optional<OtherCopy> other;
    if (row.other_copy) other.emplace(dir.path());
    r = run_game("--headless --frames 80 --input " + dir.file("shop.txt") + " --data-dir " + dir.path());
  }
  EXPECT_EQ(r.exit_code, 0) << r.out;
  const PrefsMap after = parse_prefs(read_file(dir.file(Prefs::kFileName))).values;
  if (row.other_copy) {
    EXPECT_NE(r.out.find("another copy of Stardrift is using the data folder"), std::string::npos) << r.out;
    EXPECT_EQ(read_file(dir.file(Prefs::kFileName)), prefs_before) << "nothing of the second copy is written";
    EXPECT_EQ(read_file(dir.file("score.sk")), list_before);
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  } else {
    EXPECT_EQ(r.out.find("another copy"), std::string::npos) << r.out;
    EXPECT_EQ(after.at("Itemprotect"), 1) << "the purchase is saved";
    EXPECT_EQ(after.at("Money"), 3010);
    EXPECT_EQ(after.at("MaxLevel"), 5);
    // The run let the lock go when it ended: a next copy takes it.
    OtherCopy next(dir.path());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoCopies,
                         testing::Values(CopyRow{"alone", false}, CopyRow{"a first copy holds the folder", true}),
                         [](const testing::TestParamInfo<CopyRow>& i) {
                           return i.param.other_copy ? std::string("SecondCopy") : std::string("Alone");
                         });

}  // namespace
}  // namespace sd::test
