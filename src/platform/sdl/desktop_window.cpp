#include "platform/sdl/desktop_window.hpp"

#include <cstdio>

namespace sd::sdl {

WindowLimits window_limits(int min_width, int min_height) {
  WindowLimits limits;
  limits.min_width = min_width;
  limits.min_height = min_height;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    limits.usable_width = usable.w;
    limits.usable_height = usable.h;
  }
  return limits;
}

bool show_window_icon(SDL_Window* window, const Image& icon) {
  if (!window || !icon.has_pixels() || icon.width <= 0 || icon.height <= 0) return true;
  if (icon.rgba.size() < static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4) {
    std::fprintf(stderr, "stardrift: warning: the window's icon has fewer pixels than its size\n");
    return false;
  }
  // SDL copies the pixels into the window's property; the surface only lends them.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.rgba.data()), icon.width,
                                                      icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    std::fprintf(stderr, "stardrift: warning: no window icon: %s\n", SDL_GetError());
    return false;
  }
  SDL_SetWindowIcon(window, s);
  SDL_FreeSurface(s);
  return true;
}

}  // namespace sd::sdl
