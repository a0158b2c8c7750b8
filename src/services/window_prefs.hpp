// The window's size and fullscreen state kept between runs in the preference store.
#pragma once

#include "platform/app/backend.hpp"
#include "platform/storage/prefs.hpp"

namespace sd {

// The stored placement; absent keys read as a 540 x 960 window, and stored sizes are held to
// the keys' ranges (words/pref_keys.hpp).
WindowPlacement stored_window(const Prefs& prefs);
// Keeps `placement` for the next run (only values that changed are written).
void store_window(Prefs& prefs, const WindowPlacement& placement);

}  // namespace sd
