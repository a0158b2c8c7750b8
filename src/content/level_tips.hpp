// The level scene's first-minute tips (frontend/tips.hpp): their canvases and pictures, and the
// READY beat's hold on the first wave.
//
// Built only where tips may show (tips_wanted). The play tips have a canvas of their own (order
// 15: over the HUD and the boss bar, under the popups, so the pause covers them); the stars'
// note another (order 21, over the result popups). Nothing of them takes a press.
#pragma once

#include "platform/core/world.hpp"

namespace sd {
class SpawnEnemyPath;
}  // namespace sd

namespace sd::content {

// Builds the tips of a level and, when READY is still to be seen, holds the spawner's first wave
// as long as READY shows.
void build_level_tips(World& world, SpawnEnemyPath& spawner);
// Run report keys: tips_shown, the tips shown in this run in the order they came (in every
// scene), and in a level that has tips, tips_on_screen: those showing at the run's end.
void add_tips_report(World& world);

}  // namespace sd::content
