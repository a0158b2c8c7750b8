#include "services/window_prefs.hpp"

#include <algorithm>

#include "words/pref_keys.hpp"

namespace sd {

WindowPlacement stored_window(const Prefs& prefs) {
  WindowPlacement p;
  p.width = std::clamp(keys::read(prefs, keys::WindowWidth), keys::kWindowWidthMin, keys::kWindowSideMax);
  p.height = std::clamp(keys::read(prefs, keys::WindowHeight), keys::kWindowHeightMin, keys::kWindowSideMax);
  p.fullscreen = keys::read(prefs, keys::Fullscreen) != 0;
  return p;
}

void store_window(Prefs& prefs, const WindowPlacement& placement) {
  prefs.set_int(keys::WindowWidth.name, std::clamp(placement.width, keys::kWindowWidthMin, keys::kWindowSideMax));
  prefs.set_int(keys::WindowHeight.name, std::clamp(placement.height, keys::kWindowHeightMin, keys::kWindowSideMax));
  prefs.set_int(keys::Fullscreen.name, placement.fullscreen ? 1 : 0);
}

}  // namespace sd
