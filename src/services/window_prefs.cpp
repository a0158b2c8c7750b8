#include "services/window_prefs.hpp"

#include <algorithm>

#include "words/pref_keys.hpp"

namespace sd {

WindowPlacement stored_window(const Prefs& prefs) {
  WindowPlacement p;
  p.width = keys::read(prefs, keys::WindowWidth);
  p.height = keys::read(prefs, keys::WindowHeight);
  p.fullscreen = keys::read(prefs, keys::Fullscreen) != 0;
  p.size_kept = prefs.has(keys::WindowWidth.name) || prefs.has(keys::WindowHeight.name);
  return p;
}

void store_window(Prefs& prefs, const WindowPlacement& placement) {
  prefs.set_int(keys::WindowWidth.name, std::clamp(placement.width, keys::WindowWidth.min, keys::WindowWidth.max));
  prefs.set_int(keys::WindowHeight.name, std::clamp(placement.height, keys::WindowHeight.min, keys::WindowHeight.max));
  prefs.set_int(keys::Fullscreen.name, placement.fullscreen ? 1 : 0);
}

}  // namespace sd
