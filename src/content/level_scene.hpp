// The level scene "Lever1", which serves every level, built in code from the tuning under
// assets/tuning/ (paths.txt, enemies.txt).
#pragma once

#include <string>

#include "platform/core/world.hpp"
#include "platform/formats/cli.hpp"
#include "platform/formats/tuning_text.hpp"

namespace sd::content {

inline constexpr const char* kLevelScene = "Lever1";

// Collision layers of the level scene.
namespace layers {
inline constexpr int Ship = 8;
inline constexpr int Enemy = 9;
inline constexpr int EnemyBullet = 10;
inline constexpr int PlayerShot = 11;
inline constexpr int Pickup = 12;
inline constexpr int Area = 13;
}  // namespace layers

void build_level_scene(World& world);
// A tuning text resource ("paths", "enemies", "ship"), its warnings on stderr; empty when missing.
TuningText load_tuning(World& world, const char* name);
// Report keys of a level run, and the emitter's bullets from the pool; once per world.
void register_level_support(World& world);
// --level N and --endless set "levelgame" and "EL" before the first scene is built.
void apply_level_options(World& world, const Options& options);

}  // namespace sd::content
