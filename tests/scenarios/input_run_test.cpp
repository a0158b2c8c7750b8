#include <gtest/gtest.h>

#include <fstream>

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
  const auto report = dir.file("r.json");
  const RunResult r = run_game("--headless --scene 'Core Demo' --frames 25 --input " + dir.file("in.txt") + " --report " +
                               report);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(read_file(report).find("\"input_events\": 3"), std::string::npos) << "the key at frame 30 is not reached";
}

TEST(InputRunTest, BadOrMissingScriptIsAnErrorNamingTheLine) {
  TempDir dir;
  write(dir.file("bad.txt"), "1 press 10 10\n2 swipe 3 4\n");
  const RunResult bad = run_game("--headless --scene 'Core Demo' --frames 5 --input " + dir.file("bad.txt"));
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_NE(bad.out.find("line 2: unknown event 'swipe'"), std::string::npos) << bad.out;
  const RunResult missing = run_game("--headless --scene 'Core Demo' --frames 5 --input " + dir.file("none.txt"));
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_NE(missing.out.find("cannot read the input file"), std::string::npos) << missing.out;
}

}  // namespace
}  // namespace sd::test
