// The command line's engine part: the options every run of the engine takes (how it is shown,
// for how long, with what seed, where its files are), and a parser that a program extends with
// rows of its own (the game's options live with the game).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sd {

struct Options {
  bool headless = false;
  std::optional<long long> frames;  // stop after this many frames
  std::string scene;                // first scene; empty: the game's default
  std::optional<std::uint64_t> seed;
  std::string data_dir;         // empty: the platform's per-user data folder
  std::string assets_dir;       // empty: found relative to the executable
  std::string input_file;       // scripted input to replay
  std::string report_file;      // JSON run report written on exit
  std::string screenshot_file;  // PNG of the window after the last frame
  std::string record_file;      // the run's input written as a replay script
  std::string sound_file;       // a headless run's mixed sound, as WAV
  bool help = false;
  bool version = false;
  std::optional<bool> fullscreen;  // --fullscreen or --windowed: this run only; unset: as stored

  // Whether anything of the run is seen: a window, or a headless run's screenshot. Runs that
  // draw nothing can keep images to their sizes.
  bool draws_pictures() const { return !headless || !screenshot_file.empty(); }
  // Whether anything of the run is heard: a window's sound card, or a headless run's --sound.
  bool makes_sound() const { return !headless || !sound_file.empty(); }
};

// One option as the help lists it: its name, its value's name (none for a switch) and what it
// does, its range included.
struct OptionInfo {
  const char* name;
  const char* value;
  const char* help;
};

// Options a program adds to the engine's: their rows (listed after the engine's, in order) and
// the reader of one of them, given its value (empty for a switch); false with the reason in
// `error` when the value is wrong.
struct MoreOptions {
  std::span<const OptionInfo> rows;
  std::function<bool(const std::string& name, const std::string& value, std::string& error)> take;
};

// Reads `args` into `out` and the added options through `more`. Empty on success, else the
// reason the command line cannot be run.
std::string parse_command_line(const std::vector<std::string>& args, Options& out, const MoreOptions& more = {});
// The help: every option with its value and range, the engine's and then the added ones.
std::string usage_text(std::span<const OptionInfo> more = {});
// Every option the help lists, in its order.
std::vector<std::string> option_names(std::span<const OptionInfo> more = {});

}  // namespace sd
