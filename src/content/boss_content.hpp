// The authored boss in the level scene: its template (from the tuning "boss" and the loop
// "BossSweep" of "paths"), the scene entity that brings it in, and its run report keys.
//
// assets/tuning/boss.txt holds the plan (levels 8, 18, 28, 38, 48 and 58, after two waves,
// 2 s), the look, the body polygon, score 150, health 12000 (with the rockets and the spread
// that join when the boss comes, about 8 s of fire on level 8) and the three bullets ([bullet
// NAME] sections, pooled 40 each); without the file no level places the boss. It is tagged
// "Boss_1" (the ship dies touching it), on the enemy layer (shots and the ship meet it; the
// laser's ray stops at it without hurting it), drawn behind ordinary enemies. Every player
// projectile carries a DanControler (gun shots with speed 0), so the boss takes the damage of
// the newest projectile made.
#pragma once

#include <map>
#include <string>

#include "content/level_templates.hpp"
#include "platform/formats/json.hpp"
#include "platform/formats/tuning_text.hpp"

namespace sd::content {

// The boss template and its plan, with its three bullets taken by name from `bullets`.
void make_boss_template(World& world, const TuningText& boss, const TuningText& paths,
                        const std::map<std::string, Ref<Entity>>& bullets, LevelTemplates& out);
// "BossArrival", which places the boss in the levels of its plan.
Entity& build_boss_arrival(World& world, const LevelTemplates& templates);
// `boss` (null while no boss exists, else its health, full health and volleys fired),
// `bosses_seen` and `bosses_killed` (over the run).
void report_boss(World& world, JsonObject& report);

}  // namespace sd::content
