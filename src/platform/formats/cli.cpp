#include "platform/formats/cli.hpp"

#include <algorithm>
#include <charconv>

#include "platform/formats/numbers.hpp"

#include <cstring>

namespace sd {

namespace {

// Every option the game takes, in the order the help lists them: the option, its value's name
// (none for a switch) and what it does, its range included.
struct OptionInfo {
  const char* name;
  const char* value;
  const char* help;
};

constexpr OptionInfo kOptions[] = {
    {"--headless", nullptr, "run without a window or audio device, 1/60 s per frame"},
    {"--frames", "N", "stop after N frames (0 or more; without it the game runs until closed)"},
    {"--scene", "NAME", "first scene, one of the scenes listed below (default: the first)"},
    {"--level", "N", "play level N directly: 1 to the number of level scripts in the asset folder\n"
                     "(levels/level1.txt, level2.txt, ...; 60 shipped)"},
    {"--endless", nullptr, "play endless mode directly"},
    {"--seed", "N", "seed of the random source (0 to 18446744073709551615)"},
    {"--data-dir", "DIR", "where preferences and saved progress live (default\n"
                          "$XDG_DATA_HOME/stardrift or ~/.local/share/stardrift)"},
    {"--assets", "DIR", "the game's asset folder (levels/, tuning/, fonts/)"},
    {"--fullscreen", nullptr, "open fullscreen for this run (F11 or Alt+Enter toggles it)"},
    {"--windowed", nullptr, "open in a window for this run"},
    {"--test-keys", nullptr, "in a level, B raises the gun's level, Q and E pick the spread and the\n"
                             "piercing gun"},
    {"--input", "FILE", "replay scripted input (README.md, \"Scripted input\"): a regular file of\n"
                        "at most 16 MiB"},
    {"--report", "FILE", "write a JSON run report on exit"},
    {"--screenshot", "FILE", "save the last frame as PNG (headless: drawn off screen; needs a\n"
                             "frame, so not with --frames 0)"},
    {"--autopilot", nullptr, "the autopilot plays (F2 in the window switches it on and off)"},
    {"--record", "FILE", "write the run's input as a replay for --input"},
    {"--balance", nullptr, "play the campaign with the autopilot and write a balance report\n"
                           "(JSON to --report FILE, a chart beside it, a table on stdout)"},
    {"--levels", "A-B", "--balance: the levels to play (1-60, or one level A)"},
    {"--runs", "N", "--balance: campaigns to play, one per seed from --seed on (1 to 1000; 1)"},
    {"--jobs", "N", "--balance: campaigns played at once (1 to 1000; at most 4 unless told)"},
    {"--check-levels", nullptr, "check every level script and exit"},
    {"--show-progress", nullptr, "print the saved progress as JSON and exit"},
    {"--version", nullptr, "print the game's version"},
    {"--help", nullptr, "show this text (also -h)"},
};

std::string make_usage() {
  std::string out = "usage: stardrift [options]\n";
  constexpr std::size_t kColumn = 22;  // where the descriptions start
  for (const OptionInfo& o : kOptions) {
    std::string head = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : std::string());
    head.resize(std::max(head.size() + 2, kColumn), ' ');
    out += head;
    for (const char* c = o.help; *c; ++c) {
      out += *c;
      if (*c == '\n') out += std::string(kColumn, ' ');
    }
    out += '\n';
  }
  return out;
}

template <class T>
bool parse_number(const std::string& s, T& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto [p, ec] = sd::from_chars(b, e, out);
  return ec == std::errc{} && p == e && !s.empty();
}

}  // namespace

const char* usage_text() {
  static const std::string text = make_usage();
  return text.c_str();
}

std::vector<std::string> option_names() {
  std::vector<std::string> out;
  for (const OptionInfo& o : kOptions) out.emplace_back(o.name);
  return out;
}

ParseResult parse_command_line(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        r.error = "option " + a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") o.headless = true;
    else if (a == "--endless") o.endless = true;
    else if (a == "--check-levels") o.check_levels = true;
    else if (a == "--show-progress") o.show_progress = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a == "--autopilot") o.autopilot = true;
    else if (a == "--balance") o.balance = true;
    else if (a == "--record") { if (!value(o.record_file)) return r; }
    else if (a == "--levels") {
      if (!value(v)) return r;
      const std::size_t dash = v.find('-');
      int from = 0, to = 0;
      if (dash == std::string::npos) {
        if (!parse_number(v, from)) from = 0;
        to = from;
      } else if (!parse_number(v.substr(0, dash), from) || !parse_number(v.substr(dash + 1), to)) {
        from = 0;
      }
      if (from < 1 || to < from) { r.error = "--levels needs A-B with 1 <= A <= B (or one level A), not '" + v + "'"; return r; }
      o.levels_from = from;
      o.levels_to = to;
      o.levels_given = true;
    } else if (a == "--runs" || a == "--jobs") {
      int n = 0;
      if (!value(v)) return r;
      if (!parse_number(v, n) || n < 1 || n > 1000) { r.error = a + " needs a whole number from 1 to 1000, not '" + v + "'"; return r; }
      (a == "--runs" ? o.runs : o.jobs) = n;
    }
    else if (a == "--test-keys") o.test_keys = true;
    else if (a == "--fullscreen" || a == "--windowed") {
      const bool full = a == "--fullscreen";
      if (o.fullscreen && *o.fullscreen != full) {
        r.error = "--fullscreen and --windowed cannot both be given";
        return r;
      }
      o.fullscreen = full;
    } else if (a == "--frames") {
      long long n = 0;
      if (!value(v)) return r;
      if (!parse_number(v, n) || n < 0) { r.error = "--frames needs a whole number of 0 or more, not '" + v + "'"; return r; }
      o.frames = n;
    } else if (a == "--level") {
      int n = 0;
      if (!value(v)) return r;
      if (!parse_number(v, n) || n < 1) { r.error = "--level needs a level number of 1 or more, not '" + v + "'"; return r; }
      o.level = n;
    } else if (a == "--seed") {
      std::uint64_t n = 0;
      if (!value(v)) return r;
      if (!parse_number(v, n)) { r.error = "--seed needs a whole number from 0 to 18446744073709551615, not '" + v + "'"; return r; }
      o.seed = n;
    } else if (a == "--scene") { if (!value(o.scene)) return r; }
    else if (a == "--data-dir") {
      if (!value(o.data_dir)) return r;
      if (o.data_dir.empty()) { r.error = "--data-dir needs a folder, not an empty name"; return r; }
    }
    else if (a == "--assets") { if (!value(o.assets_dir)) return r; }
    else if (a == "--input") { if (!value(o.input_file)) return r; }
    else if (a == "--report") { if (!value(o.report_file)) return r; }
    else if (a == "--screenshot") { if (!value(o.screenshot_file)) return r; }
    else {
      r.error = "unknown option '" + a + "'";
      return r;
    }
  }
  if (!o.screenshot_file.empty() && o.frames == 0)
    r.error = "--screenshot needs a frame to save: --frames 0 runs none";
  const bool balance_only = o.levels_given || o.runs != 1 || o.jobs != 0;
  if (o.balance) {
    // The balance tool plays in scratch folders of its own, headless, with its own pilot.
    const char* clash = !o.data_dir.empty() ? "--data-dir" : !o.input_file.empty() ? "--input"
                        : !o.record_file.empty() ? "--record" : o.autopilot ? "--autopilot"
                        : o.level ? "--level" : o.endless ? "--endless" : !o.scene.empty() ? "--scene"
                        : !o.screenshot_file.empty() ? "--screenshot" : o.frames ? "--frames" : nullptr;
    if (clash) r.error = std::string("--balance does not go with ") + clash;
    else if (o.report_file.empty()) r.error = "--balance needs --report FILE for its JSON report";
  } else if (balance_only) {
    r.error = "--levels, --runs and --jobs belong to --balance";
  }
  return r;
}

}  // namespace sd
