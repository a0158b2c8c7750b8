#include "launch/command_line.hpp"

#include <charconv>
#include <optional>

#include "pilot/tuning.hpp"
#include "platform/formats/numbers.hpp"

namespace sd::launch {

namespace {

constexpr OptionInfo kGameOptions[] = {
    {"--level", "N",
     "play level N directly: 1 to the number of level scripts in the asset folder\n"
     "(levels/level1.txt, level2.txt, ...; 60 shipped)"},
    {"--endless", nullptr, "play endless mode directly"},
    {"--test-keys", nullptr,
     "in a level, B raises the gun's level, Q and E pick the spread and the\n"
     "piercing gun"},
    {"--tips", nullptr,
     "show the first-minute tips on a save that has not seen them, also headless\n"
     "or with --input (a window run without --input shows them anyway)"},
    {"--autopilot", nullptr, "the autopilot plays (F2 in the window switches it on and off)"},
    {"--pilot", "NAME",
     "the autopilot's skill: casual, steady or expert (expert; with --autopilot\n"
     "and --balance, which also takes a list: casual,steady,expert, each model\n"
     "on the run's difficulty or on its own after a slash, as casual/relaxed; the\n"
     "models are in tuning/pilot.txt)"},
    {"--difficulty", "NAME",
     "relaxed, normal or hard, for this run only (the saved setting stays; with\n"
     "the game, --autopilot and --balance; the rules are in tuning/difficulty.txt)"},
    {"--balance", nullptr,
     "play the campaign with the autopilot and write a balance report\n"
     "(JSON to --report FILE, a chart beside it, a table on stdout)"},
    {"--levels", "A-B", "--balance: the levels to play (1-60, or one level A)"},
    {"--runs", "N", "--balance: campaigns to play, one per seed from --seed on (1 to 1000; 1)"},
    {"--jobs", "N", "--balance: campaigns played at once (1 to 1000; at most 4 unless told)"},
    {"--attempts", "N",
     "--balance: tries of a level before the pilot gives it up and the campaign\n"
     "goes on with the next level (1 to 100; the pilot tuning's, 3)"},
    {"--check-levels", nullptr, "check every level script and exit"},
    {"--show-progress", nullptr, "print the saved progress as JSON and exit"},
};

bool whole(const std::string& s, int& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto [p, ec] = sd::from_chars(b, e, out);
  return ec == std::errc{} && p == e && !s.empty();
}

bool take(GameOptions& o, const std::string& a, const std::string& v, std::string& error) {
  if (a == "--endless")
    o.endless = true;
  else if (a == "--check-levels")
    o.check_levels = true;
  else if (a == "--show-progress")
    o.show_progress = true;
  else if (a == "--autopilot")
    o.autopilot = true;
  else if (a == "--balance")
    o.balance = true;
  else if (a == "--test-keys")
    o.test_keys = true;
  else if (a == "--tips")
    o.tips = true;
  else if (a == "--pilot") {
    // One model, or (for the balance tool) a list of them joined by commas.
    std::vector<std::string> models;
    for (std::size_t at = 0;;) {
      const std::size_t comma = v.find(',', at);
      models.push_back(v.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    o.pilots.clear();
    for (const std::string& entry : models) {
      // A balance entry may name its own difficulty: casual/relaxed.
      const std::size_t slash = entry.find('/');
      GameOptions::BalancePilot p{entry.substr(0, slash), std::nullopt};
      bool known = false;
      for (const char* k : pilot::kSkillModels) known = known || p.model == k;
      if (!known) {
        error = "--pilot needs casual, steady or expert, not '" + p.model + "'";
        return false;
      }
      if (slash != std::string::npos) {
        p.difficulty = difficulty_named(entry.substr(slash + 1));
        if (!p.difficulty) {
          error = "--pilot: after the slash comes relaxed, normal or hard, not '" + entry.substr(slash + 1) + "'";
          return false;
        }
      }
      o.pilots.push_back(p);
    }
    o.pilot = o.pilots.front().model;
  } else if (a == "--difficulty") {
    const std::optional<Difficulty> d = difficulty_named(v);
    if (!d) {
      error = "--difficulty needs relaxed, normal or hard, not '" + v + "'";
      return false;
    }
    o.difficulty = d;
  } else if (a == "--levels") {
    const std::size_t dash = v.find('-');
    int from = 0, to = 0;
    if (dash == std::string::npos) {
      if (!whole(v, from)) from = 0;
      to = from;
    } else if (!whole(v.substr(0, dash), from) || !whole(v.substr(dash + 1), to)) {
      from = 0;
    }
    if (from < 1 || to < from) {
      error = "--levels needs A-B with 1 <= A <= B (or one level A), not '" + v + "'";
      return false;
    }
    o.levels_from = from;
    o.levels_to = to;
    o.levels_given = true;
  } else if (a == "--runs" || a == "--jobs") {
    int n = 0;
    if (!whole(v, n) || n < 1 || n > 1000) {
      error = a + " needs a whole number from 1 to 1000, not '" + v + "'";
      return false;
    }
    (a == "--runs" ? o.runs : o.jobs) = n;
  } else if (a == "--attempts") {
    int n = 0;
    if (!whole(v, n) || n < 1 || n > 100) {
      error = "--attempts needs a whole number from 1 to 100, not '" + v + "'";
      return false;
    }
    o.attempts = n;
  } else if (a == "--level") {
    int n = 0;
    if (!whole(v, n) || n < 1) {
      error = "--level needs a level number of 1 or more, not '" + v + "'";
      return false;
    }
    o.level = n;
  }
  return true;
}

}  // namespace

const char* usage_text() {
  static const std::string text = sd::usage_text(kGameOptions);
  return text.c_str();
}

std::vector<std::string> option_names() { return sd::option_names(kGameOptions); }

ParseResult parse_command_line(const std::vector<std::string>& args) {
  ParseResult r;
  GameOptions& o = r.options;
  const MoreOptions more{kGameOptions, [&o](const std::string& a, const std::string& v, std::string& error) {
                           return take(o, a, v, error);
                         }};
  r.error = sd::parse_command_line(args, o, more);
  if (!r.error.empty()) return r;
  bool listed = o.pilots.size() > 1;  // several models, or one with a difficulty of its own
  for (const GameOptions::BalancePilot& p : o.pilots) listed = listed || p.difficulty.has_value();
  const bool balance_only = o.levels_given || o.runs != 1 || o.jobs != 0 || o.attempts != 0 || listed;
  if (o.balance) {
    // The balance tool plays in scratch folders of its own, headless, with its own pilot.
    const char* clash = !o.data_dir.empty()          ? "--data-dir"
                        : !o.input_file.empty()      ? "--input"
                        : !o.record_file.empty()     ? "--record"
                        : o.autopilot                ? "--autopilot"
                        : o.level                    ? "--level"
                        : o.endless                  ? "--endless"
                        : !o.scene.empty()           ? "--scene"
                        : !o.screenshot_file.empty() ? "--screenshot"
                        : !o.sound_file.empty()      ? "--sound"
                        : o.frames                   ? "--frames"
                                                     : nullptr;
    if (clash)
      r.error = std::string("--balance does not go with ") + clash;
    else if (o.report_file.empty())
      r.error = "--balance needs --report FILE for its JSON report";
  } else if (balance_only) {
    r.error = "--levels, --runs, --jobs, --attempts and a list of pilots belong to --balance";
  }
  return r;
}

}  // namespace sd::launch
