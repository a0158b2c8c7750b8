// The game's window as the desktop sees it on a private X server: the icon the window list shows
// is the application's icon (the art's own drawing), pixel for pixel.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "common/temp_dir.hpp"
#include "content/art/art.hpp"
#include "game_process.hpp"
#include "platform/sdl/virtual_display.hpp"

namespace sd {
namespace {

// The _NET_WM_ICON of the first top-level window that has one: width, height, then one ARGB
// pixel a value, rows top to bottom; empty when no window has one.
std::vector<unsigned long> window_icon(Display* x) {
  const Atom icon = XInternAtom(x, "_NET_WM_ICON", False);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<unsigned long> found;
  if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) == 0) return found;
  for (unsigned int i = 0; i < count && found.empty(); ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, children[i], icon, 0, 1 << 24, False, XA_CARDINAL, &type, &format, &items, &left,
                           &data) == Success &&
        data && format == 32 && items >= 2) {
      // Xlib hands 32-bit items as longs.
      const auto* values = reinterpret_cast<const unsigned long*>(data);
      found.assign(values, values + items);
    }
    if (data) XFree(data);
  }
  if (children) XFree(children);
  return found;
}

TEST(WindowIconTest, TheWindowShowsTheApplicationsIcon) {
  sdl::VirtualDisplay display;
  ASSERT_TRUE(display.start()) << "Xvfb is needed for the window runs";
  test::TempDir dir;
  // The game runs for a few seconds in the background while this side asks the X server.
  test::GameProcess run;
  std::thread game([&] {
    run = test::run_game_process({"--frames", "300", "--data-dir", dir.path()},
                                 test::window_environment(display.display()));
  });
  std::vector<unsigned long> icon;
  if (Display* x = XOpenDisplay(display.display().c_str())) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (icon.empty() && std::chrono::steady_clock::now() < deadline) {
      icon = window_icon(x);
      if (icon.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XCloseDisplay(x);
  }
  game.join();
  ASSERT_EQ(run.exit_code, 0) << run.out;
  ASSERT_GE(icon.size(), 2u) << "no window had an icon";
  const Image want = art::app_icon(64);
  ASSERT_EQ(icon[0], static_cast<unsigned long>(want.width));
  ASSERT_EQ(icon[1], static_cast<unsigned long>(want.height));
  ASSERT_EQ(icon.size(), 2 + want.rgba.size() / 4);
  int differ = 0, opaque = 0;
  for (int y = 0; y < want.height; ++y)
    for (int x = 0; x < want.width; ++x) {
      const std::uint8_t* p = want.at(x, y);
      const unsigned long argb = (static_cast<unsigned long>(p[3]) << 24) | (static_cast<unsigned long>(p[0]) << 16) |
                                 (static_cast<unsigned long>(p[1]) << 8) | p[2];
      differ += (icon[2 + static_cast<std::size_t>(y) * want.width + x] & 0xffffffffUL) != argb;
      opaque += p[3] == 255;
    }
  EXPECT_EQ(differ, 0) << "pixels unlike the application's icon";
  EXPECT_GT(opaque, want.width * want.height / 2) << "the icon is mostly drawn";
}

}  // namespace
}  // namespace sd
