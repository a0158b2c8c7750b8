// The window's size and fullscreen state on a private X server: what the backend opens with, what
// it reports when they change, and the game keeping them between runs (F11 and Alt+Enter toggle
// fullscreen; --fullscreen and --windowed choose for one run).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>

#include "common/temp_dir.hpp"
#include "game_process.hpp"
#include "platform/app/app.hpp"
#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"
#include "platform/sdl/sdl_backend.hpp"
#include "platform/sdl/virtual_display.hpp"

namespace sd {
namespace {

// The one private X server of this test program (ctest runs each test in its own process).
sdl::VirtualDisplay& display() {
  static sdl::VirtualDisplay d;
  static const bool started = d.start(1280, 1280);
  (void)started;
  return d;
}

class PlacementTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(display().running()) << "Xvfb is needed for the window tests";
    for (const std::string& kv : test::window_environment(display().display())) {
      const std::size_t eq = kv.find('=');
      setenv(kv.substr(0, eq).c_str(), kv.substr(eq + 1).c_str(), 1);
    }
    world.make_current();
  }

  // Polls and presents `n` frames.
  void frames(sdl::WindowBackend& b, int n) {
    for (int i = 0; i < n; ++i) {
      b.poll(world);
      world.frame(1.f / 60.f);
      b.present(world);
      SDL_Delay(2);
    }
  }

  World world;
  std::vector<WindowPlacement> reported;
};

// A stored size that no longer fits the screen, and no stored size at all, open at the largest
// 9:16 window that fits the 1280 x 1280 screen comfortably: 85 % of its height, 612 x 1088.
TEST_F(PlacementTest, OpensAtTheScreensComfortableSizeWhenNoStoredSizeFits) {
  for (const WindowPlacement wanted : {WindowPlacement{5000, 700, false}, WindowPlacement{540, 960, false, false}}) {
    sdl::WindowSettings s;
    s.vsync = false;
    s.placement = wanted;
    sdl::WindowBackend b(s);
    ASSERT_TRUE(b.open(world));
    int w = 0, h = 0;
    SDL_GetWindowSize(b.window(), &w, &h);
    EXPECT_EQ(w, 612) << wanted.width << " x " << wanted.height;
    EXPECT_EQ(h, 1088) << wanted.width << " x " << wanted.height;
    EXPECT_EQ(b.placement(), (WindowPlacement{w, h, false})) << "the window's size is the placement's";
  }
}

TEST_F(PlacementTest, OpensWithTheStoredSizeAndReportsSettledResizes) {
  sdl::WindowSettings s;
  s.vsync = false;
  s.placement = {500, 700, false};
  s.on_placement_changed = [this](const WindowPlacement& p) { reported.push_back(p); };
  {
    sdl::WindowBackend b(s);
    ASSERT_TRUE(b.open(world));
    int w = 0, h = 0;
    SDL_GetWindowSize(b.window(), &w, &h);
    EXPECT_EQ(w, 500) << "a stored size that fits opens as it was, whatever its shape";
    EXPECT_EQ(h, 700);
    EXPECT_EQ(b.placement().width, w);
    frames(b, 3);
    EXPECT_TRUE(reported.empty()) << "opening is no change of the player's";

    SDL_SetWindowSize(b.window(), 600, 900);
    frames(b, 5);
    EXPECT_TRUE(reported.empty()) << "a size is reported once it has stood for a while";
    frames(b, sdl::kSettleFrames + 5);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], (WindowPlacement{600, 900, false}));

    // A size still settling when the backend closes is reported then.
    SDL_SetWindowSize(b.window(), 620, 940);
    frames(b, 3);
  }
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[1], (WindowPlacement{620, 940, false}));
}

TEST_F(PlacementTest, FullscreenFillsTheScreenLetterboxedAndKeepsTheWindowsSize) {
  sdl::WindowSettings s;
  s.vsync = false;
  s.placement = {540, 960, false};
  s.on_placement_changed = [this](const WindowPlacement& p) { reported.push_back(p); };
  sdl::WindowBackend b(s);
  ASSERT_TRUE(b.open(world));
  b.set_fullscreen(true);
  frames(b, 10);
  EXPECT_TRUE(SDL_GetWindowFlags(b.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], (WindowPlacement{540, 960, true})) << "the window's own size is kept for coming back";
  // The view keeps its portrait shape inside the square screen: bars at the sides.
  const Screen& view = world.service<Screen>();
  EXPECT_NEAR(static_cast<float>(view.width) / static_cast<float>(view.height), 9.f / 16.f, 0.01f);
  // The fullscreen key, as a script or the keyboard gives it, toggles back at the frame's end.
  Input& in = world.service<Input>();
  b.poll(world);
  in.press_key(Key::F11);
  world.frame(1.f / 60.f);
  b.present(world);
  frames(b, 10);
  EXPECT_FALSE(SDL_GetWindowFlags(b.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[1], (WindowPlacement{540, 960, false}));
}

// The value of "Fullscreen" in the data folder's preference file ("" when absent).
std::string stored_fullscreen(const test::TempDir& dir) {
  const std::string prefs = test::slurp(dir.file("prefs.txt"));
  const std::size_t at = prefs.find("Fullscreen = ");
  return at == std::string::npos ? std::string() : prefs.substr(at + 13, prefs.find('\n', at) - at - 13);
}

TEST_F(PlacementTest, TheGameKeepsFullscreenBetweenRunsAndTheOptionsChooseForOneRun) {
  test::TempDir dir;
  test::spit(dir.file("f11.txt"), "5 key f11\n");
  struct Run {
    std::vector<std::string> extra;
    bool fullscreen;     // the window at the end of the run
    const char* stored;  // "Fullscreen" in prefs.txt afterwards
  };
  // Each run starts the whole game in a window, which takes a while under the sanitizers; the
  // way back from fullscreen is the backend test's above.
  const Run runs[] = {
      {{"--input", dir.file("f11.txt")}, true, "1"},
      {{}, true, "1"},               // opens as it was left
      {{"--windowed"}, false, "1"},  // for this run only
  };
  for (const Run& r : runs) {
    std::string what;
    for (const auto& e : r.extra) what += e + " ";
    SCOPED_TRACE(what);
    std::vector<std::string> args = {"--frames", "12", "--data-dir", dir.path(), "--report", dir.outside("r.json")};
    args.insert(args.end(), r.extra.begin(), r.extra.end());
    const test::GameProcess p = test::run_game_process(args, test::window_environment(display().display()));
    ASSERT_EQ(p.exit_code, 0) << p.out;
    const std::string report = test::slurp(dir.outside("r.json"));
    EXPECT_NE(report.find(std::string("\"fullscreen\": ") + (r.fullscreen ? "true" : "false")), std::string::npos)
        << report;
    EXPECT_EQ(stored_fullscreen(dir), r.stored);
  }
}

}  // namespace
}  // namespace sd
