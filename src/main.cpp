#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "content/content.hpp"
#include "content/level_scene.hpp"
#include "platform/app/app.hpp"
#include "platform/app/input_script.hpp"
#include "platform/app/replay.hpp"
#include "platform/formats/cli.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/resources.hpp"
#include "platform/sdl/sdl_backend.hpp"
#include "pilot/autopilot.hpp"
#include "pilot/balance.hpp"
#include "play/level_script.hpp"
#include "services/storage_commands.hpp"
#include "services/window_prefs.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const sd::ParseResult parsed = sd::parse_command_line(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "stardrift: %s\n%s", parsed.error.c_str(), sd::usage_text());
    return 2;
  }
  sd::Options opt = parsed.options;
  if (opt.help) {
    std::fputs(sd::usage_text(), stdout);
    std::string scenes;
    for (const std::string& name : sd::content::scene_names()) scenes += (scenes.empty() ? "" : ", ") + ("\"" + name + "\"");
    std::printf("scenes: %s\n", scenes.c_str());
    return 0;
  }
  if (opt.version) {
    std::printf("stardrift %s\n", STARDRIFT_VERSION);
    return 0;
  }
  if (opt.balance) return sd::pilot::run_balance(opt);
  // A recording names the seed, level and mode it began with: the run starts the same way.
  bool replay = false;
  if (std::string why; !sd::fit_input_file(opt, replay, &why)) {
    std::fprintf(stderr, "[error] %s\n", why.c_str());
    return 2;
  }

  sd::World world;
  world.make_current();
  world.service<sd::LaunchOptions>().options = opt;
  if (const auto code = sd::start_storage(world, opt)) return *code;
  if (const std::string missing = sd::content::missing_game_data(world, opt.assets_dir); !missing.empty()) {
    std::fprintf(stderr, "stardrift: %s\n", missing.c_str());
    return 1;
  }
  if (opt.level) {
    const int last = sd::last_level_script(world.service<sd::Resources>());
    if (*opt.level > last) {
      std::fprintf(stderr, "stardrift: --level needs a level from 1 to %d (the level scripts in %s), not %d\n%s", last,
                   world.service<sd::Resources>().folder().c_str(), *opt.level, sd::usage_text());
      return 2;
    }
  }
  if (opt.seed) world.random().seed_with(*opt.seed);
  sd::content::register_scenes(world);
  sd::content::apply_level_options(world, opt);
  std::string first = opt.scene.empty() ? sd::content::default_scene() : opt.scene;
  if (opt.scene.empty() && (opt.level || opt.endless)) first = sd::content::kLevelScene;
  if (!world.load_scene(first)) {
    std::fprintf(stderr, "stardrift: no scene named '%s'\n", first.c_str());
    return 2;
  }
  if (!opt.input_file.empty() && !sd::install_input_file(world, opt.input_file)) return 2;
  // Input sources in order: the backend and the script (the player's), the autopilot, then the
  // recorder, which counts the pilot's input as the player's only while the pilot plays.
  if (!opt.record_file.empty()) {
    if (std::string why; !world.service<sd::InputRecorder>().open(opt.record_file, sd::ReplayHeader::of(opt), &why)) {
      std::fprintf(stderr, "stardrift: %s\n", why.c_str());
      return 2;
    }
    sd::install_recorder_snapshot(world);
  }
  sd::pilot::Autopilot& pilot = sd::pilot::install_autopilot(world);
  pilot.replaying = replay;
  if (opt.autopilot) pilot.set_role(sd::pilot::Role::Player);
  if (!opt.record_file.empty())
    sd::install_recorder_writer(world, [](sd::World& w) { return w.service<sd::pilot::Autopilot>().plays_as_player(); });
  std::unique_ptr<sd::Backend> backend;
  if (opt.headless && !opt.screenshot_file.empty())
    backend = sd::sdl::make_offscreen_backend(opt);
  else if (opt.headless)
    backend = std::make_unique<sd::HeadlessBackend>();
  else {
    // The window's size and fullscreen state come from the last run; --fullscreen and
    // --windowed choose for this run only.
    sd::WindowPlacement placement = sd::stored_window(world.service<sd::Prefs>());
    if (opt.fullscreen) placement.fullscreen = *opt.fullscreen;
    backend = sd::sdl::make_window_backend(
        opt, placement, [&world](const sd::WindowPlacement& p) { sd::store_window(world.service<sd::Prefs>(), p); });
  }
  const int code = sd::run_loop(world, *backend, opt);
  if (auto* recorder = world.find_service<sd::InputRecorder>()) recorder->finish(world.time().frame_count);
  return code;
}
