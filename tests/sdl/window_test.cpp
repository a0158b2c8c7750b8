// The real game binary in a real window on a private X server: it must open, draw the demo
// scene and save a screenshot whose known places have the colours the scene gives them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "content/art/art.hpp"
#include "content/ui_demo.hpp"
#include "platform/sdl/virtual_display.hpp"

extern char** environ;

namespace sd {
namespace {

using namespace content::ui_demo;

// Runs the game with extra environment entries; returns its exit status, or -1 when it could
// not start or did not end in time.
int run_game(const std::vector<std::string>& args, const std::vector<std::string>& extra_env) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string kv(*e);
    bool replaced = false;
    for (const auto& x : extra_env)
      if (kv.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) replaced = true;
    if (!replaced) env.push_back(kv);
  }
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  std::vector<std::string> all = {STARDRIFT_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, STARDRIFT_BINARY, nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class WindowTest : public ::testing::Test {
protected:
  static sdl::VirtualDisplay display;
  static SDL_Surface* shot;
  static int exit_code;

  static void SetUpTestSuite() {
    if (!display.start()) return;
    const std::string path = ::testing::TempDir() + "stardrift_ui_demo_" + std::to_string(getpid()) + ".png";
    // The software renderer draws straight into the window's memory; without the framebuffer
    // hint SDL would present through an OpenGL texture instead. Audio goes nowhere.
    exit_code = run_game({"--scene", "UI Demo", "--screenshot", path, "--frames", "20"},
                         {"DISPLAY=" + display.display(), "SDL_VIDEODRIVER=x11", "SDL_RENDER_DRIVER=software",
                          "SDL_FRAMEBUFFER_ACCELERATION=0",
                          "SDL_AUDIODRIVER=dummy"});
    if (SDL_Surface* loaded = IMG_Load(path.c_str())) {
      shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(loaded);
    }
    std::remove(path.c_str());
    display.stop();
  }
  static void TearDownTestSuite() {
    if (shot) SDL_FreeSurface(shot);
    shot = nullptr;
    IMG_Quit();
  }
  void SetUp() override {
    ASSERT_TRUE(display.display().empty()) << "the X server is stopped after the run";
    ASSERT_EQ(exit_code, 0) << "the game did not run to the end in the virtual display";
    ASSERT_NE(shot, nullptr) << "no screenshot";
  }

  static Color8 pixel(int x, int y) {
    const auto* p = static_cast<const std::uint8_t*>(shot->pixels) + y * shot->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  // Canvas units (720 x 1280, y up) to the 540 x 960 window.
  static Color8 canvas_pixel(float cx, float cy) {
    return pixel(static_cast<int>(cx * 0.75f), static_cast<int>((1280.f - cy) * 0.75f));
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
SDL_Surface* WindowTest::shot = nullptr;
int WindowTest::exit_code = -1;

// One run of the game serves every check below (each check is its own test process, so they
// are few and grouped).

TEST_F(WindowTest, TheScreenshotIsTheWholeWindowAndNotBlank) {
  EXPECT_EQ(shot->w, 540);
  EXPECT_EQ(shot->h, 960);
  std::set<std::uint32_t> colours;
  for (int y = 0; y < shot->h; y += 3)
    for (int x = 0; x < shot->w; x += 3) {
      const Color8 c = pixel(x, y);
      colours.insert(static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b);
    }
  EXPECT_GT(colours.size(), 500u);
}

TEST_F(WindowTest, InterfaceElementsHaveTheirColours) {
  // The health bar, filled to 70 percent.
  const float y = kBarY + kBarH * 0.5f;
  const Color8 filled = canvas_pixel(kBarX + kBarW * kBarFill * 0.5f, y);
  const Color8 end_of_fill = canvas_pixel(kBarX + kBarW * kBarFill - 4.f, y);
  const Color8 empty = canvas_pixel(kBarX + kBarW * (kBarFill + 1.f) * 0.5f, y);
  EXPECT_TRUE(near(filled, kBarFillColor)) << str(filled);
  EXPECT_TRUE(near(end_of_fill, kBarFillColor)) << str(end_of_fill);
  EXPECT_TRUE(near(empty, kBarTrackColor)) << str(empty);

  // The enabled button in its colour, the disabled one greyed.
  const Color8 play = canvas_pixel(kPlayX - kButtonW * 0.4f, kPlayY);
  EXPECT_TRUE(near(play, kPlayColor)) << str(play);
  const Color8 shield = canvas_pixel(kShieldX - kButtonW * 0.4f, kShieldY);
  const Color8 full = Color8::from(kShieldColor);
  EXPECT_LT(shield.r + shield.g + shield.b, (full.r + full.g + full.b) * 2 / 3) << str(shield);
  EXPECT_GT(shield.r, shield.g) << "still recognisably its own colour: " << str(shield);

  // The scroll view: its first row shows at the top; nothing of the rows below the viewport.
  const Color8 in_row = canvas_pixel(kListX + 30.f, kListY + kListH - 36.f);
  EXPECT_TRUE(near(in_row, Color::hex(0x13284a), 12)) << str(in_row);
  const Color8 below = canvas_pixel(kListX + 30.f, kListY - 12.f);
  EXPECT_FALSE(near(below, Color::hex(0x13284a), 4)) << "row content leaked below the viewport: " << str(below);
}

TEST_F(WindowTest, SpritesAndTextAreDrawn) {
  // The enemy at (0, 2.3) world units, 270 across and (1 - 2.3 / 5) / 2 * 960 down, shows
  // the middle of its picture in the generated art.
  const auto pieces = art::build_art();
  const art::ArtPiece* look = art::find_piece(pieces, kCentreEnemy);
  ASSERT_NE(look, nullptr);
  const int cx = look->image.width / 2, cy = look->image.height / 2;
  ASSERT_EQ(look->image.at(cx, cy)[3], 255) << "the middle of the picture is opaque";
  const Color8 seen = pixel(270, static_cast<int>((1.f - kEnemyY / 5.f) * 0.5f * 960.f));
  int best = 1 << 30;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
      const std::uint8_t* t = look->image.at(cx + dx, cy + dy);
      best = std::min(best, std::abs(t[0] - seen.r) + std::abs(t[1] - seen.g) + std::abs(t[2] - seen.b));
    }
  EXPECT_LT(best, 24) << "screen " << str(seen);
  // The title's letters: many bright cyan pixels in the title band.
  int bright = 0;
  for (int py = 20; py < 90; ++py)
    for (int px = 100; px < 440; ++px) {
      const Color8 c = pixel(px, py);
      if (c.g > 200 && c.b > 200 && c.r > 100) ++bright;
    }
  EXPECT_GT(bright, 1500);
}

}  // namespace
}  // namespace sd
