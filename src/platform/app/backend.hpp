// The interface every backend implements: what happens around World::frame (input before it,
// drawing after it). The headless backend is beside it; real ones live in their own folders
// (platform/sdl/).
#pragma once

#include <string>

#include "platform/core/world.hpp"

namespace sd {

// A window's size and whether it fills its screen: what a window backend opens with and reports
// when the player changes it.
struct WindowPlacement {
  int width = 540;  // of the window when it is not fullscreen, in the system's window units
  int height = 960;
  bool fullscreen = false;
  // False when no size was kept for this game: the window opens at the largest size that fits
  // the display comfortably (platform/app/window_size.hpp).
  bool size_kept = true;
  bool operator==(const WindowPlacement&) const = default;
};

// What a backend does around World::frame: input before it, drawing after it.
class Backend {
public:
  virtual ~Backend() = default;
  virtual bool open(World&) { return true; }
  // Frame step 1: begins the frame's input state (Input::begin_frame) and fills it with the
  // backend's events. Returns false when the user closed the game.
  virtual bool poll(World&) = 0;
  // Unscaled seconds the coming frame covers.
  virtual float frame_seconds() = 0;
  // Frame step 9.
  virtual void present(World&) {}
  virtual bool save_screenshot(World&, const std::string& /*png_path*/) { return false; }
  virtual const char* name() const = 0;
};

}  // namespace sd
