// The level scene "Lever1", which serves every level, built in code from the tuning under
// assets/tuning/ (paths.txt, enemies.txt).
#pragma once

#include <string>

#include "platform/core/world.hpp"
#include "platform/formats/tuning_text.hpp"
#include "words/game_options.hpp"
#include "words/layers.hpp"
#include "words/scenes.hpp"

namespace sd::content {

void build_level_scene(World& world);
// A tuning text resource ("paths", "enemies", "ship"), its warnings on stderr; empty when missing.
TuningText load_tuning(World& world, const char* name);
// Report keys of a level run, and the emitter's bullets from the pool; once per world.
void register_level_support(World& world);
// --level N and --endless set "levelgame" and "EL" before the first scene is built.
void apply_level_options(World& world, const GameOptions& options);

}  // namespace sd::content
