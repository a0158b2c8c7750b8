// PNG files the game writes: they read back as the same pixels, straight alpha and all, from an
// image or from rows with room between them, and a write that cannot happen says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/png_read.hpp"
#include "common/temp_dir.hpp"
#include "platform/sdl/png_file.hpp"

namespace sd {
namespace {

// Every pixel different, with alpha from 0 to 255: colour under a clear pixel must survive too
// (straight alpha, never multiplied in).
Image pattern(int w, int h) {
  Image img;
  img.width = w;
  img.height = h;
  img.rgba.resize(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = img.at(x, y);
      p[0] = static_cast<std::uint8_t>(x * 37 + y);
      p[1] = static_cast<std::uint8_t>(y * 53 + 7);
      p[2] = static_cast<std::uint8_t>((x ^ y) * 11);
      p[3] = static_cast<std::uint8_t>((x + y * w) * 29);
    }
  return img;
}

TEST(PngFileTest, WhatIsWrittenReadsBackAsTheSamePixels) {
  const test::TempDir dir;
  for (const auto& [w, h] : {std::pair{1, 1}, std::pair{7, 3}, std::pair{64, 64}, std::pair{300, 17}}) {
    const Image img = pattern(w, h);
    const std::string path = dir.file("p.png");
    std::string why;
    ASSERT_TRUE(sdl::save_png(img, path, &why)) << why;
    const Image back = test::read_png(path, &why);
    ASSERT_EQ(back.width, w) << why;
    ASSERT_EQ(back.height, h);
    EXPECT_EQ(back.rgba, img.rgba) << w << " x " << h;
  }
}

TEST(PngFileTest, RowsWithRoomBetweenThemAreWrittenWithoutIt) {
  const Image img = pattern(5, 4);
  constexpr int kStride = 5 * 4 + 12;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(kStride) * 4, 0xAB);
  for (int y = 0; y < 4; ++y) std::copy_n(img.at(0, y), 5 * 4, rows.data() + static_cast<std::size_t>(y) * kStride);
  const test::TempDir dir;
  std::string why;
  ASSERT_TRUE(sdl::save_png(rows.data(), 5, 4, kStride, dir.file("r.png"), &why)) << why;
  EXPECT_EQ(test::read_png(dir.file("r.png")).rgba, img.rgba);
}

TEST(PngFileTest, AWriteThatCannotHappenSaysWhyAndLeavesNoFile) {
  const test::TempDir dir;
  const Image img = pattern(4, 4);
  Image short_pixels = img;
  short_pixels.rgba.resize(10);
  const std::string missing_folder = dir.file("no/such/folder/x.png");
  struct Case {
    const char* what;
    bool written;
    std::string path;
  };
  const std::vector<std::uint8_t> pixels(64, 1);
  const Case cases[] = {
      {"no pixels", sdl::save_png(Image{}, dir.file("a.png"), nullptr), dir.file("a.png")},
      {"fewer pixels than the size", sdl::save_png(short_pixels, dir.file("b.png"), nullptr), dir.file("b.png")},
      {"rows shorter than the width", sdl::save_png(pixels.data(), 4, 4, 8, dir.file("c.png"), nullptr),
       dir.file("c.png")},
      {"no such folder", sdl::save_png(img, missing_folder, nullptr), missing_folder},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.written) << c.what;
    EXPECT_FALSE(std::filesystem::exists(c.path)) << c.what;
  }
  std::string why;
  EXPECT_FALSE(sdl::save_png(img, missing_folder, &why));
  EXPECT_FALSE(why.empty()) << "the reason is told";
}

}  // namespace
}  // namespace sd
