// The main menu "Main Menu", the game's first scene: the title over the scrolling space, Play,
// Endless, Rate, settings and quit, the settings panel and the quit prompt.
#pragma once

#include "platform/core/world.hpp"
#include "words/scenes.hpp"

namespace sd::content {

void build_menu_scene(World& world);
// The attract mode's overlay in the level scene: the menu's face over the demo, and a sheet on
// top that takes every press (the first one ends the demo).
void build_attract_overlay(World& world);

}  // namespace sd::content
