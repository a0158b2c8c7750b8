// The authored boss in the level scene: its template (from the tuning "boss" and the loop
// "BossSweep" of "paths"), the scene entity that brings it in, and its run report keys.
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
