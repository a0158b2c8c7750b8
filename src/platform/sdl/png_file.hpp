// PNG files of images (libpng does the encoding): charts, icons and screenshots the game writes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/formats/image.hpp"

namespace sd::sdl {

// Writes `image` (straight alpha) to `path`; false with the reason when it has no pixels or the
// file cannot be written.
bool save_png(const Image& image, const std::string& path, std::string* error);

// The same for pixels held elsewhere: `height` rows of `width` RGBA pixels, `stride` bytes from
// the start of one row to the next (at least width * 4).
bool save_png(const std::uint8_t* rgba, int width, int height, int stride, const std::string& path, std::string* error);

}  // namespace sd::sdl
