// The main menu "Main Menu", the game's first scene: the title over the scrolling space, Play,
// Endless, Rate, settings and quit, the settings panel and the quit prompt.
#pragma once

#include "platform/core/world.hpp"

namespace sd::content {

inline constexpr const char* kMenuScene = "Main Menu";

void build_menu_scene(World& world);

}  // namespace sd::content
