// Writes the application's icon as a PNG, drawn by the art catalogue (the game's window shows the
// same drawing): `stardrift_icon OUT.png [SIZE]`.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "content/art/art.hpp"
#include "platform/sdl/png_file.hpp"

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
  std::string why;
  if (!sd::sdl::save_png(sd::art::app_icon(size), argv[1], &why)) {
    std::fprintf(stderr, "stardrift: error: cannot write %s: %s\n", argv[1], why.c_str());
    return 1;
  }
  return 0;
}
