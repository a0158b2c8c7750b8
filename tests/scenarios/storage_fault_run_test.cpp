// A disk that fills up and a folder made read-only in the middle of a run: the game plays on
// (the win, the purchase, endless mode), says once per file that progress cannot be saved,
// leaves the files on disk exactly as the last write that worked left them, and saves again
// once writing works. The failures come from the storage fault plan (STARDRIFT_STORAGE_FAULT),
// which fails the chosen writes with the errno a full disk or a read-only folder gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/storage/prefs.hpp"
#include "run_helpers.hpp"
#include "services/read_write_file.hpp"

namespace sd::test {
namespace {

std::string sweep(int start, int end) {
  std::string s = std::to_string(start) + " press 360 1075\n";
  int c = start + 1;
  for (; c + 304 < end; c += 304)
    s += std::to_string(c) + " drag 670 1075 152\n" + std::to_string(c + 152) + " drag 50 1075 152\n";
  return s + std::to_string(c) + " release\n";
}

// A player with 5000 coins and a list of 60 levels: level 1 won (by frame 2250), a shield
// bought, endless mode.
std::string journey() {
  return "5 tap Play\n15 tap 1\n" + sweep(30, 2350) +
         "2400 tap Map\n2410 tap Shop\n2420 tap BuyShield\n2430 tap CloseShop\n2440 tap Back\n2450 tap Endless\n";
}
constexpr int kFrames = 2500;

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The last content the fault plan's log saw written for each file name.
std::map<std::string, std::string> last_writes(const std::string& log) {
  std::map<std::string, std::string> out;
  std::size_t at = 0;
  while (at < log.size()) {
    const std::size_t nl = log.find('\n', at);
    const std::size_t nl2 = nl == std::string::npos ? nl : log.find('\n', nl + 1);
    if (nl2 == std::string::npos) break;
    const std::size_t size = std::stoull(log.substr(nl + 1, nl2 - nl - 1));
    out[std::filesystem::path(log.substr(at, nl - at)).filename().string()] = log.substr(nl2 + 1, size);
    at = nl2 + 1 + size;
  }
  return out;
}

struct FaultRun {
  TempDir dir;
  RunResult run;
  std::string report;
  std::string seed_prefs = "EL = 0\nMoney = 5000\n";
  std::string seed_score = encode_level_list(LevelList(60, LevelInfor(-1, 0)));

  void play() {
    spit(dir.file("prefs.txt"), seed_prefs);
    spit(dir.file("score.sk"), seed_score);
    spit(dir.file("in.txt"), journey());
    run = run_game("--headless --seed 1 --frames " + std::to_string(kFrames) + " --data-dir " + dir.path() +
                   " --input " + dir.file("in.txt") + " --report " + dir.outside("r.json"));
    report = read_file(dir.outside("r.json"));
  }
  bool played_on() const {
    return report.find("\"mode\": \"endless\"") != std::string::npos &&
           report.find("\"items\": {\"protect\": 1") != std::string::npos;
  }
};

const char* const kErrors[] = {"ENOSPC", "EROFS", "EACCES"};

TEST(StorageFaultRunTest, FailingWritesFromMidRunOnLeaveTheLastGoodFilesAndTheGamePlaysOn) {
  for (const char* error : kErrors) {
    SCOPED_TRACE(error);
    FaultRun r;
    // The first write works; every later one fails.
    const std::string log = r.dir.file("writes.log");
    setenv("STARDRIFT_STORAGE_FAULT", (std::string("error=") + error + ",from=2,log=" + log).c_str(), 1);
    r.play();
    unsetenv("STARDRIFT_STORAGE_FAULT");
    ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
    EXPECT_TRUE(r.played_on()) << r.report;
    // Said once for each file, however many saves failed.
    EXPECT_EQ(count(r.run.out, "stardrift: warning: preferences not saved"), 1) << r.run.out;
    EXPECT_EQ(count(r.run.out, "Luu loi! "), 1) << r.run.out;
    EXPECT_EQ(count(r.run.out, "progress cannot be saved"), 2) << r.run.out;
    // Nothing but the one good write reached the disk, and nothing was cut short.
    const auto good = last_writes(read_file(log));
    ASSERT_EQ(good.size(), 1u);
    const std::string prefs = good.count("prefs.txt") ? good.at("prefs.txt") : r.seed_prefs;
    const std::string score = good.count("score.sk") ? good.at("score.sk") : r.seed_score;
    EXPECT_EQ(read_file(r.dir.file("prefs.txt")), prefs);
    EXPECT_EQ(read_file(r.dir.file("score.sk")), score);
    EXPECT_FALSE(std::filesystem::exists(r.dir.file("prefs.txt.tmp")));
    EXPECT_FALSE(std::filesystem::exists(r.dir.file("score.sk.tmp")));
  }
}

TEST(StorageFaultRunTest, SavingResumesOnceWritingWorksAgain) {
  for (const char* error : kErrors) {
    SCOPED_TRACE(error);
    FaultRun r;
    // Writes 2 to 4 fail: level 1's start, the win's list and the win's preferences are
    // refused; the purchase and everything after are written.
    setenv("STARDRIFT_STORAGE_FAULT", (std::string("error=") + error + ",from=2,to=4").c_str(), 1);
    r.play();
    unsetenv("STARDRIFT_STORAGE_FAULT");
    ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
    EXPECT_TRUE(r.played_on()) << r.report;
    EXPECT_EQ(count(r.run.out, "progress cannot be saved"), 1 + count(r.run.out, "Luu loi! ")) << r.run.out;
    EXPECT_NE(r.run.out.find("stardrift: note: preferences are saved again"), std::string::npos) << r.run.out;
    const PrefsParse prefs = parse_prefs(read_file(r.dir.file("prefs.txt")));
    EXPECT_TRUE(prefs.warnings.empty());
    // Every change of the run is on disk, the ones made while writing failed included.
    EXPECT_GT(prefs.values.count("ScoreLevel1"), 0u);
    EXPECT_EQ(prefs.values.count("Itemprotect") ? prefs.values.at("Itemprotect") : 0, 1);
    EXPECT_EQ(prefs.values.count("EL") ? prefs.values.at("EL") : 0, 1);
    // The win's list, refused when it was saved, is written by a later attempt.
    const ListFileRead list = ReadWriteFile::Inspect(r.dir.file("score.sk"));
    ASSERT_EQ(list.status, ListFileRead::Status::List) << list.error;
    ASSERT_EQ(list.records.size(), 60u);
    EXPECT_GE(list.records[0].NumStar, 1) << r.run.out;
    EXPECT_NE(r.run.out.find("score.sk is saved again"), std::string::npos) << r.run.out;
  }
}

// A fault plan with junk in it ends the start with exit 2 and the reason; it was ignored before.
TEST(StorageFaultRun, AJunkPlanIsRefusedAtTheStart) {
  TempDir dir;
  for (const char* plan : {"kill=soon", "error=ENOPE", "kil=3"}) {
    setenv("STARDRIFT_STORAGE_FAULT", plan, 1);
    const RunResult r = run_game("--headless --frames 2 --data-dir " + dir.path());
    unsetenv("STARDRIFT_STORAGE_FAULT");
    EXPECT_EQ(r.exit_code, 2) << plan << ": " << r.out;
    EXPECT_NE(r.out.find(std::string("STARDRIFT_STORAGE_FAULT=") + plan + " is refused"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir.file("prefs.txt"))) << plan;
  }
}

}  // namespace
}  // namespace sd::test
