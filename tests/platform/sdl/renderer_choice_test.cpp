// The renderer's choice on a display whose only OpenGL is Mesa's software one: made from what the
// display offers, without an OpenGL context, and kept for the next start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "common/temp_dir.hpp"
#include "game_process.hpp"
#include "platform/app/app.hpp"
#include "platform/sdl/sdl_backend.hpp"
#include "platform/sdl/virtual_display.hpp"

namespace sd {
namespace {

TEST(RendererGuess, AcceleratedOnlyWhereTheDisplayOffersAGpu) {
  struct Case {
    sdl::DisplayFacts facts;
    const char* choice;
  };
  const Case cases[] = {
      {{"x11", false, false, false}, "software"},    // a virtual X server
      {{"x11", false, false, true}, "software"},     // a GPU the server does not draw with
      {{"x11", true, false, false}, "software"},     // direct rendering without a render node
      {{"x11", true, false, true}, "accelerated"},   // Mesa on a GPU
      {{"x11", false, true, false}, "accelerated"},  // NVIDIA's own driver
      {{"wayland", false, false, true}, "accelerated"}, {{"wayland", false, false, false}, "software"},
      {{"kmsdrm", false, false, false}, "software"},    {{"windows", false, false, false}, "accelerated"},
      {{"cocoa", false, false, false}, "accelerated"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(sdl::guess_renderer(c.facts), c.choice)
        << c.facts.video_driver << " dri " << c.facts.direct_rendering << " vendor " << c.facts.vendor_gl << " node "
        << c.facts.render_node;
}

// True when this process has mapped an OpenGL library or Mesa's driver.
bool opengl_loaded() {
  std::ifstream maps("/proc/self/maps");
  const std::string text{std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
  for (const char* lib : {"libGL.so", "libGLX", "libEGL", "swrast_dri", "libgallium", "libLLVM"})
    if (text.find(lib) != std::string::npos) return true;
  return false;
}

// The first window on a virtual X server (no direct rendering: its OpenGL could only be Mesa's
// software one) gets SDL's software renderer without OpenGL ever being loaded, and keeps the
// choice for that display. (ctest runs each test in its own process, so nothing before it here
// has loaded OpenGL either.)
TEST(RendererGuess, AVirtualDisplayGetsTheSoftwareRendererWithoutOpenGl) {
  sdl::VirtualDisplay display;
  ASSERT_TRUE(display.start());
  test::TempDir dir;
  setenv("DISPLAY", display.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("XDG_CACHE_HOME", dir.file("cache").c_str(), 1);
  for (const char* name : {"SDL_RENDER_DRIVER", "STARDRIFT_RENDERER", "WAYLAND_DISPLAY"}) unsetenv(name);
  ASSERT_FALSE(opengl_loaded()) << "this test needs a process without OpenGL";
  World world;
  world.make_current();
  {
    sdl::WindowSettings settings;
    settings.vsync = false;
    sdl::WindowBackend backend(settings);
    ASSERT_TRUE(backend.open(world));
    EXPECT_STREQ(backend.renderer_name(), "software");
    EXPECT_FALSE(opengl_loaded());
  }
  std::ifstream f(dir.file("cache") + "/stardrift/renderer.txt");
  const std::string kept((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "x11 DISPLAY=" + display.display() + " WAYLAND_DISPLAY=\tsoftware\n");
}

}  // namespace
}  // namespace sd
