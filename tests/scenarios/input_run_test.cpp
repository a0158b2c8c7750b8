#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

#include <sys/stat.h>

#include "run_helpers.hpp"

namespace sd::test {
namespace {

void write(const std::filesystem::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary);
  f << text;
}

TEST(InputRunTest, ReplaysTheScriptAndCountsItsEventsInTheReport) {
  TempDir dir;
  write(dir.file("in.txt"), "# drag the ship\n1 press 360 1000\n2 drag 400 900 10\n20 release\n30 key back\n");
  const auto report = dir.outside("r.json");
  const RunResult r = run_game("--headless --scene 'Core Demo' --frames 25 --data-dir " + dir.file("data") +
                               " --input " + dir.file("in.txt") + " --report " + report);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(read_file(report).find("\"input_events\": 3"), std::string::npos) << "the key at frame 30 is not reached";
}

// Input files are read whole, so only a regular file within the stated bound (16 MiB) is read:
// a device (/dev/zero grew without end), a pipe with no writer (it waited for ever) and a file
// over the bound (one of 220 MB ran out of memory) are each refused, naming the file.
TEST(InputRunTest, ABadMissingOrFolderScriptIsAnErrorNamingTheLineOrTheFile) {
  TempDir dir;
  write(dir.file("bad.txt"), "1 press 10 10\n2 swipe 3 4\n");
  write(dir.file("lift.txt"), "1 touch 0 began 10 10\n3 touch 0 ended\n# again\n4 touch 0 ended\n");
  write(dir.file("move.txt"), "2 touch 1 moved 10 10\n");
  std::filesystem::create_directory(dir.file("folder"));
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  write(dir.file("big.txt"), "1 key back\n");
  std::filesystem::resize_file(dir.file("big.txt"), std::uintmax_t{220} << 20);  // sparse: no disk needed
  const std::pair<std::string, std::string> cases[] = {
      {dir.file("bad.txt"), dir.file("bad.txt") + ": line 2: unknown event 'swipe'"},
      {dir.file("lift.txt"), dir.file("lift.txt") + ": line 4: touch 0 ended in frame 4, but that finger is not down"},
      {dir.file("move.txt"), dir.file("move.txt") + ": line 1: touch 1 moved in frame 2, but that finger is not down"},
      {dir.file("none.txt"), "cannot read the input file " + dir.file("none.txt")},
      {dir.file("folder"), "the input file " + dir.file("folder") + " is a folder"},
      {dir.file("fifo"), "cannot read the input file: " + dir.file("fifo") + " is not a regular file"},
      {"/dev/zero", "cannot read the input file: /dev/zero is not a regular file"},
      {dir.file("big.txt"),
       "cannot read the input file: " + dir.file("big.txt") + " is too large (230686720 bytes, at most 16777216)"},
  };
  for (const auto& [file, says] : cases) {
    const RunResult r = run_game("--headless --scene 'Core Demo' --frames 5 --data-dir " + dir.file("data") +
                                 " --input " + file + " --report " + dir.outside("r.json"));
    EXPECT_EQ(r.exit_code, 2) << file << ": " << r.out;
    EXPECT_NE(r.out.find("stardrift: error: " + says), std::string::npos) << file << ": " << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir.outside("r.json"))) << file << ": the game did not run";
  }
}

// A scripted wheel turn far beyond any real one (3e38 notches, or two summed past the largest
// float) once moved the map's content to an infinite or NaN place and left the map empty, so
// the level buttons could not be found. The view stops at its ends: turned back down, level 1
// is there to tap and its level opens.
TEST(InputRunTest, AHugeScriptedScrollLeavesTheMapWhole) {
  // The pointer first goes over empty sky of the map, where the wheel turns the map's view.
  const std::string over_the_map = "1 drag 80 900\n";
  const char* scripts[] = {
      "3 scroll -3e38\n6 tap 1\n",
      "3 scroll 3e38\n6 scroll -3e38\n9 tap 1\n",
      "3 scroll 3e38\n3 scroll 3e38\n6 scroll -1e30\n9 tap 1\n",
      "3 scroll -340000000000000000000000000000000000000\n6 tap 1\n",
  };
  for (const char* script : scripts) {
    TempDir dir;
    write(dir.file("in.txt"), over_the_map + script);
    const auto report = dir.outside("r.json");
    const RunResult r = run_game("--headless --scene MapLevel --frames 20 --data-dir " + dir.path() + " --input " +
                                 dir.file("in.txt") + " --report " + report);
    EXPECT_EQ(r.exit_code, 0) << script << r.out;
    EXPECT_NE(read_file(report).find("\"scene\": \"Lever1\""), std::string::npos) << script << read_file(report);
  }
}

}  // namespace
}  // namespace sd::test
