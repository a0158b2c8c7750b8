// PNG files of images (SDL_image does the encoding): charts and pictures the game writes.
#pragma once

#include <string>

#include "platform/formats/image.hpp"

namespace sd::sdl {

// Writes `image` (straight alpha) to `path`; false with the reason when it has no pixels or the
// file cannot be written.
bool save_png(const Image& image, const std::string& path, std::string* error);

}  // namespace sd::sdl
