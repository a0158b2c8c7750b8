// The level map scene "MapLevel": 60 level buttons along a winding path in a vertical scroll
// view over a star chart that follows the scroll, the coin balance, the back button and the
// item shop.
#pragma once

#include "platform/core/world.hpp"
#include "words/scenes.hpp"

namespace sd::content {

inline constexpr int kMapLevels = 60;

void build_map_scene(World& world);
// Registers "MapLevel". Its build index must be 1: the map reloads that index after growing
// the list file.
void register_map_scene(World& world);

}  // namespace sd::content
