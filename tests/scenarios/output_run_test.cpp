// Files the run writes (--record, --report, --screenshot) never land on the saved progress or on
// the run's own input: each is compared by where it is on disk, so another spelling, a link to a
// file or a link to the folder cannot pass either. Each is refused with exit 2 before the run
// writes anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_helpers.hpp"

namespace sd::test {
namespace {

TEST(OutputRunTest, OutputsNeverNameTheDataFolderOrTheRunsInput) {
  TempDir dir;
  const std::string data = dir.file("D");
  std::filesystem::create_directories(data);
  const std::string prefs = data + "/prefs.txt";
  spit(prefs, "Money = 5\n");
  spit(dir.file("in.txt"), "1 key back\n");
  std::filesystem::create_symlink(prefs, dir.file("link-to-prefs"));
  std::filesystem::create_symlink(data, dir.file("link-to-data"));
  std::filesystem::create_symlink(data + "/not-yet.json", dir.file("link-to-new"));
  const std::string in = " --input " + dir.file("in.txt");
  const struct {
    std::string args;
    std::string says;
  } cases[] = {
      {"--record " + prefs, "--record " + prefs + " is in the data folder " + data},
      {"--report " + prefs, "--report " + prefs + " is in the data folder"},
      {"--screenshot " + data + "/score.sk", "--screenshot " + data + "/score.sk is in the data folder"},
      {"--report " + data + "/new.json", "is in the data folder"},                    // not there yet
      {"--report " + data + "/../D/./prefs.txt", "is in the data folder"},            // another spelling
      {"--report " + dir.file("link-to-prefs"), "is in the data folder"},             // a link to a save
      {"--report " + dir.file("link-to-data") + "/r.json", "is in the data folder"},  // a link to the folder
      {"--record " + dir.file("link-to-new"), "is in the data folder"},               // a link to a file to come
      {"--report " + data, "is in the data folder"},
      {in + " --record " + dir.file("in.txt"), "--record " + dir.file("in.txt") + " is the --input file of this run"},
      {in + " --report " + dir.file("./in.txt"), "is the --input file of this run"},
  };
  for (const auto& c : cases) {
    const RunResult r = run_game("--headless --frames 3 --data-dir " + data + " " + c.args);
    EXPECT_EQ(r.exit_code, 2) << c.args << ": " << r.out;
    EXPECT_NE(r.out.find("stardrift: error: --"), std::string::npos) << c.args << ": " << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
    EXPECT_EQ(read_file(prefs), "Money = 5\n") << c.args;
    EXPECT_EQ(read_file(dir.file("in.txt")), "1 key back\n") << c.args;
    EXPECT_FALSE(std::filesystem::exists(data + "/new.json")) << c.args;
    EXPECT_FALSE(std::filesystem::exists(data + "/not-yet.json")) << c.args;
  }
  // The same data folder does not exist yet: an output inside it is refused all the same.
  const RunResult fresh =
      run_game("--headless --frames 3 --data-dir " + dir.file("E") + " --report " + dir.file("E/r.json"));
  EXPECT_EQ(fresh.exit_code, 2) << fresh.out;
  EXPECT_NE(fresh.out.find("is in the data folder"), std::string::npos) << fresh.out;
  // Outputs elsewhere are written as before.
  const RunResult fine = run_game("--headless --frames 3 --data-dir " + data + " --report " + dir.file("r.json") + in +
                                  " --record " + dir.file("rec.txt"));
  EXPECT_EQ(fine.exit_code, 0) << fine.out;
  EXPECT_TRUE(std::filesystem::exists(dir.file("r.json")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("rec.txt")));
}

}  // namespace
}  // namespace sd::test
