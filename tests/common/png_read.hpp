// Reads a PNG file back as 8-bit RGBA (libpng), for tests that check what the game wrote.
#pragma once

#include <string>

#include <png.h>

#include "platform/formats/image.hpp"

namespace sd::test {

// The picture at `path`, whatever its PNG colour type, as straight-alpha RGBA; no pixels (and
// `error` set) when it does not read.
inline Image read_png(const std::string& path, std::string* error = nullptr) {
  Image out;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
    if (error) *error = png.message;
    return out;
  }
  png.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) == 0) {
    if (error) *error = png.message;
    png_image_free(&png);
    return out;
  }
  out.width = static_cast<int>(png.width);
  out.height = static_cast<int>(png.height);
  out.rgba = std::move(pixels);
  return out;
}

}  // namespace sd::test
