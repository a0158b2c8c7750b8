// What the desktop sees of the game's window: the area of the display it may open in and the
// icon the window list and the task bar show for it.
#pragma once

#include <SDL.h>

#include "platform/app/window_size.hpp"
#include "platform/formats/image.hpp"

namespace sd::sdl {

// The usable area of the first display (without panels and docks) and the smallest window; the
// area reads 0 x 0 when SDL does not know it.
WindowLimits window_limits(int min_width, int min_height);

// Gives the window `icon` (RGBA, straight alpha); an icon without pixels leaves the system's.
// False (with a warning) when the icon cannot be handed to SDL.
bool show_window_icon(SDL_Window* window, const Image& icon);

}  // namespace sd::sdl
