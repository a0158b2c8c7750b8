// A replay file on arbitrary text, read as the game reads `--input FILE`: the header
// (read_replay_header), fitted to a command line with the game's lines (fit_game_replay), then the
// whole text as an input script (its header lines are comments to the script reader).
//
// What must hold: a header is read only from a text that begins with the replay mark; a header
// that cannot be read says why; a header read writes back (replay_header_text) and reads again
// the same; fitting a command line that gives nothing takes the recording's seed, level, mode,
// scene and frames, and fitting the fitted line again changes nothing; a command line that
// contradicts the recording is refused with the reason. The script checks are the input-script
// target's.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "launch/replay_fields.hpp"
#include "platform/app/input_script.hpp"
#include "platform/app/replay.hpp"

namespace {

bool same_header(const sd::ReplayHeader& a, const sd::ReplayHeader& b) {
  if (a.version != b.version || a.seed != b.seed || a.scene != b.scene || a.fields.size() != b.fields.size())
    return false;
  for (std::size_t i = 0; i < a.fields.size(); ++i)
    if (a.fields[i].key != b.fields[i].key || a.fields[i].value != b.fields[i].value) return false;
  return true;
}

bool same_options(const sd::GameOptions& a, const sd::GameOptions& b) {
  return a.seed == b.seed && a.level == b.level && a.endless == b.endless && a.scene == b.scene &&
         a.frames == b.frames && a.autopilot == b.autopilot;
}

// Where the first line that is not blank begins with the replay mark.
bool marked(std::string_view text) {
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    if (!line.empty()) return line.substr(0, sd::kReplayMark.size()) == sd::kReplayMark;
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return false;
}

void check_header(std::string_view text) {
  std::string error;
  const std::optional<sd::ReplayHeader> h = sd::read_replay_header(text, &error);
  if (!h) {
    // Not a recording (a plain script, no reason given) or a bad header (with the reason).
    if (error.empty() == marked(text)) std::abort();
    return;
  }
  if (!marked(text) || h->version.empty()) std::abort();
  if (h->frames && *h->frames < 0) std::abort();

  // Written back and read again: the same header.
  std::string again_error;
  const std::optional<sd::ReplayHeader> again = sd::read_replay_header(sd::replay_header_text(*h), &again_error);
  if (!again || !same_header(*again, *h) || again->frames) std::abort();

  // A command line that gives nothing takes the recording's start.
  sd::GameOptions o;
  std::string why;
  const bool fits = sd::launch::fit_game_replay(*h, o, &why);
  // Only another version, or a line of the game's that cannot be read, is refused.
  if (!fits && h->version == STARDRIFT_VERSION && why.rfind("line ", 0) != 0) std::abort();
  if (!fits) {
    if (why.empty()) std::abort();
    return;
  }
  const sd::ReplayHeader::Field* mode = h->field("mode");
  if (o.seed != h->seed || o.endless != (mode && mode->value == "endless") || o.scene != h->scene ||
      o.frames != h->frames)
    std::abort();
  if (o.level && *o.level < 1) std::abort();
  // Fitting the fitted command line again is allowed and changes nothing.
  sd::GameOptions twice = o;
  if (!sd::launch::fit_game_replay(*h, twice, &why) || !same_options(twice, o)) std::abort();

  // Command lines that contradict the recording are refused, each with its reason.
  sd::GameOptions other_seed;
  other_seed.seed = h->seed + 1;
  sd::GameOptions other_level;
  other_level.level = o.level == 1 ? 2 : 1;
  sd::GameOptions endless;
  endless.endless = true;
  sd::GameOptions other_scene;
  other_scene.scene = h->scene + "x";
  sd::GameOptions pilot;
  pilot.autopilot = true;
  for (sd::GameOptions* bad : {&other_seed, &other_level, &other_scene, &pilot}) {
    std::string reason;
    if (sd::launch::fit_game_replay(*h, *bad, &reason) || reason.empty()) std::abort();
  }
  std::string reason;
  if (sd::launch::fit_game_replay(*h, endless, &reason) != o.endless) std::abort();
  if (!o.endless && reason.empty()) std::abort();
}

void check_script(std::string_view text) {
  std::string error;
  const std::optional<sd::InputScript> script = sd::InputScript::parse(text, &error);
  if (!script) {
    if (error.empty()) std::abort();
    return;
  }
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  long long frame = 0;
  for (const sd::InputEvent& e : script->events()) {
    if (e.frame < frame || e.frame < 1) std::abort();
    frame = e.frame;
    if (e.line < 1 || e.line > lines || e.frames < 1) std::abort();
    if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y) || !std::isfinite(e.amount)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_header(text);
  check_script(text);
  return 0;
}
