// The drop templates of the level scene: four weapon pickups, the score star and the heal pickup.
#pragma once

#include "platform/core/world.hpp"

namespace sd::content {

struct LevelTemplates;

// Fills `ItemDan`, `StarDiem` and `TangMau`.
void make_pickup_templates(World& world, LevelTemplates& out);

}  // namespace sd::content
