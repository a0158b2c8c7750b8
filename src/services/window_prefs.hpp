// The window's size and fullscreen state kept between runs in the preference store.
#pragma once

#include "platform/app/backend.hpp"
#include "platform/storage/prefs.hpp"

namespace sd {

// The stored placement; stored sizes are held to the keys' ranges (words/pref_keys.hpp). With
// neither side stored the size is not kept (size_kept false: the window backend opens the
// display's comfortable size); a side missing beside a stored one reads as 540 or 960.
WindowPlacement stored_window(const Prefs& prefs);
// Keeps `placement` for the next run (only values that changed are written).
void store_window(Prefs& prefs, const WindowPlacement& placement);

}  // namespace sd
