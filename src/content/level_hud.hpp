// The level scene's health panel on the ship, its HUD and its result popups.
//
// The HUD canvas (order 5): the health bar, LEVEL and SCORE at the top, the pause button top
// right, "Protect" and "Ultimate" in the bottom corners with icon and count (all under
// "Controls", the controller's youwon), the health number beside the bar (HealthNumber). The row
// under the bar reads LEVEL n WAVE w/m (WaveProgress), or in endless mode ("EL" not 0 when the HUD
// is built) ENDLESS WAVE n, written by WaveCounter. The boss-class bar (its own canvas, order 10)
// sits below that row; the boss warning (BossBanner, canvas order 15) across the upper screen.
// Each frame the two item buttons' rectangles become the ship's keep-out rectangles
// (PlayerCs::keep_out), grown by the ship's half size, so the ship never covers them. The popup canvas (order 20) holds
// "PopupWin", "PopupLost" and "PopupPause", each behind a dimming backdrop larger than the view that also keeps presses
// from the HUD. The run report adds score, health, result ("running", "won", "lost"), popup (the open one's name, or
// null) and ship (x, y, and the half sizes max_x, max_y the band is cut from; null once the ship is gone) and hud
// (wave, waves, health, boss_warnings, boss_warning: what the HUD shows). The HUD's pause (P, Start), shield (Shift, B)
// and ultimate (Space, A) buttons have shortcuts and are kept out of the keyboard focus, so arrows in play only steer;
// RESUME has P and Start too.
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
