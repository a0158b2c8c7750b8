// The game in a real window heard through SDL's disk audio driver, which writes what the sound
// card would have played: the menu's theme, under full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/temp_dir.hpp"
#include "game_process.hpp"
#include "platform/sdl/virtual_display.hpp"

namespace sd {
namespace {

TEST(WindowSoundTest, TheMenuThemeReachesTheSoundCardUnderFullScale) {
  sdl::VirtualDisplay display;
  ASSERT_TRUE(display.start()) << "Xvfb is needed for the window runs";
  test::TempDir dir;
  std::vector<std::string> env = test::window_environment(display.display());
  std::erase_if(env, [](const std::string& kv) { return kv.rfind("SDL_AUDIODRIVER=", 0) == 0; });
  env.push_back("SDL_AUDIODRIVER=disk");
  env.push_back("SDL_DISKAUDIOFILE=" + dir.outside("card.raw"));
  // Ten seconds of the menu: the songs are rendered in the background meanwhile.
  const test::GameProcess r = test::run_game_process({"--frames", "600", "--data-dir", dir.path()}, env);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  std::ifstream f(dir.outside("card.raw"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> s(bytes.size() / 2);
  std::memcpy(s.data(), bytes.data(), s.size() * 2);
  // The card plays 16-bit stereo at 44.1 kHz: at least the last four seconds of the run.
  constexpr std::size_t kLast = std::size_t{4} * 44100 * 2;
  ASSERT_GT(s.size(), kLast) << "the card took " << s.size() << " samples";
  double sum = 0.0;
  int full = 0;
  for (std::size_t i = s.size() - kLast; i < s.size(); ++i) {
    sum += static_cast<double>(s[i]) * s[i];
    full += (s[i] >= 32767 || s[i] <= -32767) ? 1 : 0;
  }
  const double rms = std::sqrt(sum / static_cast<double>(kLast)) / 32768.0;
  EXPECT_GT(rms, 0.01);
  EXPECT_EQ(full, 0);
}

}  // namespace
}  // namespace sd
