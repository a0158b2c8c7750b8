// The game's content: every scene builder and template, registered on a World.
#pragma once

#include <string>

#include "platform/core/world.hpp"

namespace sd::content {

// Registers every scene in build order.
void register_scenes(World& world);
// The scene a plain start opens.
std::string default_scene();

}  // namespace sd::content
