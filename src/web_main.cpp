// The browser build's entry: the module is a WASI reactor whose page calls sd_start once, then
// sd_frame at every display refresh. The command line comes from the WASI arguments the page
// gives (--data-dir and --assets name its in-memory folders).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <wasi/api.h>

#include "content/launch.hpp"
#include "platform/app/app.hpp"
#include "platform/formats/cli.hpp"
#include "platform/storage/resources.hpp"
#include "platform/web/web_backend.hpp"

namespace {

struct Game {
  sd::Options options;
  sd::World world;
  std::unique_ptr<sd::web::WebBackend> backend;
  std::unique_ptr<sd::SteppedRun> run;
  std::string status;
};
Game* g_game = nullptr;  // lives until the page goes away

std::vector<std::string> wasi_arguments() {
  __wasi_size_t count = 0, bytes = 0;
  if (__wasi_args_sizes_get(&count, &bytes) != 0 || count == 0) return {};
  std::vector<char*> argv(count);
  std::vector<char> buf(bytes);
  if (__wasi_args_get(reinterpret_cast<std::uint8_t**>(argv.data()), reinterpret_cast<std::uint8_t*>(buf.data())) != 0)
    return {};
  std::vector<std::string> out;
  for (std::size_t i = 1; i < argv.size(); ++i) out.emplace_back(argv[i]);
  return out;
}

}  // namespace

#define SD_EXPORT(name) extern "C" __attribute__((export_name(#name)))

// Sets the game up for a canvas of width x height device pixels. Returns 0 when frames may
// follow, else the exit code the desktop game would end with (2: a bad option).
SD_EXPORT(sd_start) int sd_start(int width, int height) {
  if (g_game) return 0;
  const sd::ParseResult parsed = sd::parse_command_line(wasi_arguments());
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "stardrift: %s\n", parsed.error.c_str());
    return 2;
  }
  auto game = std::make_unique<Game>();
  game->options = parsed.options;
  if (const auto code = sd::content::prepare_game(game->world, game->options)) return *code;
  game->backend = std::make_unique<sd::web::WebBackend>(game->world.service<sd::Resources>().folder());
  game->run = std::make_unique<sd::SteppedRun>(game->world, *game->backend, game->options);
  if (!game->run->open()) return game->run->finish();
  game->backend->set_canvas(width, height);
  g_game = game.release();
  return 0;
}

// One frame covering `seconds`. Returns 1 while the game runs, 0 once it is over (quit).
SD_EXPORT(sd_frame) int sd_frame(float seconds) {
  if (!g_game || g_game->run->over()) return 0;
  g_game->backend->set_frame_seconds(seconds);
  if (g_game->run->step()) return 1;
  g_game->run->finish();
  return 0;
}

// The run report (scene, result, visible buttons, progress...) as JSON text, for the page and
// its tests: a pointer to a terminated string that stays valid until the next call.
SD_EXPORT(sd_status) const char* sd_status() {
  if (!g_game) return "{}";
  g_game->status = g_game->world.service<sd::RunReport>().build(g_game->world).str();
  return g_game->status.c_str();
}
