// The main menu "Main Menu", the game's first scene: the title over the scrolling space, Play,
// Endless, Rate, settings and quit, the settings panel and the quit prompt.
//
// The scene: the level's scrolling scenery, a hovering ship, and one canvas (order 10) with the
// title logo (a slow pulse), the tagline, PLAY and ENDLESS, round RATE, SETTINGS and QUIT buttons,
// the best score and the coins (read when the menu is built), then the settings panel and the quit
// prompt, each behind a dimming backdrop (a tap on the settings backdrop closes the panel). The
// face (title to coins) is menu_face, which the attract mode's overlay builds too.
#pragma once

#include "platform/core/world.hpp"
#include "words/scenes.hpp"

namespace sd::content {

void build_menu_scene(World& world);
// The attract mode's overlay in the level scene: the menu's face over the demo, and a sheet on
// top that takes every press (the first one ends the demo).
void build_attract_overlay(World& world);

}  // namespace sd::content
