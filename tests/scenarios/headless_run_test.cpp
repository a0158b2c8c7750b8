#include <gtest/gtest.h>

#include "run_helpers.hpp"

namespace sd::test {
namespace {

TEST(HeadlessRunTest, WritesTheReportWithItsKeys) {
  TempDir dir;
  const std::string report = dir.outside("r.json");
  const RunResult r = run_game("--headless --scene 'Core Demo' --frames 120 --seed 5 --data-dir " + dir.file("data") +
                               " --report " + report);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::string json = read_file(report);
  for (const char* key : {"\"scene\": ", "\"frames\": 120", "\"game_time\": ", "\"time_scale\": 1",
                          "\"entities_active\": ", "\"entities_total\": ", "\"entities_pooled\": "})
    EXPECT_NE(json.find(key), std::string::npos) << key << " in " << json;
}

TEST(HeadlessRunTest, SameSeedRepeatsBitForBitAndAnotherSeedDiffers) {
  TempDir dir;
  auto run = [&](const char* name, int seed) {
    const std::string report = dir.file(name);
    const RunResult r = run_game("--headless --scene 'Core Demo' --frames 300 --seed " + std::to_string(seed) +
                                 " --data-dir " + dir.file("data") + " --report " + report);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    return read_file(report);
  };
  const std::string a = run("a.json", 11), b = run("b.json", 11), c = run("c.json", 12);
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

// --help lists the options and every scene --scene takes, and each scene listed starts a run.
TEST(HeadlessRunTest, HelpListsTheScenesAndEachOneStarts) {
  const RunResult help = run_game("--help");
  ASSERT_EQ(help.exit_code, 0) << help.out;
  EXPECT_EQ(help.out.rfind("usage: stardrift", 0), 0u) << help.out;
  const std::size_t at = help.out.find("\nscenes: ");
  ASSERT_NE(at, std::string::npos) << help.out;
  std::string line = help.out.substr(at + 9, help.out.find('\n', at + 1) - at - 9);
  int scenes = 0;
  for (std::size_t q = line.find('"'); q != std::string::npos; q = line.find('"', q + 1)) {
    const std::size_t end = line.find('"', q + 1);
    const std::string name = line.substr(q + 1, end - q - 1);
    q = end;
    ++scenes;
    TempDir dir;
    const RunResult r = run_game("--headless --frames 2 --scene '" + name + "' --data-dir " + dir.path() +
                                 " --report " + dir.outside("r.json"));
    EXPECT_EQ(r.exit_code, 0) << name << ": " << r.out;
    EXPECT_NE(read_file(dir.outside("r.json")).find("\"scene\": \"" + name + "\""), std::string::npos) << name;
  }
  EXPECT_EQ(scenes, 5) << line;
}

TEST(HeadlessRunTest, AUsageErrorIsOneLineNamingTheOptionAndTheHelp) {
  const RunResult r = run_game("--headless --warp 9");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.out.find("stardrift: error: unknown option '--warp' (stardrift --help lists the options)\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("usage: stardrift"), std::string::npos) << "the hint, not the whole usage";
}

}  // namespace
}  // namespace sd::test
