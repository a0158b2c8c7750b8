// The browser build's entry: the module is a WASI reactor whose page calls sd_start once,
// sd_load_step until the art is drawn (showing its loading bar between the steps), then
// sd_frame at every display refresh. The command line comes from the WASI arguments the page
// gives (--data-dir and --assets name its in-memory folders).
//
// Toolchain: `make web` configures web/CMakeLists.txt with cmake/wasm32-wasi.cmake (Debian's
// clang 14 and wasm-ld, wasi-libc, the wasm32 libc++; -fno-exceptions) into build/web-build/ and
// makes stardrift.wasm from every source under src/ except main.cpp, platform/sdl/ and the balance
// tool, with STARDRIFT_NO_THREADS, plus Box2D 2.4.1 built from Debian's source package
// (tools/web_deps.sh fetches it under a sources list of its own, leaving the system's apt set-up
// alone). On that target: no exceptions (the list reader keeps its first failure in its cursor on
// every build; only the out-of-memory catch needs exceptions), no threads (the art is drawn on the
// calling thread), no signals (the storage fault plan's kill is _Exit(137)); platform/web/
// web_runtime.cpp provides __cxa_thread_atexit; libc++ 14 has no real-number from_chars
// (sd::from_chars covers it).
//
// The page runs the shim with three preopened in-memory folders, /assets (read-only), /data and
// /tmp, and the arguments --assets /assets --data-dir /data (plus any ?arg= of the address).
// sd_start runs content::prepare_game (as main.cpp does), makes the WebBackend and opens a
// SteppedRun. The art is drawn before the first frame: the page starts up to three web workers,
// each with an instance of this module, and hands them groups from the last (the largest) while
// it draws groups from the first (sd_load_group); a worker's group comes back as bytes
// (art::pieces_to_bytes, sd_art_put). A worker that fails or is quiet for 10 s is given up and
// sd_load_step draws what is left; the workers take about a fifth off the first frame
// (?no-workers leaves them out). sd_frame(seconds) then runs one frame (0: the run is over);
// sd_status() returns the run report's JSON.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <wasi/api.h>

#include "content/art/art.hpp"
#include "content/looks.hpp"
#include "launch/command_line.hpp"
#include "launch/launch.hpp"
#include "platform/app/app.hpp"
#include "platform/formats/cli.hpp"
#include "platform/storage/resources.hpp"
#include "platform/web/web_audio.hpp"
#include "platform/web/web_backend.hpp"

namespace {

struct Game {
  sd::GameOptions options;
  sd::World world;
  std::unique_ptr<sd::web::WebBackend> backend;
  std::unique_ptr<sd::SteppedRun> run;
  std::unique_ptr<sd::art::ArtBuilder> art;  // until the art is drawn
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
  const sd::launch::ParseResult parsed = sd::launch::parse_command_line(wasi_arguments());
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "stardrift: error: %s\n", parsed.error.c_str());
    return 2;
  }
  auto game = std::make_unique<Game>();
  game->options = parsed.options;
  if (const auto code = sd::launch::prepare_game(game->world, game->options)) return *code;
  game->backend = std::make_unique<sd::web::WebBackend>(game->world.service<sd::Resources>().folder());
  game->run = std::make_unique<sd::SteppedRun>(game->world, *game->backend, game->options);
  if (!game->run->open()) return game->run->finish();
  game->backend->set_canvas(width, height);
  if (game->options.draws_pictures()) game->art = std::make_unique<sd::art::ArtBuilder>(true);
  g_game = game.release();
  return 0;
}

// Draws one group of the art. Returns how much of it is drawn, in thousandths; 1000 once all
// of it is (the first frame would otherwise draw it all at once).
SD_EXPORT(sd_load_step) int sd_load_step() {
  if (!g_game || !g_game->art) return 1000;
  sd::art::ArtBuilder& art = *g_game->art;
  if (art.step()) return static_cast<int>(art.drawn() * 1000 / std::max<std::size_t>(art.groups(), 1));
  g_game->world.service<sd::content::ArtLibrary>().adopt(art.take());
  g_game->art.reset();
  return 1000;
}

// --- Art drawn in workers ------------------------------------------------------------------------
// The page may start other instances of this module in web workers, each drawing groups of the
// art (sd_art_draw) whose bytes the page hands to the game's instance (sd_art_buffer, then
// sd_art_put). A group no worker delivers is drawn by sd_load_step.

namespace {
std::unique_ptr<sd::art::ArtBuilder> g_worker_art;  // in a worker's instance
std::string g_art_bytes;                            // what sd_art_draw made, or what the page hands in
}  // namespace

SD_EXPORT(sd_art_groups) int sd_art_groups() {
  if (g_game && g_game->art) return static_cast<int>(g_game->art->groups());
  if (!g_worker_art) g_worker_art = std::make_unique<sd::art::ArtBuilder>(true);
  return static_cast<int>(g_worker_art->groups());
}

// In a worker: draws group `group` and returns its pieces as bytes (sd_art_size of them), valid
// until the next call; null for a group that does not exist.
SD_EXPORT(sd_art_draw) const char* sd_art_draw(int group) {
  if (!g_worker_art) g_worker_art = std::make_unique<sd::art::ArtBuilder>(true);
  if (group < 0 || !g_worker_art->draw(static_cast<std::size_t>(group))) return nullptr;
  g_art_bytes = sd::art::pieces_to_bytes(g_worker_art->pieces_of(static_cast<std::size_t>(group)));
  return g_art_bytes.data();
}
SD_EXPORT(sd_art_size) int sd_art_size() { return static_cast<int>(g_art_bytes.size()); }

// In the game's instance: draws group `group` here while the workers draw others.
SD_EXPORT(sd_load_group) int sd_load_group(int group) {
  if (!g_game || !g_game->art || group < 0) return 0;
  return g_game->art->draw(static_cast<std::size_t>(group)) ? 1 : 0;
}

// In the game's instance: room for `size` bytes of a group, which the page fills and then puts.
SD_EXPORT(sd_art_buffer) char* sd_art_buffer(int size) {
  if (size < 0) return nullptr;
  g_art_bytes.assign(static_cast<std::size_t>(size), '\0');
  return g_art_bytes.data();
}
// Returns 1 when the group's bytes were read and taken, 0 when they were refused (the group is
// then drawn here).
SD_EXPORT(sd_art_put) int sd_art_put(int group) {
  if (!g_game || !g_game->art || group < 0) return 0;
  std::vector<sd::art::ArtPiece> pieces;
  const bool ok = sd::art::pieces_from_bytes(g_art_bytes, pieces) &&
                  g_game->art->put(static_cast<std::size_t>(group), std::move(pieces));
  g_art_bytes.clear();
  g_art_bytes.shrink_to_fit();
  return ok ? 1 : 0;
}

// One frame covering `seconds`. Returns 1 while the game runs, 0 once it is over (quit).
SD_EXPORT(sd_frame) int sd_frame(float seconds) {
  if (!g_game || g_game->run->over()) return 0;
  while (g_game->art) sd_load_step();  // a page that did not wait for the art
  g_game->backend->set_frame_seconds(seconds);
  if (g_game->run->step()) return 1;
  g_game->run->finish();
  return 0;
}

// The next `frames` frames of the game's mix, interleaved stereo floats at sd_audio_rate(), for
// the page to play; valid until the next call. Null before the game has started.
SD_EXPORT(sd_audio_mix) const float* sd_audio_mix(int frames) {
  if (!g_game) return nullptr;
  auto* device = dynamic_cast<sd::web::WebAudio*>(g_game->world.find_service<sd::AudioDevice>());
  return device ? device->mix(frames) : nullptr;
}
SD_EXPORT(sd_audio_rate) int sd_audio_rate() { return sd::Mixer::kRate; }

// The run report (scene, result, visible buttons, progress...) as JSON text, for the page and
// its tests: a pointer to a terminated string that stays valid until the next call.
SD_EXPORT(sd_status) const char* sd_status() {
  if (!g_game) return "{}";
  g_game->status = g_game->world.service<sd::RunReport>().build(g_game->world).str();
  return g_game->status.c_str();
}
