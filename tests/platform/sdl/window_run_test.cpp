// The game binary as a user starts it without --headless: with no display it says how to play
// and stops, and in a window a scripted input plays as it does headless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/temp_dir.hpp"
#include "game_process.hpp"
#include "platform/sdl/sdl_backend.hpp"
#include "platform/sdl/virtual_display.hpp"

namespace sd {
namespace {

TEST(WindowRunTest, WithoutADisplayOneLineSaysHowToPlayAndTheRunEnds) {
  test::TempDir dir;
  // Frames are limited so that a game running unseen would still end (with 0) instead of hanging.
  const test::GameProcess r =
      test::run_game_process({"--frames", "30", "--data-dir", dir.path(), "--report", dir.outside("r.json")},
                             {"SDL_AUDIODRIVER=dummy"}, test::kNoDisplay);
  EXPECT_EQ(r.exit_code, 1) << r.out;
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line: " << r.out;
  EXPECT_EQ(r.out.rfind("stardrift: error: no display to open the game's window on (DISPLAY is not set)", 0), 0u)
      << r.out;
  EXPECT_NE(r.out.find("--headless"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("xvfb-run"), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(dir.outside("r.json"))) << "no game was run";

  // A driver named in SDL_VIDEODRIVER is the user's own choice, even one that shows nothing.
  const test::GameProcess chosen = test::run_game_process(
      {"--frames", "3", "--data-dir", dir.path(), "--report", dir.outside("r.json")},
      {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"});
  EXPECT_EQ(chosen.exit_code, 0) << chosen.out;
  EXPECT_TRUE(std::filesystem::exists(dir.outside("r.json")));
}

// The scene a run ended in, from its report.
std::string scene_of(const std::string& report) {
  std::ifstream f(report);
  const std::string json{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  const std::string key = "\"scene\": \"";
  const std::size_t at = json.find(key);
  if (at == std::string::npos) return "(no report)";
  return json.substr(at + key.size(), json.find('"', at + key.size()) - at - key.size());
}

TEST(WindowRunTest, ScriptPositionsAreReferenceCanvasPixelsInTheWindowAsHeadless) {
  sdl::VirtualDisplay display;
  ASSERT_TRUE(display.start()) << "Xvfb is needed for the window runs";
  // The main menu's PLAY button spans 160 to 560 across and 735 to 845 down in the 720 x 1280
  // canvas, and 136 to 476 by 625 to 718 in the 612 x 1088 window (the first window on the
  // 1280 x 1280 screen). A click at canvas (360, 790) is on it in both; a click at (200, 680) is
  // on it only if read as window pixels.
  struct Case {
    const char* at;
    const char* scene;  // where the run ends
  };
  const Case cases[] = {{"360 790", "MapLevel"}, {"200 680", "Main Menu"}};
  for (const Case& c : cases) {
    for (const bool headless : {false, true}) {
      SCOPED_TRACE(std::string(c.at) + (headless ? " headless" : " in the window"));
      test::TempDir dir;
      test::spit(dir.file("in.txt"), std::string("10 press ") + c.at + "\n11 release\n");
      std::vector<std::string> args = {"--frames",   "20",       "--input",  dir.file("in.txt"),
                                       "--data-dir", dir.path(), "--report", dir.outside("r.json")};
      if (headless) args.push_back("--headless");
      const test::GameProcess r = test::run_game_process(
          args, headless ? std::vector<std::string>{} : test::window_environment(display.display()));
      ASSERT_EQ(r.exit_code, 0) << r.out;
      EXPECT_EQ(scene_of(dir.outside("r.json")), c.scene) << r.out;
    }
  }
}

// A window run's report says when its first frame was presented, on the monotonic clock, and the
// game's own peak memory; a headless run's, which presents nothing, does not say when.
TEST(WindowRunTest, TheReportGivesTheFirstFramesMomentOnTheMonotonicClock) {
  sdl::VirtualDisplay display;
  ASSERT_TRUE(display.start()) << "Xvfb is needed for the window runs";
  auto now_us = [] {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
  };
  for (const bool headless : {false, true}) {
    test::TempDir dir;
    std::vector<std::string> args = {"--frames", "5", "--data-dir", dir.path(), "--report", dir.outside("r.json")};
    if (headless) args.push_back("--headless");
    const long long before = now_us();
    const test::GameProcess r = test::run_game_process(
        args, headless ? std::vector<std::string>{} : test::window_environment(display.display()));
    const long long after = now_us();
    ASSERT_EQ(r.exit_code, 0) << r.out;
    std::ifstream f(dir.outside("r.json"));
    const std::string json{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    const std::string key = "\"first_frame_clock_us\": ";
    const std::size_t at = json.find(key);
    if (headless) {
      EXPECT_EQ(at, std::string::npos) << json;
      continue;
    }
    ASSERT_NE(at, std::string::npos) << json;
    const long long first = std::stoll(json.substr(at + key.size()));
    EXPECT_GT(first, before);
    EXPECT_LT(first, after);
    // Its window object also gives the game's own peak memory, a plausible size in KiB.
    const std::string peak_key = "\"peak_memory_kb\": ";
    const std::size_t peak_at = json.find(peak_key);
    ASSERT_NE(peak_at, std::string::npos) << json;
    const long long peak_kb = std::stoll(json.substr(peak_at + peak_key.size()));
    EXPECT_GT(peak_kb, 1024);
    EXPECT_LT(peak_kb, 4LL * 1024 * 1024);
  }
}

// Where no session bus is named and none runs, the window's start must not fork the game to
// launch one (a fork of a process with threads running can hang it). The bus library looks for
// dbus-launch on the PATH; one there that leaves a mark shows whether it was started.
TEST(WindowRunTest, AStartWithoutASessionBusLaunchesNone) {
  sdl::VirtualDisplay display;
  ASSERT_TRUE(display.start()) << "Xvfb is needed for the window runs";
  test::TempDir dir;
  const std::string mark = dir.outside("launched");
  std::filesystem::create_directories(dir.file("bin"));
  test::spit(dir.file("bin/dbus-launch"), "#!/bin/sh\ntouch '" + mark + "'\nexit 1\n");
  std::filesystem::permissions(dir.file("bin/dbus-launch"), std::filesystem::perms::owner_all);
  const char* path = std::getenv("PATH");
  std::vector<std::string> env = test::window_environment(display.display());
  env.push_back("PATH=" + dir.file("bin") + ":" + (path ? path : "/usr/bin:/bin"));
  const test::GameProcess r = test::run_game_process({"--frames", "3", "--data-dir", dir.file("data")}, env,
                                                     {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_FALSE(std::filesystem::exists(mark)) << "the start ran dbus-launch";
}

// The renderer's choice reads OpenGL's renderer string: Mesa's software rasterisers are not a GPU.
TEST(RendererChoice, MesasSoftwareRasterisersAreSoftwareAndGpusAreNot) {
  const std::pair<const char*, bool> cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa DRI swrast", true},
      {"Software Rasterizer", true},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"", false},
  };
  for (const auto& [name, software] : cases) EXPECT_EQ(sdl::is_software_gl(name), software) << name;
}

// A start that leaves the choice to the game on this virtual display (whose only OpenGL, if any,
// is Mesa's software one) keeps "software" for its display in the cache folder, and the next
// start on it runs with that choice.
TEST(RendererChoice, TheFirstStartOnADisplayKeepsItsChoiceInTheCacheFolder) {
  sdl::VirtualDisplay display;
  ASSERT_TRUE(display.start()) << "Xvfb is needed for the window runs";
  test::TempDir dir;
  const std::vector<std::string> env = {"DISPLAY=" + display.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                        "XDG_CACHE_HOME=" + dir.file("cache")};
  const std::vector<std::string> unset = {"SDL_RENDER_DRIVER", "STARDRIFT_RENDERER", "WAYLAND_DISPLAY"};
  const std::vector<std::string> args = {"--frames", "2", "--data-dir", dir.file("data")};
  for (int start = 0; start < 2; ++start) {
    const test::GameProcess r = test::run_game_process(args, env, unset);
    ASSERT_EQ(r.exit_code, 0) << r.out;
  }
  std::ifstream f(dir.file("cache") + "/stardrift/renderer.txt");
  const std::string kept((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "x11 DISPLAY=" + display.display() + " WAYLAND_DISPLAY=\tsoftware\n") << "one line, kept once";
}

}  // namespace
}  // namespace sd
