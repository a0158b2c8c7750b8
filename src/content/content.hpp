// The game's content: every scene builder and template, registered on a World.
//
// Build order: "Main Menu" (index 0, what a plain start opens), "MapLevel" (index 1, registered
// with the level support right before "Lever1"), "Lever1", then the demos "Core Demo" and
// "UI Demo". In every scene the run report adds the stored progress: max_level, money and items
// (protect, ulti), and the difficulty ("relaxed", "normal" or "hard": in the level scene the one
// it plays at, elsewhere the one a level started now would); on the map also map_buttons and
// map_current (the level whose button takes the marker, null once every level is won).
#pragma once

#include <string>
#include <vector>

#include "platform/core/world.hpp"

namespace sd::content {

// Registers every scene in build order.
void register_scenes(World& world);
// The scene a plain start opens.
std::string default_scene();
// Every scene register_scenes makes, in build order (what --scene takes).
std::vector<std::string> scene_names();
// Why the chosen asset folder cannot run the game (it is missing, or lacks the first level
// script, the tuning or the fonts), naming what is missing; empty when it holds them.
// `given` is the --assets value.
std::string missing_game_data(World& world, const std::string& given);

}  // namespace sd::content
