#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "content/content.hpp"
#include "content/level_scene.hpp"
#include "platform/app/app.hpp"
#include "platform/app/input_script.hpp"
#include "platform/formats/cli.hpp"
#include "platform/sdl/sdl_backend.hpp"
#include "services/storage_commands.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const sd::ParseResult parsed = sd::parse_command_line(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "stardrift: %s\n%s", parsed.error.c_str(), sd::usage_text());
    return 2;
  }
  const sd::Options& opt = parsed.options;
  if (opt.help) {
    std::fputs(sd::usage_text(), stdout);
    return 0;
  }

  sd::World world;
  world.make_current();
  world.service<sd::LaunchOptions>().options = opt;
  if (const auto code = sd::start_storage(world, opt)) return *code;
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
  std::unique_ptr<sd::Backend> backend;
  if (opt.headless)
    backend = std::make_unique<sd::HeadlessBackend>();
  else
    backend = sd::sdl::make_window_backend(opt);
  return sd::run_loop(world, *backend, opt);
}
