#include <gtest/gtest.h>

#include "run_helpers.hpp"

namespace sd::test {
namespace {

TEST(HeadlessRunTest, WritesTheReportWithItsKeys) {
  TempDir dir;
  const std::string report = dir.file("r.json");
  const RunResult r = run_game("--headless --scene 'Core Demo' --frames 120 --seed 5 --report " + report);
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
    const RunResult r = run_game("--headless --scene 'Core Demo' --frames 300 --seed " + std::to_string(seed) + " --report " + report);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    return read_file(report);
  };
  const std::string a = run("a.json", 11), b = run("b.json", 11), c = run("c.json", 12);
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST(HeadlessRunTest, UnknownOptionIsAnErrorWithUsage) {
  const RunResult r = run_game("--headless --warp 9");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.out.find("unknown option '--warp'"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("usage: stardrift"), std::string::npos);
}

}  // namespace
}  // namespace sd::test
