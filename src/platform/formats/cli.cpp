#include "platform/formats/cli.hpp"

#include <algorithm>
#include <charconv>

#include <getopt.h>

#include "platform/formats/numbers.hpp"

namespace sd {

namespace {

constexpr OptionInfo kOptions[] = {
    {"--headless", nullptr, "run without a window or audio device, 1/60 s per frame"},
    {"--frames", "N", "stop after N frames (0 or more; without it the game runs until closed)"},
    {"--scene", "NAME", "first scene, one of the scenes listed below (default: the first)"},
    {"--seed", "N", "seed of the random source (0 to 18446744073709551615)"},
    {"--data-dir", "DIR",
     "where preferences and saved progress live (default\n"
     "$XDG_DATA_HOME/stardrift or ~/.local/share/stardrift)"},
    {"--assets", "DIR", "the game's asset folder (levels/, tuning/, fonts/)"},
    {"--fullscreen", nullptr, "open fullscreen for this run (F11 or Alt+Enter toggles it)"},
    {"--windowed", nullptr, "open in a window for this run"},
    {"--input", "FILE",
     "replay scripted input (README.md, \"Scripted input\"): a regular file of\n"
     "at most 16 MiB"},
    {"--report", "FILE", "write a JSON run report on exit"},
    {"--screenshot", "FILE",
     "save the last frame as PNG (headless: drawn off screen; needs a\n"
     "frame, so not with --frames 0)"},
    {"--record", "FILE", "write the run's input as a replay for --input"},
    {"--sound", "FILE", "headless: mix the run's sound and write it as a WAV file"},
    {"--version", nullptr, "print the game's version"},
    {"--help", nullptr, "show this text (also -h)"},
};

void add_row(std::string& out, const OptionInfo& o) {
  constexpr std::size_t kColumn = 22;  // where the descriptions start
  std::string head = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : std::string());
  head.resize(std::max(head.size() + 2, kColumn), ' ');
  out += head;
  for (const char* c = o.help; *c; ++c) {
    out += *c;
    if (*c == '\n') out += std::string(kColumn, ' ');
  }
  out += '\n';
}

// Accepts the text only if all of it is one number that fits T. "12x" fails because reading stops
// before the end, "+5" because from_chars takes no plus sign, and a number too large for T comes
// back with an error code. A minus sign is refused when T is unsigned, which keeps "-1" from
// wrapping round to a huge seed.
template <class T>
bool parse_number(const std::string& s, T& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto [p, ec] = sd::from_chars(b, e, out);
  return ec == std::errc{} && p == e && !s.empty();
}

}  // namespace

std::string usage_text(std::span<const OptionInfo> more) {
  std::string out = "usage: stardrift [options]\n";
  // The engine's rows, with the program's before --version and --help, which close the list.
  constexpr std::size_t kClosing = 2;
  const std::size_t own = std::size(kOptions) - kClosing;
  for (std::size_t i = 0; i < own; ++i) add_row(out, kOptions[i]);
  for (const OptionInfo& o : more) add_row(out, o);
  for (std::size_t i = own; i < std::size(kOptions); ++i) add_row(out, kOptions[i]);
  return out;
}

std::vector<std::string> option_names(std::span<const OptionInfo> more) {
  std::vector<std::string> out;
  for (const OptionInfo& o : kOptions) out.emplace_back(o.name);
  for (const OptionInfo& o : more) out.emplace_back(o.name);
  return out;
}

std::string parse_command_line(const std::vector<std::string>& args, Options& o, const MoreOptions& more) {
  // getopt_long reads a C argument vector: the program's name, then copies of the arguments
  // (it may reorder the pointers, never the text).
  std::vector<std::string> text;
  text.reserve(args.size() + 1);
  text.emplace_back("stardrift");
  text.insert(text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(text.size() + 1);
  for (std::string& t : text) argv.push_back(t.data());
  argv.push_back(nullptr);

  // Every option by its row: the engine's first, then the added ones; a long option's value is
  // the row's index.
  std::vector<const OptionInfo*> rows;
  for (const OptionInfo& r : kOptions) rows.push_back(&r);
  for (const OptionInfo& r : more.rows) rows.push_back(&r);
  std::vector<option> table;
  table.reserve(rows.size() + 1);
  for (std::size_t i = 0; i < rows.size(); ++i)
    table.push_back(
        {rows[i]->name + 2, rows[i]->value ? required_argument : no_argument, nullptr, static_cast<int>(i)});
  table.push_back({nullptr, 0, nullptr, 0});

  opterr = 0;  // the messages are ours
  optind = 0;  // a fresh scan, whatever an earlier call left
  const int argc = static_cast<int>(text.size());
  for (;;) {
    const int at = optind;
    const int k = getopt_long(argc, argv.data(), "+:h", table.data(), nullptr);
    if (k == -1) break;
    // The argument as written: the option at the scan's place (a short one is one letter).
    const int seen = optind > at ? optind - 1 : at;
    const std::string given = seen < argc ? std::string(argv[static_cast<std::size_t>(seen)]) : std::string();
    const std::string name = given.substr(0, given.find('='));
    if (k == '?') return "unknown option '" + name + "'";
    if (k == ':') return "option " + name + " needs a value";
    if (k == 'h') {
      o.help = true;
      continue;
    }
    const OptionInfo& row = *rows[static_cast<std::size_t>(k)];
    const std::string a = row.name;
    const std::string v = optarg ? std::string(optarg) : std::string();
    if (a == "--headless")
      o.headless = true;
    else if (a == "--help")
      o.help = true;
    else if (a == "--version")
      o.version = true;
    else if (a == "--record")
      o.record_file = v;
    else if (a == "--fullscreen" || a == "--windowed") {
      const bool full = a == "--fullscreen";
      if (o.fullscreen && *o.fullscreen != full) return "--fullscreen and --windowed cannot both be given";
      o.fullscreen = full;
    } else if (a == "--frames") {
      long long n = 0;
      if (!parse_number(v, n) || n < 0) return "--frames needs a whole number of 0 or more, not '" + v + "'";
      o.frames = n;
    } else if (a == "--seed") {
      std::uint64_t n = 0;
      if (!parse_number(v, n)) return "--seed needs a whole number from 0 to 18446744073709551615, not '" + v + "'";
      o.seed = n;
    } else if (a == "--scene")
      o.scene = v;
    else if (a == "--data-dir") {
      if (v.empty()) return "--data-dir needs a folder, not an empty name";
      o.data_dir = v;
    } else if (a == "--assets")
      o.assets_dir = v;
    else if (a == "--input")
      o.input_file = v;
    else if (a == "--report")
      o.report_file = v;
    else if (a == "--screenshot")
      o.screenshot_file = v;
    else if (a == "--sound")
      o.sound_file = v;
    else {
      std::string error;
      if (!more.take || !more.take(a, v, error)) return error.empty() ? "unknown option '" + a + "'" : error;
    }
  }
  // Nothing is taken but options: a word that is not one (or anything after "--") is refused.
  if (optind < argc) {
    const std::string extra = argv[static_cast<std::size_t>(optind)];
    return "'" + extra + "' is not an option (the game takes no other arguments)";
  }
  if (!o.screenshot_file.empty() && o.frames == 0) return "--screenshot needs a frame to save: --frames 0 runs none";
  if (!o.sound_file.empty() && !o.headless) return "--sound records a headless run: add --headless";
  return {};
}

}  // namespace sd
