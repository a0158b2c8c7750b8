#include "platform/sdl/png_file.hpp"

#include <png.h>

namespace sd::sdl {

bool save_png(const std::uint8_t* rgba, int width, int height, int stride, const std::string& path,
              std::string* error) {
  if (!rgba || width <= 0 || height <= 0) {
    if (error) *error = "the picture has no pixels";
    return false;
  }
  if (stride < width * 4) {
    if (error) *error = "the picture's rows are shorter than its width";
    return false;
  }
  // libpng's own interface for whole images: no jumps out of the library on an error, which
  // comes back as a false result and a message.
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = PNG_FORMAT_RGBA;
  const bool ok = png_image_write_to_file(&png, path.c_str(), 0, rgba, stride, nullptr) != 0;
  if (!ok && error) *error = png.message[0] ? png.message : "the file cannot be written";
  png_image_free(&png);
  return ok;
}

bool save_png(const Image& image, const std::string& path, std::string* error) {
  if (!image.has_pixels() || image.width <= 0 || image.height <= 0 ||
      image.rgba.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    if (error) *error = "the picture has no pixels";
    return false;
  }
  return save_png(image.rgba.data(), image.width, image.height, image.width * 4, path, error);
}

}  // namespace sd::sdl
