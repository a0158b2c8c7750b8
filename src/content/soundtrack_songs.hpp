// The soundtrack's songs: assets/music/NAME.song for every theme (menu, level_1 to level_3, boss,
// endless, win, loss), compiled once per run and handed to the Soundtrack service.
//
// In a run that is heard the songs are rendered on a thread of their own, so the launch and the
// first frame do not wait for them; the soundtrack takes them at the start of the first frame
// after they are ready and starts the theme it was asked for. A run that is not heard compiles
// them at once, lengths only. The browser build, which has no threads, renders one song a frame
// from its second frame on, the menu's first. A song that does not compile is named on stderr,
// and its theme stays silent.
#pragma once

#include "platform/core/world.hpp"

namespace sd::content {

void install_soundtrack(World& world);
// The file name of each theme's song (Theme order); empty for None.
const char* theme_song(int theme);

}  // namespace sd::content
