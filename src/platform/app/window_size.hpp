// The size a desktop window opens with on the display it opens on.
//
// The game's view is 9:16. A first window (no size kept) is the largest 9:16 window whose height
// is at most kComfortableShare of the display's usable height and whose width is at most that
// share of its usable width, as a whole number of 9 x 16 steps, so the view fills it without
// bars. A kept size that fits the usable area opens as it was left (the player's own shape); one
// that does not (kept on a larger screen) opens at the first window's size instead, 9:16 again.
// The usable area is in the same window units as the window's size (SDL gives both in the same
// units on every video driver): on a dense display whose desktop is scaled, the window takes the
// same share of the screen as on any other. No window is smaller than the smallest one given;
// an unknown area (0 or less on a side) leaves the kept size, held to that smallest window.
#pragma once

#include "platform/app/backend.hpp"

namespace sd {

inline constexpr float kComfortableShare = 0.85f;

struct WindowLimits {
  int usable_width = 0;  // of the display, in window units; 0: unknown
  int usable_height = 0;
  int min_width = 1;  // the smallest window
  int min_height = 1;
};

// The placement the window opens with (fullscreen as wanted); its size is always kept then.
WindowPlacement opening_placement(const WindowPlacement& wanted, const WindowLimits& limits);

}  // namespace sd
