// The player's ship of the level scene, authored from assets/tuning/ship.txt: the body with its
// drag component, gun controller, animations and colliders, the three guns and the three laser
// entities of the third gun; and the ship's templates (every shot, the laser's effects).
//
// The ship "Player" (tag "Player", layer 8, a trigger circle, animator states "player" and
// "player1") carries PlayerCs, GunController, the "Eat" collector child and the inactive "bullet"
// child that a boss-class enemy's loop switches on: the DanRocket launcher and, on its child
// "Spread", the BulletPlayer emitter with gun 0's three shots as its kinds. Guns: 0 a spread of
// straight shots, 1 spinning blades, 2 the laser with three laser entities. The "Rocket" template
// (tag "BulletPlayer", BullPlay3Cs for enemies, DanControler for its flight, ReturnOutsideView, an
// additive "Exhaust" child) and every shot are preloaded in the pool. ship.txt sets the follow
// rate, gun periods, shot speeds, damage and radii, the laser's damage, widths and length, the
// rocket's speed, damage and radius, and the emitter's status and id (3 and 1: a three-shot fan
// whose outer pair leans out). The numbers were chosen with a pilot that follows the lowest enemy
// at finger speed (tests/play/level_play_test.cpp): it clears level 1 with the first gun in
// about 25 s.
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
