// The size a window opens with: the largest comfortable 9:16 window when none is kept, a kept
// size as it was unless it no longer fits the display.
#include <gtest/gtest.h>

#include "platform/app/window_size.hpp"

namespace sd {
namespace {

constexpr int kMinW = 180, kMinH = 320;

WindowLimits screen(int w, int h) { return {w, h, kMinW, kMinH}; }
WindowPlacement first_window() { return {540, 960, false, false}; }
WindowPlacement kept(int w, int h, bool fullscreen = false) { return {w, h, fullscreen, true}; }

TEST(WindowSizeTest, OpensAtTheSizeTheDisplayAllows) {
  struct Case {
    const char* what;
    WindowPlacement wanted;
    WindowLimits limits;
    int width, height;
  };
  const Case cases[] = {
      // 85 % of the usable height, in whole 9 x 16 steps.
      {"1366 x 768, first window", first_window(), screen(1366, 768), 360, 640},
      {"1920 x 1080, first window", first_window(), screen(1920, 1080), 513, 912},
      {"3840 x 2160, first window", first_window(), screen(3840, 2160), 1026, 1824},
      {"a panel takes some height", first_window(), screen(1920, 1040), 495, 880},
      {"a portrait screen narrower than the window would be", first_window(), screen(400, 1200), 333, 592},
      {"a tiny screen: the smallest window", first_window(), screen(320, 240), kMinW, kMinH},
      // A kept size that fits opens as it was left, whatever its shape.
      {"kept, fits", kept(600, 900), screen(1920, 1080), 600, 900},
      {"kept, wide, fits", kept(800, 600), screen(1920, 1080), 800, 600},
      {"kept, exactly the usable area", kept(1920, 1080), screen(1920, 1080), 1920, 1080},
      // Kept on a larger screen: brought inside at the first window's size, 9:16.
      {"kept too big on 1366 x 768", kept(1080, 1920), screen(1366, 768), 360, 640},
      {"kept too wide only", kept(5000, 700), screen(1280, 1280), 612, 1088},
      {"kept too tall only", kept(600, 1300), screen(1920, 1080), 513, 912},
      // The display's area unknown: the kept size, never under the smallest window.
      {"area unknown", kept(700, 900), screen(0, 0), 700, 900},
      {"area unknown, kept too small", kept(100, 100), screen(0, 0), kMinW, kMinH},
      {"area unknown, first window", first_window(), screen(-1, 1080), 540, 960},
  };
  for (const Case& c : cases) {
    const WindowPlacement p = opening_placement(c.wanted, c.limits);
    EXPECT_EQ(p.width, c.width) << c.what;
    EXPECT_EQ(p.height, c.height) << c.what;
    EXPECT_TRUE(p.size_kept) << c.what;
  }
}

TEST(WindowSizeTest, AFirstWindowIsTheLargestExact9By16InsideTheComfortableShare) {
  for (int h = 400; h <= 4320; h += 37)
    for (const int w : {h / 2, h, h * 16 / 9, h * 3}) {
      const WindowPlacement p = opening_placement(first_window(), screen(w, h));
      ASSERT_EQ(p.width * 16, p.height * 9) << w << " x " << h;
      if (p.width == kMinW) continue;  // held to the smallest window
      const double most_h = h * double{kComfortableShare}, most_w = w * double{kComfortableShare};
      ASSERT_LE(p.height, most_h) << w << " x " << h;
      ASSERT_LE(p.width, most_w) << w << " x " << h;
      const bool another_step_fits = p.height + 16 <= most_h && p.width + 9 <= most_w;
      ASSERT_FALSE(another_step_fits) << w << " x " << h << " opens at " << p.width << " x " << p.height;
    }
}

TEST(WindowSizeTest, FullscreenIsKeptAsWanted) {
  for (const bool on : {false, true}) {
    EXPECT_EQ(opening_placement(kept(1080, 1920, on), screen(1366, 768)).fullscreen, on);
    WindowPlacement first = first_window();
    first.fullscreen = on;
    EXPECT_EQ(opening_placement(first, screen(1366, 768)).fullscreen, on);
  }
}

}  // namespace
}  // namespace sd
