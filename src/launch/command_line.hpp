// The game's command line: the engine's options and the game's own (which level, which mode,
// the autopilot, the balance report, the commands that run instead of the game).
#pragma once

#include <string>
#include <vector>

#include "words/game_options.hpp"

namespace sd::launch {

struct ParseResult {
  GameOptions options;
  std::string error;  // empty on success
};

ParseResult parse_command_line(const std::vector<std::string>& args);
// The help: every option with its value and range.
const char* usage_text();
// Every option the help lists, in its order.
std::vector<std::string> option_names();

}  // namespace sd::launch
