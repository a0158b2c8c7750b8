// The player's ship of the level scene, authored from assets/tuning/ship.txt: the body with its
// drag component, gun controller, animations and colliders, the three guns, every shot template
// and the three laser entities of the third gun.
#pragma once

#include <vector>

#include "platform/core/world.hpp"
#include "platform/formats/tuning_text.hpp"
#include "services/object_pool.hpp"

namespace sd::content {

struct ShipBuild {
  Entity* ship = nullptr;
  // Templates the pool should make ahead, with how many.
  std::vector<ObjectPool::PreloadEntry> preload;
};

ShipBuild build_ship(World& world, const TuningText& tuning);

}  // namespace sd::content
