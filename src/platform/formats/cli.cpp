#include "platform/formats/cli.hpp"

#include <algorithm>
#include <charconv>

#include "platform/formats/numbers.hpp"

namespace sd {

namespace {

constexpr OptionInfo kOptions[] = {
    {"--headless", nullptr, "run without a window or audio device, 1/60 s per frame"},
    {"--frames", "N", "stop after N frames (0 or more; without it the game runs until closed)"},
    {"--scene", "NAME", "first scene, one of the scenes listed below (default: the first)"},
    {"--seed", "N", "seed of the random source (0 to 18446744073709551615)"},
    {"--data-dir", "DIR", "where preferences and saved progress live (default\n"
                          "$XDG_DATA_HOME/stardrift or ~/.local/share/stardrift)"},
    {"--assets", "DIR", "the game's asset folder (levels/, tuning/, fonts/)"},
    {"--fullscreen", nullptr, "open fullscreen for this run (F11 or Alt+Enter toggles it)"},
    {"--windowed", nullptr, "open in a window for this run"},
    {"--input", "FILE", "replay scripted input (README.md, \"Scripted input\"): a regular file of\n"
                        "at most 16 MiB"},
    {"--report", "FILE", "write a JSON run report on exit"},
    {"--screenshot", "FILE", "save the last frame as PNG (headless: drawn off screen; needs a\n"
                             "frame, so not with --frames 0)"},
    {"--record", "FILE", "write the run's input as a replay for --input"},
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
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string error;
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = "option " + a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") o.headless = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a == "--record") { if (!value(o.record_file)) return error; }
    else if (a == "--fullscreen" || a == "--windowed") {
      const bool full = a == "--fullscreen";
      if (o.fullscreen && *o.fullscreen != full) return "--fullscreen and --windowed cannot both be given";
      o.fullscreen = full;
    } else if (a == "--frames") {
      long long n = 0;
      if (!value(v)) return error;
      if (!parse_number(v, n) || n < 0) return "--frames needs a whole number of 0 or more, not '" + v + "'";
      o.frames = n;
    } else if (a == "--seed") {
      std::uint64_t n = 0;
      if (!value(v)) return error;
      if (!parse_number(v, n)) return "--seed needs a whole number from 0 to 18446744073709551615, not '" + v + "'";
      o.seed = n;
    } else if (a == "--scene") { if (!value(o.scene)) return error; }
    else if (a == "--data-dir") {
      if (!value(o.data_dir)) return error;
      if (o.data_dir.empty()) return "--data-dir needs a folder, not an empty name";
    }
    else if (a == "--assets") { if (!value(o.assets_dir)) return error; }
    else if (a == "--input") { if (!value(o.input_file)) return error; }
    else if (a == "--report") { if (!value(o.report_file)) return error; }
    else if (a == "--screenshot") { if (!value(o.screenshot_file)) return error; }
    else {
      const auto row = std::find_if(more.rows.begin(), more.rows.end(), [&](const OptionInfo& r) { return a == r.name; });
      if (row == more.rows.end() || !more.take) return "unknown option '" + a + "'";
      if (row->value && !value(v)) return error;
      if (!more.take(a, v, error)) return error;
    }
  }
  if (!o.screenshot_file.empty() && o.frames == 0) return "--screenshot needs a frame to save: --frames 0 runs none";
  return {};
}

}  // namespace sd
