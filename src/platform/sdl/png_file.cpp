/*
 * Wraps an image's RGBA bytes in a temporary SDL surface and has SDL_image encode it to a PNG
 * file.
 */
#include "platform/sdl/png_file.hpp"

#include <SDL.h>
#include <SDL_image.h>

namespace sd::sdl {

bool save_png(const Image& image, const std::string& path, std::string* error) {
  if (!image.has_pixels() || image.width <= 0 || image.height <= 0) {
    if (error) *error = "the picture has no pixels";
    return false;
  }
  // SDL reads the pixels in place; the surface does not take them over.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                                      image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  // The surface's pitch is width * 4, so rows must be packed without padding: 400 bytes for a
  // width of 100.
  if (!s) {
    if (error) *error = SDL_GetError();
    return false;
  }
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok && error) *error = IMG_GetError();
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace sd::sdl
