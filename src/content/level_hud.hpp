// The level scene's health panel on the ship, its HUD and its result popups.
#pragma once

#include "platform/core/world.hpp"

namespace sd {
class GamePlayController;
class healthBar;
}  // namespace sd

namespace sd::content {

// Puts the health panel on the ship with its hit and death effects, the shield bubble and the
// collider that collects heal pickups. `bullet_hit` is the effect of an enemy bullet on the ship.
healthBar& build_ship_health(World& world, Entity& ship, Entity& bullet_hit);
// The HUD (health bar, score, level, the "Protect" and "Ultimate" buttons with their counts, the
// pause button) and the win and loss popups, wired to the panel and the controller.
void build_level_hud(World& world, healthBar& panel, GamePlayController& controller);
// Run report keys: score, health, result and popup.
void add_result_report(World& world);

}  // namespace sd::content
