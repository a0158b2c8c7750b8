// Writes the application's icon as a PNG, drawn by the art catalogue: `stardrift_icon OUT.png [SIZE]`.
#include <cstdio>
#include <cstdlib>
#include <string>

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_image.h>

#include "content/art/art.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: stardrift_icon OUT.png [SIZE]\n");
    return 2;
  }
  const int size = argc > 2 ? std::atoi(argv[2]) : 256;
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "stardrift: error: icon size %s is not 16 to 1024\n", argv[2]);
    return 2;
  }
  sd::Image icon = sd::art::app_icon(size);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.width, icon.height, 32, icon.width * 4,
                                                      SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    std::fprintf(stderr, "stardrift: error: %s\n", SDL_GetError());
    return 1;
  }
  const bool ok = IMG_SavePNG(s, argv[1]) == 0;
  if (!ok) std::fprintf(stderr, "stardrift: error: cannot write %s: %s\n", argv[1], IMG_GetError());
  SDL_FreeSurface(s);
  return ok ? 0 : 1;
}
