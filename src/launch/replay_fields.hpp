// The game's lines in a replay's header: the level the run began with (or none, when it began
// at the menu), its mode, whether the autopilot played at the start, and the --difficulty it was
// given (or saved: it played at the saved setting), and "tips on" when it showed the first-minute
// tips (the replay then shows them too). The engine writes and reads the rest of the
// header (platform/app/replay.hpp).
#pragma once

#include <string>

#include "platform/app/replay.hpp"
#include "words/game_options.hpp"

namespace sd::launch {

// The header of a run started with these options, the game's lines included.
ReplayHeader game_replay_header(const GameOptions& options);

// Makes the options start the run the recording began with (the engine's part, then its level
// and mode where the command line gives none). False with the reason when a line of the game's
// cannot be read, or the command line contradicts the recording (another level, mode or
// --difficulty, or --autopilot, whose input the recording holds already).
bool fit_game_replay(const ReplayHeader& header, GameOptions& options, std::string* error);

// Reads the header of the input file named by the options (if it is a recording) and fits the
// options to it. False with the reason when its header is bad or does not fit; a file that
// cannot be read passes (loading the script reports it). `is_replay` tells whether the file is
// a recording.
bool fit_input_file(GameOptions& options, bool& is_replay, std::string* error);

}  // namespace sd::launch
