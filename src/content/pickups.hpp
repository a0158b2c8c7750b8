// The drop templates of the level scene: four weapon pickups, the score star and the heal
// pickup, with their pools.
#pragma once

#include "platform/core/world.hpp"

namespace sd {
class GamePlayController;
class ObjectPool;
}  // namespace sd

namespace sd::content {

void build_pickups(World& world, GamePlayController& controller, ObjectPool& pool);

}  // namespace sd::content
