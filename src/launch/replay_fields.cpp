#include "launch/replay_fields.hpp"

#include <charconv>
#include <optional>

namespace sd::launch {

namespace {

constexpr const char* kSavedDifficulty = "saved";

std::optional<int> level_number(const std::string& s) {
  int n = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc{} || p != s.data() + s.size() || s.empty() || n < 1) return std::nullopt;
  return n;
}

}  // namespace

ReplayHeader game_replay_header(const GameOptions& o) {
  ReplayHeader h = ReplayHeader::of(o);
  h.fields.push_back({"level", o.level ? std::to_string(*o.level) : std::string("none")});
  h.fields.push_back({"mode", o.endless ? "endless" : "normal"});
  h.fields.push_back({"autopilot", o.autopilot ? "on" : "off"});
  // The run's --difficulty, or "saved": the setting of the saved progress it plays from.
  h.fields.push_back({"difficulty", o.difficulty ? difficulty_word(*o.difficulty) : kSavedDifficulty});
  // The tips hold the first wave back (READY), so a replay shows them where the run did. The
  // line is written only then: a recording without it played without tips.
  if (shows_tips(o)) h.fields.push_back({"tips", "on"});
  return h;
}

bool fit_game_replay(const ReplayHeader& h, GameOptions& o, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  auto bad_line = [&](const ReplayHeader::Field& f, const std::string& why) {
    return fail("line " + std::to_string(f.line) + ": " + why);
  };
  // The header's own lines first: a replay of another version is refused before its lines are read.
  // A line read later says the last word, as it does for the engine's lines.
  std::optional<int> level;
  bool endless = false;
  std::optional<Difficulty> difficulty;
  bool tips = false;
  for (const ReplayHeader::Field& f : h.fields) {
    if (f.key == "level") {
      level = f.value == "none" ? std::nullopt : level_number(f.value);
      if (!level && f.value != "none")
        return bad_line(f, "the level must be a level number or none, not '" + f.value + "'");
    } else if (f.key == "mode") {
      if (f.value != "normal" && f.value != "endless")
        return bad_line(f, "the mode must be normal or endless, not '" + f.value + "'");
      endless = f.value == "endless";
    } else if (f.key == "tips") {
      if (f.value != "on" && f.value != "off") return bad_line(f, "tips must be on or off, not '" + f.value + "'");
      tips = f.value == "on";
    } else if (f.key == "autopilot" && f.value != "on" && f.value != "off") {
      return bad_line(f, "autopilot must be on or off, not '" + f.value + "'");
    } else if (f.key == "difficulty") {
      difficulty = difficulty_named(f.value);
      if (!difficulty && f.value != kSavedDifficulty)
        return bad_line(f, "the difficulty must be relaxed, normal, hard or saved, not '" + f.value + "'");
    }
  }
  const bool had_autopilot = o.autopilot;
  if (!fit_replay(h, o, error)) return false;
  if (o.level != level) {
    if (o.level)
      return fail("the replay was recorded " +
                  (level ? "with --level " + std::to_string(*level) : std::string("without --level")) +
                  ", not with --level " + std::to_string(*o.level));
    o.level = level;
  }
  if (o.endless && !endless) return fail("the replay was recorded in normal mode, not with --endless");
  o.endless = endless;
  if (o.difficulty && o.difficulty != difficulty)
    return fail("the replay was recorded " +
                (difficulty ? "with --difficulty " + std::string(difficulty_word(*difficulty))
                            : std::string("at the saved difficulty")) +
                ", not with --difficulty " + difficulty_word(*o.difficulty));
  o.difficulty = difficulty;
  o.tips = o.tips || tips;
  if (had_autopilot) return fail("--autopilot does not go with a replay: the replay holds the pilot's input already");
  return true;
}

bool fit_input_file(GameOptions& o, bool& is_replay, std::string* error) {
  is_replay = false;
  std::string why;
  const std::optional<ReplayHeader> h = read_input_file_header(o, &why);
  if (!h) {
    if (why.empty()) return true;  // no file, one that cannot be read, or a plain script
    if (error) *error = why;
    return false;
  }
  is_replay = true;
  if (!fit_game_replay(*h, o, &why)) {
    if (error) *error = o.input_file + ": " + why;
    return false;
  }
  return true;
}

}  // namespace sd::launch
