// The game binary in a window: a level in play presents every frame, and the same level paused
// presents only the frames whose picture changed (the report's window.frames_presented). The
// paused level's only motion is its planet's turn, a fixed step a frame, so the count does not
// depend on how fast the machine runs the frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/temp_dir.hpp"
#include "game_process.hpp"
#include "platform/sdl/virtual_display.hpp"

namespace sd {
namespace {

// The number after `"key": ` in the report; -1 when it is not there.
long long report_number(const std::string& report, const std::string& key) {
  std::ifstream f(report);
  const std::string json{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  const std::string k = "\"" + key + "\": ";
  const std::size_t at = json.find(k);
  return at == std::string::npos ? -1 : std::stoll(json.substr(at + k.size()));
}

TEST(PacingRunTest, APausedLevelPresentsOnlyWhatChanged) {
  sdl::VirtualDisplay display;
  ASSERT_TRUE(display.start()) << "Xvfb is needed for the window runs";
  struct Case {
    const char* script;
    long long least, most;  // frames presented of 150
  };
  const Case cases[] = {
      {"# nothing\n", 150, 150},
      // Paused at frame 30 by the focus going (a key would light the keyboard's focus ring, which
      // pulses): the planet's rim moves a tenth of a pixel a frame, drawn each time it has moved
      // half a pixel, so about every sixth frame.
      {"30 focus lost\n", 30 + 120 / 10, 30 + 120 / 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    test::TempDir dir;
    test::spit(dir.file("in.txt"), c.script);
    const std::vector<std::string> args = {
        "--level",          "2",          "--frames", "150",      "--input",
        dir.file("in.txt"), "--data-dir", dir.path(), "--report", dir.outside("r.json")};
    const test::GameProcess r = test::run_game_process(args, test::window_environment(display.display()));
    ASSERT_EQ(r.exit_code, 0) << r.out;
    ASSERT_EQ(report_number(dir.outside("r.json"), "frames"), 150);
    const long long presented = report_number(dir.outside("r.json"), "frames_presented");
    EXPECT_GE(presented, c.least);
    EXPECT_LE(presented, c.most);
  }
}

}  // namespace
}  // namespace sd
