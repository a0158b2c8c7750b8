// The range of every number of the enemy tuning file (assets/tuning/enemies.txt), in one table
// per kind of entry, and the check that a start runs on it: a value outside its range is an
// error naming the file, the line, the value and the range, and the run does not start.
#pragma once

#include <string>
#include <vector>

#include "platform/formats/tuning_text.hpp"

namespace sd::content {

// One line per number outside its range (or a word that should be a number and is not):
// "enemies.txt line 57: count=100000000 is outside 0 to 360". Empty when every number fits.
std::vector<std::string> enemy_tuning_faults(const TuningText& enemies, const std::string& file = "enemies.txt");

}  // namespace sd::content
