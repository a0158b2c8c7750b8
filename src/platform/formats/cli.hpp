// The command line of the game binary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sd {

struct Options {
  bool headless = false;
  std::optional<long long> frames;  // stop after this many frames
  std::string scene;                // first scene; empty: the game's default
  std::optional<int> level;         // --level N: play level N directly
  bool endless = false;
  std::optional<std::uint64_t> seed;
  std::string data_dir;             // empty: the platform's per-user data folder
  std::string assets_dir;           // empty: found relative to the executable
  std::string input_file;           // scripted input to replay
  std::string report_file;          // JSON run report written on exit
  std::string screenshot_file;      // PNG of the window after the last frame
  bool check_levels = false;
  bool show_progress = false;
  bool autopilot = false;           // the autopilot plays from the start (F2 switches it)
  std::string record_file;          // the run's input written as a replay script
  // The campaign balance report: --balance [--levels A-B] [--runs K] [--jobs J] [--seed N]
  // --report FILE.
  bool balance = false;
  int levels_from = 1, levels_to = 60;
  bool levels_given = false;
  int runs = 1;
  int jobs = 0;                     // campaigns at once; 0: the tool chooses
  bool help = false;
  bool version = false;
  std::optional<bool> fullscreen;   // --fullscreen or --windowed: this run only; unset: as stored
  bool test_keys = false;           // the level's testing keys (gun level and gun choice)

  // Whether anything of the run is seen: a window, or a headless run's screenshot. Runs that
  // draw nothing can keep images to their sizes.
  bool draws_pictures() const { return !headless || !screenshot_file.empty(); }
};

struct ParseResult {
  Options options;
  std::string error;  // empty on success
};

ParseResult parse_command_line(const std::vector<std::string>& args);
// The help: every option with its value and range.
const char* usage_text();
// Every option the help lists, in its order.
std::vector<std::string> option_names();

}  // namespace sd
