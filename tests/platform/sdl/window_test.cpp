// The real game binary in a real window on a private X server, and headless without any display:
// both must draw the demo scene and save a screenshot whose known places have the colours the
// scene gives them.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "common/png_read.hpp"
#include "content/art/art.hpp"
#include "content/ui_demo.hpp"
#include "game_process.hpp"
#include "platform/sdl/virtual_display.hpp"

namespace sd {
namespace {

using namespace content::ui_demo;

// One picture of the demo scene: the window's, or the one a headless run draws off screen.
struct Shot {
  const char* name;
  Image image;
  int exit_code = -1;
  std::string out;

  float scale() const { return static_cast<float>(image.width) / 720.f; }  // pixels per canvas unit
  Color8 pixel(int x, int y) const {
    const std::uint8_t* p = image.at(x, y);
    return {p[0], p[1], p[2], p[3]};
  }
  // Canvas units (720 x 1280, y up) to the picture's pixels.
  Color8 canvas_pixel(float cx, float cy) const {
    return pixel(static_cast<int>(cx * scale()), static_cast<int>((1280.f - cy) * scale()));
  }
};

class WindowTest : public ::testing::Test {
protected:
  static sdl::VirtualDisplay display;
  static Shot shots[2];

  static void take(Shot& shot, const std::vector<std::string>& extra, const std::vector<std::string>& set,
                   const std::vector<std::string>& unset) {
    // A data folder of the run's own, never the user's; the screenshot goes beside it.
    const test::TempDir dir;
    const std::string path = dir.outside(std::string(shot.name) + ".png");
    std::vector<std::string> args = {"--scene", "UI Demo", "--screenshot", path, "--frames", "20"};
    args.insert(args.end(), {"--data-dir", dir.path()});
    args.insert(args.end(), extra.begin(), extra.end());
    const test::GameProcess run = test::run_game_process(args, set, unset);
    shot.exit_code = run.exit_code;
    shot.out = run.out;
    shot.image = test::read_png(path);
  }
  static void SetUpTestSuite() {
    // The headless picture needs no display at all.
    take(shots[1], {"--headless"}, {}, test::kNoDisplay);
    if (!display.start()) return;
    take(shots[0], {}, test::window_environment(display.display()), {});
    display.stop();
  }
  void SetUp() override {
    ASSERT_TRUE(display.display().empty()) << "the X server is stopped after the run";
    for (const Shot& s : shots) {
      ASSERT_EQ(s.exit_code, 0) << "the " << s.name << " run did not end well: " << s.out;
      ASSERT_TRUE(s.image.has_pixels()) << "no " << s.name << " screenshot: " << s.out;
    }
  }

  static bool near(Color8 a, Color c, int tolerance = 6) {
    const Color8 b = Color8::from(c);
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
  }
  static std::string str(Color8 c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
  }
};

sdl::VirtualDisplay WindowTest::display;
Shot WindowTest::shots[2] = {{"window"}, {"headless"}};

// One run of the game serves every check below (each check is its own test process, so they
// are few and grouped).

TEST_F(WindowTest, TheScreenshotIsTheWholeViewAndNotBlank) {
  // The window, a first one: 85 % of the 1280-pixel screen's height in whole 9 x 16 steps.
  EXPECT_EQ(shots[0].image.width, 612);
  EXPECT_EQ(shots[0].image.height, 1088);
  EXPECT_EQ(shots[1].image.width, 720);  // the headless view
  EXPECT_EQ(shots[1].image.height, 1280);
  for (const Shot& shot : shots) {
    std::set<std::uint32_t> colours;
    for (int y = 0; y < shot.image.height; y += 3)
      for (int x = 0; x < shot.image.width; x += 3) {
        const Color8 c = shot.pixel(x, y);
        colours.insert(static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b);
      }
    EXPECT_GT(colours.size(), 500u) << shot.name;
  }
}

TEST_F(WindowTest, InterfaceElementsHaveTheirColours) {
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.name);
    // The health bar, filled to 70 percent.
    const float y = kBarY + kBarH * 0.5f;
    const Color8 filled = shot.canvas_pixel(kBarX + kBarW * kBarFill * 0.5f, y);
    const Color8 end_of_fill = shot.canvas_pixel(kBarX + kBarW * kBarFill - 4.f, y);
    const Color8 empty = shot.canvas_pixel(kBarX + kBarW * (kBarFill + 1.f) * 0.5f, y);
    EXPECT_TRUE(near(filled, kBarFillColor)) << str(filled);
    EXPECT_TRUE(near(end_of_fill, kBarFillColor)) << str(end_of_fill);
    EXPECT_TRUE(near(empty, kBarTrackColor)) << str(empty);

    // The enabled button in its colour, the disabled one greyed.
    const Color8 play = shot.canvas_pixel(kPlayX - kButtonW * 0.4f, kPlayY);
    EXPECT_TRUE(near(play, kPlayColor)) << str(play);
    const Color8 shield = shot.canvas_pixel(kShieldX - kButtonW * 0.4f, kShieldY);
    const Color8 full = Color8::from(kShieldColor);
    EXPECT_LT(shield.r + shield.g + shield.b, (full.r + full.g + full.b) * 2 / 3) << str(shield);
    EXPECT_GT(shield.r, shield.g) << "still recognisably its own colour: " << str(shield);

    // The scroll view: its first row shows at the top; nothing of the rows below the viewport.
    const Color8 in_row = shot.canvas_pixel(kListX + 30.f, kListY + kListH - 36.f);
    EXPECT_TRUE(near(in_row, Color::hex(0x13284a), 12)) << str(in_row);
    const Color8 below = shot.canvas_pixel(kListX + 30.f, kListY - 12.f);
    EXPECT_FALSE(near(below, Color::hex(0x13284a), 4)) << "row content leaked below the viewport: " << str(below);
  }
}

TEST_F(WindowTest, SpritesAndTextAreDrawn) {
  const auto pieces = art::build_art();
  const art::ArtPiece* look = art::find_piece(pieces, kCentreEnemy);
  ASSERT_NE(look, nullptr);
  const int cx = look->image.width / 2, cy = look->image.height / 2;
  ASSERT_EQ(look->image.at(cx, cy)[3], 255) << "the middle of the picture is opaque";
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.name);
    const int w = shot.image.width, h = shot.image.height;
    // The enemy at (0, 2.3) world units, in the middle across and (1 - 2.3 / 5) / 2 of the
    // height down, shows the middle of its picture in the generated art.
    const Color8 seen = shot.pixel(w / 2, static_cast<int>((1.f - kEnemyY / 5.f) * 0.5f * static_cast<float>(h)));
    int best = 1 << 30;
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx) {
        const std::uint8_t* t = look->image.at(cx + dx, cy + dy);
        best = std::min(best, std::abs(t[0] - seen.r) + std::abs(t[1] - seen.g) + std::abs(t[2] - seen.b));
      }
    EXPECT_LT(best, 24) << "screen " << str(seen);
    // The title's letters: many bright cyan pixels in the title band (canvas 133 to 587 across,
    // 1160 to 1253 up).
    int bright = 0;
    for (int py = static_cast<int>(27 * shot.scale()); py < static_cast<int>(120 * shot.scale()); ++py)
      for (int px = static_cast<int>(133 * shot.scale()); px < static_cast<int>(587 * shot.scale()); ++px) {
        const Color8 c = shot.pixel(px, py);
        if (c.g > 200 && c.b > 200 && c.r > 100) ++bright;
      }
    EXPECT_GT(bright, 1500);
  }
}

}  // namespace
}  // namespace sd
