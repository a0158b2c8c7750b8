// The level scene's health panel on the ship, its HUD and its result popups.
#pragma once

#include "platform/core/world.hpp"

namespace sd {
class GamePlayController;
class healthBar;
}  // namespace sd

namespace sd::content {

struct LevelTemplates;

// The effect templates of the ship's panel and the ultimate: ExplosionPlayer, ExplosionLost,
// ShieldSpark and UltimateWave.
void make_hud_templates(World& world, LevelTemplates& out);
// Puts the health panel on the ship with its hit and death effects (the templates'
// ExplosionDinhDan, ExplosionPlayer, ExplosionLost), the shield bubble and the collider that
// collects heal pickups.
healthBar& build_ship_health(World& world, Entity& ship, const LevelTemplates& templates);
// The HUD (health bar, score, level, the "Protect" and "Ultimate" buttons with their counts, the
// pause button) and the win and loss popups, wired to the panel and the controller.
void build_level_hud(World& world, healthBar& panel, GamePlayController& controller, const LevelTemplates& templates);
// Run report keys: score, health, result and popup.
void add_result_report(World& world);

}  // namespace sd::content
