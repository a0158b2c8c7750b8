// What the difficulty changes in play, and which one a level plays at.
//
// assets/tuning/difficulty.txt holds a section per difficulty ([relaxed], [normal], [hard]), each
// with three numbers: hit_damage, the health an enemy bullet or a ram costs the ship (of its 100);
// fire_period_scale, which multiplies the time between two bursts of an enemy (the ordinary
// enemies' fire period, the boss-class volleys' period and the authored boss's volley period);
// and bullet_speed_scale, which multiplies the speed of every enemy bullet. Normal is the game's
// own rules (35, 1, 1): a product with exactly 1 is the number itself, so a Normal run is the
// run it always was.
//
// The level scene reads the difficulty once as it is built (`start_level_difficulty`): the one
// `--difficulty` names for the run, else the saved setting. LevelDifficulty keeps it and its
// rules for the level's whole life, so a change of the setting never reaches a level in play;
// the health panel, the enemies, their bullets and the boss read the rules from it. A world that
// builds no level scene (a test's own) plays Normal.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/core/world.hpp"
#include "platform/formats/tuning_text.hpp"
#include "words/difficulty.hpp"

namespace sd {

struct DifficultyRules {
  float hit_damage = 35.f;         // health points an enemy bullet or a ram costs
  float fire_period_scale = 1.f;   // times the enemies' time between bursts
  float bullet_speed_scale = 1.f;  // times the enemy bullets' speed
};

// The rules of each difficulty, by difficulty_index.
using DifficultyTable = std::array<DifficultyRules, 3>;

// The difficulty of the level in play and its rules.
struct LevelDifficulty : Service {
  Difficulty level = Difficulty::Normal;
  DifficultyRules rules;
};

// The difficulty a level started now plays at: the run's --difficulty, else the saved setting.
Difficulty chosen_difficulty(World& world);

// One line per fault of difficulty.txt, each naming the file, the line and what is known: a
// number outside its range or more than one number, a section or key the file does not have, a
// section or key given twice, a section missing (named at the file's last line) and a key a
// section lacks (at its header). Empty when the file is whole and every value fits.
std::vector<std::string> difficulty_tuning_faults(const TuningText& text, const std::string& file = "difficulty.txt");

// The rules of the three sections; what a section lacks, or holds out of its range, stays the
// Normal rules' (the start refuses such a file before a level reads it).
DifficultyTable read_difficulty_table(const TuningText& text);

// Sets LevelDifficulty from the chosen difficulty and the table of the asset folder's
// difficulty.txt: what the level scene does as it is built.
void start_level_difficulty(World& world);

}  // namespace sd
