// The game's content: every scene builder and template, registered on a World.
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
