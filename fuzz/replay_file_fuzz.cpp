// A replay file on arbitrary text, read as the game reads `--input FILE`: the header
// (read_replay_header), fitted to a command line (fit_replay), then the whole text as an input
// script (its header lines are comments to the script reader).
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

#include "platform/app/input_script.hpp"
#include "platform/app/replay.hpp"

namespace {

bool same_header(const sd::ReplayHeader& a, const sd::ReplayHeader& b) {
  return a.version == b.version && a.seed == b.seed && a.level == b.level && a.endless == b.endless && a.scene == b.scene &&
         a.autopilot == b.autopilot;
}

bool same_options(const sd::Options& a, const sd::Options& b) {
  return a.seed == b.seed && a.level == b.level && a.endless == b.endless && a.scene == b.scene && a.frames == b.frames &&
         a.autopilot == b.autopilot;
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
  if (h->level && *h->level < 1) std::abort();
  if (h->frames && *h->frames < 0) std::abort();

  // Written back and read again: the same header.
  std::string again_error;
  const std::optional<sd::ReplayHeader> again = sd::read_replay_header(sd::replay_header_text(*h), &again_error);
  if (!again || !same_header(*again, *h) || again->frames) std::abort();

  // A command line that gives nothing takes the recording's start.
  sd::Options o;
  std::string why;
  const bool fits = sd::fit_replay(*h, o, &why);
  if (fits != (h->version == STARDRIFT_VERSION)) std::abort();
  if (!fits) {
    if (why.empty()) std::abort();
    return;
  }
  if (o.seed != h->seed || o.level != h->level || o.endless != h->endless || o.scene != h->scene || o.frames != h->frames)
    std::abort();
  // Fitting the fitted command line again is allowed and changes nothing.
  sd::Options twice = o;
  if (!sd::fit_replay(*h, twice, &why) || !same_options(twice, o)) std::abort();

  // Command lines that contradict the recording are refused, each with its reason.
  sd::Options other_seed;
  other_seed.seed = h->seed + 1;
  sd::Options other_level;
  other_level.level = h->level == 1 ? 2 : 1;
  sd::Options endless;
  endless.endless = true;
  sd::Options other_scene;
  other_scene.scene = h->scene + "x";
  sd::Options pilot;
  pilot.autopilot = true;
  for (sd::Options* bad : {&other_seed, &other_level, &other_scene, &pilot}) {
    std::string reason;
    if (sd::fit_replay(*h, *bad, &reason) || reason.empty()) std::abort();
  }
  std::string reason;
  if (sd::fit_replay(*h, endless, &reason) != h->endless) std::abort();
  if (!h->endless && reason.empty()) std::abort();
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
