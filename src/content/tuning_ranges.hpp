// The keys of the level scene's tuning files (assets/tuning/enemies.txt, ship.txt, boss.txt and
// paths.txt), with the range of every number and the words of the texts that have few, in one
// table per kind of entry, and the check that a start runs on them: a value outside its range, a
// word not among its words, and a section, key or name=value word that no table knows are each
// an error naming the file, the line and what is known, and the run does not start. The
// autopilot's file has its table in pilot/tuning.cpp, difficulty.txt in play/difficulty.cpp.
#pragma once

#include <string>
#include <vector>

#include "platform/formats/tuning_text.hpp"
#include "platform/storage/resources.hpp"

namespace sd::content {

// One line per fault: "enemies.txt line 57: count=100000000 is outside 0 to 360", "enemies.txt
// line 69: kind=rnig is not one of fan ring spiral aimed random". Empty when all is known and fits.
std::vector<std::string> enemy_tuning_faults(const TuningText& enemies, const std::string& file = "enemies.txt");
std::vector<std::string> ship_tuning_faults(const TuningText& ship, const std::string& file = "ship.txt");
std::vector<std::string> boss_tuning_faults(const TuningText& boss, const std::string& file = "boss.txt");
std::vector<std::string> paths_tuning_faults(const TuningText& paths, const std::string& file = "paths.txt");

// The faults of the four files of the asset folder, in the order above, and of difficulty.txt
// (play/difficulty.hpp's difficulty_tuning_faults); a file that is missing adds none
// (missing_game_data says so).
std::vector<std::string> level_tuning_faults(Resources& resources);

}  // namespace sd::content
