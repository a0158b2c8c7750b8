// The device of a listened headless run: it mixes exactly the frames the run's clock covered,
// with the timing contract of the silent device.
#include "platform/headless/capture_audio.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/audio/pcm_clip.hpp"

namespace sd {
namespace {

Pcm tone(float seconds) {
  Pcm p;
  p.samples.resize(static_cast<std::size_t>(seconds * static_cast<float>(p.rate)));
  for (std::size_t i = 0; i < p.samples.size(); ++i)
    p.samples[i] =
        static_cast<std::int16_t>(12000.0 * std::sin(2.0 * std::numbers::pi * 441.0 * static_cast<double>(i) / p.rate));
  return p;
}

int peak_of(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  int p = 0;
  for (std::size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(static_cast<int>(s[i])));
  return p;
}

TEST(CaptureAudioTest, MixesTheFramesTheClockCoveredAndHearsAVolumeThatMoves) {
  World world;
  world.make_current();
  auto& device = world.set_service<AudioDevice, CaptureAudio>(std::make_unique<CaptureAudio>(world));
  auto& s = world.create("s").add<AudioSource>();
  s.clip = make_clip("tone", tone(2.f));
  s.play();
  for (int f = 0; f < 30; ++f) world.frame(1.f / 60.f);
  ASSERT_EQ(device.samples().size(), 2u * 22050u);                      // half a second of stereo frames
  constexpr std::size_t kTenth = 8820, kHalf = 44100, kSecond = 88200;  // stereo samples of those times
  const int full = peak_of(device.samples(), kTenth, kHalf);
  s.set_volume(0.25f);
  for (int f = 0; f < 30; ++f) world.frame(1.f / 60.f);
  const int quarter = peak_of(device.samples(), kHalf + kTenth, kSecond);
  EXPECT_NEAR(static_cast<double>(quarter) / full, 0.25, 0.02);
  EXPECT_TRUE(s.is_playing());
  for (int f = 0; f < 90; ++f) world.frame(1.f / 60.f);
  EXPECT_FALSE(s.is_playing());  // its clip's length is over
  EXPECT_EQ(peak_of(device.samples(), 2 * kSecond + kTenth, device.samples().size()), 0);
}

}  // namespace
}  // namespace sd
