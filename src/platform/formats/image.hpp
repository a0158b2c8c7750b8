// CPU-side images and sounds: what generated art and synthesised sound hand to the backends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sd {

// 8-bit RGBA, straight (not premultiplied) alpha, rows top to bottom, bytes R, G, B, A.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // empty in headless runs: sizes only

  bool has_pixels() const { return !rgba.empty(); }
  std::uint8_t* at(int x, int y) { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
  const std::uint8_t* at(int x, int y) const { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

// Mono 16-bit PCM.
struct Pcm {
  int rate = 44100;
  std::vector<std::int16_t> samples;
  float seconds() const { return rate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(rate) : 0.f; }
};

}  // namespace sd
