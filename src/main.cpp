#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "content/art/art.hpp"
#include "content/content.hpp"
#include "launch/balance.hpp"
#include "launch/command_line.hpp"
#include "launch/launch.hpp"
#include "launch/replay_fields.hpp"
#include "platform/app/app.hpp"
#include "platform/app/huge_pages.hpp"
#include "platform/headless/capture_audio.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/sdl/png_file.hpp"
#include "platform/sdl/sdl_backend.hpp"
#include "platform/storage/prefs.hpp"
#include "services/window_prefs.hpp"

int main(int argc, char** argv) {
  sd::heap_on_huge_pages();  // before the heap fills with entities
  std::vector<std::string> args(argv + 1, argv + argc);
  const sd::launch::ParseResult parsed = sd::launch::parse_command_line(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "stardrift: error: %s (stardrift --help lists the options)\n", parsed.error.c_str());
    return 2;
  }
  sd::GameOptions opt = parsed.options;
  if (opt.help) {
    std::fputs(sd::launch::usage_text(), stdout);
    std::string scenes;
    for (const std::string& name : sd::content::scene_names())
      scenes += (scenes.empty() ? "" : ", ") + ("\"" + name + "\"");
    std::printf("scenes: %s\n", scenes.c_str());
    return 0;
  }
  if (opt.version) {
    std::printf("stardrift %s\n", STARDRIFT_VERSION);
    return 0;
  }
  if (const std::string refused = sd::launch::refused_outputs(opt); !refused.empty()) {
    std::fprintf(stderr, "stardrift: error: %s\n", refused.c_str());
    return 2;
  }
  if (opt.balance) return sd::launch::run_balance(opt, sd::sdl::save_png);
  // A recording names the seed, level and mode it began with: the run starts the same way.
  bool replay = false;
  if (std::string why; !sd::launch::fit_input_file(opt, replay, &why)) {
    std::fprintf(stderr, "stardrift: error: %s\n", why.c_str());
    return 2;
  }

  sd::World world;
  if (const auto code = sd::launch::prepare_game(world, opt, replay)) return *code;
  std::unique_ptr<sd::Backend> backend;
  if (opt.headless && !opt.screenshot_file.empty())
    backend = sd::sdl::make_offscreen_backend(opt);
  else if (opt.headless)
    backend = std::make_unique<sd::HeadlessBackend>();
  else {
    // The window's size and fullscreen state come from the last run; --fullscreen and
    // --windowed choose for this run only. The window's icon is the application's own, drawn
    // by the same art.
    sd::WindowPlacement placement = sd::stored_window(world.service<sd::Prefs>());
    if (opt.fullscreen) placement.fullscreen = *opt.fullscreen;
    constexpr int kWindowIconSize = 64;
    backend = sd::sdl::make_window_backend(
        opt, placement, [&world](const sd::WindowPlacement& p) { sd::store_window(world.service<sd::Prefs>(), p); },
        sd::art::app_icon(kWindowIconSize));
  }
  sd::CaptureAudio* heard = nullptr;
  if (!opt.sound_file.empty())
    heard = &world.set_service<sd::AudioDevice, sd::CaptureAudio>(std::make_unique<sd::CaptureAudio>(world));
  int code = sd::run_loop(world, *backend, opt);
  if (heard && !heard->write(opt.sound_file)) {
    std::fprintf(stderr, "stardrift: error: cannot write the sound to %s\n", opt.sound_file.c_str());
    if (code == 0) code = 1;
  }
  if (auto* recorder = world.find_service<sd::InputRecorder>()) recorder->finish(world.time().frame_count);
  return code;
}
