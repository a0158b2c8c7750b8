// The player's ship of the level scene, authored from assets/tuning/ship.txt: the body with its
// drag component, gun controller, animations and colliders, the three guns and the three laser
// entities of the third gun; and the ship's templates (every shot, the laser's effects).
#pragma once

#include "platform/core/world.hpp"
#include "platform/formats/tuning_text.hpp"

namespace sd::content {

struct LevelTemplates;

// The shot template of every gun and level, and the laser's sparks and muzzle flare.
void make_ship_templates(World& world, const TuningText& tuning, LevelTemplates& out);
// The ship entity "Player", its guns bound to the shot templates.
Entity& build_ship(World& world, const TuningText& tuning, const LevelTemplates& templates);

}  // namespace sd::content
