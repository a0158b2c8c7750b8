// The autopilot's tuning, read from assets/tuning/pilot.txt (the file documents every value).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/world.hpp"
#include "platform/formats/tuning_text.hpp"

namespace sd::pilot {

// When a skill model presses the shield and the ultimate: never; only when the screen fills
// (the crowd of [items] near the ship; the shield then also needs a hit it cannot dodge); or as
// the expert does (the shield for a hit it cannot dodge, the ultimate for that or a crowd).
enum class ItemUse : std::uint8_t { Never, Crowded, Always };

// How well the pilot plays, from [model NAME]: the expert is the autopilot at its best; the
// others stand in for people, who see late, move their finger at a limited speed and err.
struct SkillModel {
  std::string name = "expert";
  float reaction = 0.f;      // seconds: it plays on what it saw this long ago
  float finger_speed = 0.f;  // world units a second the steering point may move (0: no limit)
  float horizon = 0.6f;      // seconds ahead that bullets are foreseen
  float aim_noise = 0.f;     // units: the line of fire is off by up to this much
  float dodge_noise = 0.f;   // units: the chosen point is off by up to this much
  float noise_every = 0.5f;  // seconds between two new draws of the noise
  bool pickups = true;       // it goes out of its way for pickups
  ItemUse items = ItemUse::Always;
  float mistakes = 0.f;         // chance a second of a wrong move
  float mistake_seconds = 0.f;  // how long a wrong move lasts
  int attention = 0;            // the enemy bullets nearest the ship that it heeds (0: all)
};

// The models `--pilot` names, in the order of the help.
inline constexpr const char* kSkillModels[] = {"casual", "steady", "expert"};

struct PilotTuning {
  // [steer]
  float follow_rate = 24.f;  // how fast the ship follows the drag: speed x frame time of the gap a frame
  float horizon = 0.6f;      // seconds ahead that bullets are foreseen
  int step_frames = 3;       // frames between two foreseen moments, after the first four
  Vec2 area_min{-2.6f, -4.55f}, area_max{2.6f, 0.6f};  // where the pilot steers the ship to
  float prefer_y = -3.2f;                              // the height it keeps when nothing else counts
  float margin = 0.2f;                                 // clearance it likes between the ship and a bullet
  Vec2 press_at{360.f, 800.f};                         // where the steering finger goes down (reference canvas)
  // [weights]
  float w_hit = 2000.f;   // a foreseen hit
  float w_near = 60.f;    // a bullet closer than the margin
  float w_ram = 1.f;      // enemy bodies count as bullets times this
  float w_aim = 2.5f;     // per unit off the line of fire under the enemy aimed at
  float w_height = 0.8f;  // per unit away from prefer_y
  float w_move = 0.4f;    // per unit the target moves from the last one
  float w_edge = 3.f;     // per unit into the last half unit at either side
  float w_pickup = 12.f;  // a pickup on the way (times its value)
  float star_value = 1.f, heal_value = 1.5f, weapon_value = 0.6f, level_up_value = 1.5f;
  float shot_speed = 10.f;  // the pilot leads moving enemies by the time its shots take
  // [items]
  float shield_when = 0.35f;  // seconds before a foreseen hit that the shield goes up
  int crowd = 30;             // enemy bullets within crowd_radius that make it use the ultimate
  float crowd_radius = 2.5f;
  float untouchable_seconds = 5.f;  // how long the ship blinks after a hit or holds a shield
  // [flow]
  int attempts = 3;             // tries of one level before the pilot gives it up
  float give_up_after = 480.f;  // seconds of one attempt before it restarts the level
  int shop_cap = 10;            // the balance buying rule keeps at most this many of each item
  int shop_reserve = 2;         // shields and ultimates it keeps in stock before it buys power
  float popup_wait = 0.5f;      // seconds a popup is shown before the pilot presses its button
  // [model casual], [model steady], [model expert]
  std::vector<SkillModel> models;
};

// The model named `name` of the tuning (the default expert when the file has no such section).
SkillModel skill_model(const PilotTuning& tuning, const std::string& name);

// One line per number of pilot.txt outside its range ("pilot.txt line 3: horizon = 0 is
// outside 0.05 to 10") and per section or key the file does not have, checked at the start like
// the level scene's files. Empty when all is known and fits.
std::vector<std::string> pilot_tuning_faults(const TuningText& text, const std::string& file = "pilot.txt");
// Reads the sections of a parsed tuning text over the defaults; warnings name bad values.
PilotTuning read_pilot_tuning(const TuningText& text, std::vector<std::string>* warnings);
// The tuning resource "pilot" of the world's asset folder (defaults, with a warning, when missing).
PilotTuning load_pilot_tuning(World& world);

}  // namespace sd::pilot
