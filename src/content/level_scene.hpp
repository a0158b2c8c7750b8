// The level scene "Lever1", which serves every level, built in code from the tuning under
// assets/tuning/ (paths.txt, enemies.txt).
//
// The two tuning files a designer edits: paths.txt (the spawner's position; the path groups
// "PathsEnemy 0" to "PathsEnemy 5", the free flights "PathsEnemyAuto", the boss-class loops
// "PathBoss" and the authored boss's "BossSweep", each a list of `path = x y x y ...` lines) and
// enemies.txt (enemy bullets with look, speed and radius; enemy templates 0 to 21 with score,
// collider, the three volley bullets of boss-class ones, and bullet groups whose emitter patterns
// read `kind=fan bullet=NAME count=5 arc=60 ...`, patterns separated by `|`). Paths become
// WaypointPath components on scene entities, which the gameplay controller copies into its path
// library. Only the layer pairs the game needs meet; the enemy-bullet layer is a swarm layer.
// Each build first reads the difficulty the level plays at, with its rules from difficulty.txt
// (play/difficulty.hpp), and keeps it for the level's life.
//
// The run report of a level adds level, mode, wave, dem, tong, enemies_active,
// enemy_bullets_active (kept by EnemyBulletCount as bullets come and go, never by a scan),
// enemy_bullets_peak, pooled_by_template, rockets_fired (RocketCount, over the run), boss (null,
// or health, max and volleys of the current one), bosses_seen and bosses_killed (BossTally).
// `--level N` or `--endless` store "levelgame" and "EL" and open "Lever1".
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
