#include "launch/launch.hpp"

#include "launch/command_line.hpp"
#include "launch/replay_fields.hpp"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "content/content.hpp"
#include "content/level_scene.hpp"
#include "content/soundtrack_songs.hpp"
#include "content/tuning_ranges.hpp"
#include "launch/storage_commands.hpp"
#include "pilot/autopilot.hpp"
#include "pilot/tuning.hpp"
#include "platform/app/app.hpp"
#include "platform/app/input_script.hpp"
#include "platform/app/replay.hpp"
#include "platform/storage/background_writer.hpp"
#include "platform/storage/data_folder.hpp"
#include "platform/storage/files.hpp"
#include "platform/storage/folders.hpp"
#include "platform/storage/resources.hpp"
#include "play/level_script.hpp"

namespace sd::launch {

using content::apply_level_options;
using content::default_scene;
using content::level_tuning_faults;
using content::missing_game_data;
using content::register_scenes;

std::string refused_outputs(const Options& opt) {
  DataFolder chosen;
  chosen.choose(opt.data_dir);
  const std::string data = chosen.path().empty() ? std::string{} : folders::location(chosen.path());
  const std::string input = opt.input_file.empty() ? std::string{} : folders::location(opt.input_file);
  const std::pair<const char*, const std::string*> outputs[] = {{"--record", &opt.record_file},
                                                                {"--report", &opt.report_file},
                                                                {"--screenshot", &opt.screenshot_file},
                                                                {"--sound", &opt.sound_file}};
  for (const auto& [option, file] : outputs) {
    if (file->empty()) continue;
    const std::string at = folders::location(*file);
    if (!data.empty() && (at == data || at.rfind(data + "/", 0) == 0))
      return std::string(option) + " " + *file + " is in the data folder " + chosen.path() +
             ", where the saved progress is kept; name a file elsewhere";
    if (!input.empty() && at == input)
      return std::string(option) + " " + *file + " is the --input file of this run; name another file";
  }
  return {};
}

std::optional<int> prepare_game(World& world, const GameOptions& opt, bool replaying) {
  world.make_current();
  // The storage tests' fault plan is refused whole rather than half understood.
  if (const std::string bad_plan = files::fault_plan_problem(); !bad_plan.empty()) {
    std::fprintf(stderr, "stardrift: error: %s\n", bad_plan.c_str());
    return 2;
  }
  if (const std::string refused = refused_outputs(opt); !refused.empty()) {
    std::fprintf(stderr, "stardrift: error: %s\n", refused.c_str());
    return 2;
  }
  world.service<LaunchOptions>().options = opt;
  world.service<GameLaunch>().options = opt;
  // Saves are written by the background writer: a frame that saves does not wait on the disk.
  // A run that logs its writes for the crash test saves every change where it is made.
  files::BackgroundWriter::instance().set_enabled(!files::fault_plan_logs_writes());
  if (const auto code = start_storage(world, opt)) return *code;
  if (const std::string missing = missing_game_data(world, opt.assets_dir); !missing.empty()) {
    std::fprintf(stderr, "stardrift: error: %s\n", missing.c_str());
    return 1;
  }
  // Tuning numbers out of their ranges stop the start, as missing tuning files do.
  {
    std::vector<std::string> faults = level_tuning_faults(world.service<Resources>());
    if (const auto pilot = world.service<Resources>().text("pilot"))
      for (std::string& f : pilot::pilot_tuning_faults(parse_tuning(*pilot))) faults.push_back(std::move(f));
    for (const std::string& f : faults) std::fprintf(stderr, "stardrift: error: %s\n", f.c_str());
    if (!faults.empty()) return 1;
  }
  if (opt.level) {
    const int last = last_level_script(world.service<Resources>());
    if (*opt.level > last) {
      std::fprintf(stderr,
                   "stardrift: error: --level needs a level from 1 to %d (the level scripts in %s), not %d "
                   "(stardrift --help lists the options)\n",
                   last, world.service<Resources>().folder().c_str(), *opt.level);
      return 2;
    }
  }
  if (opt.seed) world.random().seed_with(*opt.seed);
  register_scenes(world);
  content::install_soundtrack(world);
  apply_level_options(world, opt);
  std::string first = opt.scene.empty() ? default_scene() : opt.scene;
  if (opt.scene.empty() && (opt.level || opt.endless)) first = kLevelScene;
  if (!world.load_scene(first)) {
    std::fprintf(stderr, "stardrift: error: no scene named '%s'\n", first.c_str());
    return 2;
  }
  if (!opt.input_file.empty() && !install_input_file(world, opt.input_file)) return 2;
  // Input sources in order: the backend and the script (the player's), the autopilot, then the
  // recorder, which counts the pilot's input as the player's only while the pilot plays.
  if (!opt.record_file.empty()) {
    if (std::string why; !world.service<InputRecorder>().open(opt.record_file, game_replay_header(opt), &why)) {
      std::fprintf(stderr, "stardrift: error: %s\n", why.c_str());
      return 2;
    }
    install_recorder_snapshot(world);
  }
  pilot::Autopilot& pilot = pilot::install_autopilot(world);
  pilot.replaying = replaying;
  if (opt.autopilot) pilot.set_role(pilot::Role::Player);
  if (!opt.record_file.empty())
    install_recorder_writer(world, [](World& w) { return w.service<pilot::Autopilot>().plays_as_player(); });
  return std::nullopt;
}

}  // namespace sd::launch
