#include "play/difficulty.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string_view>

#include "platform/formats/tuning_ranges.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/resources.hpp"
#include "words/game_options.hpp"
#include "words/pref_keys.hpp"

namespace sd {
namespace {

// A hit costs at least one point and at most the whole health; the scales keep an enemy's
// bursts and its bullets within a quarter and four times the game's own.
constexpr NumberRange kRuleKeys[] = {
    {"hit_damage", 1.0, 100.0, true}, {"fire_period_scale", 0.25, 4.0}, {"bullet_speed_scale", 0.25, 4.0}};
constexpr SectionRanges kDifficultyFile[] = {
    {kDifficulties[0].word, kRuleKeys}, {kDifficulties[1].word, kRuleKeys}, {kDifficulties[2].word, kRuleKeys}};
static_assert(std::size(kDifficultyFile) == kDifficulties.size(), "a section for every difficulty");

// The field each key of kRuleKeys sets, in the same order.
constexpr float DifficultyRules::*kRuleFields[] = {&DifficultyRules::hit_damage, &DifficultyRules::fire_period_scale,
                                                   &DifficultyRules::bullet_speed_scale};
static_assert(std::size(kRuleFields) == std::size(kRuleKeys), "a field for every key");

// "[relaxed] [normal] [hard]".
std::string known_sections() {
  std::string out;
  for (const DifficultyName& d : kDifficulties) {
    if (!out.empty()) out += ' ';
    out += '[';
    out += d.word;
    out += ']';
  }
  return out;
}

// "hit_damage fire_period_scale bullet_speed_scale".
std::string known_keys() {
  std::string out;
  for (const NumberRange& r : kRuleKeys) {
    if (!out.empty()) out += ' ';
    out += r.key;
  }
  return out;
}

const NumberRange* range_of(std::string_view key) {
  for (const NumberRange& r : kRuleKeys)
    if (key == r.key) return &r;
  return nullptr;
}

// The value of an entry of a known key when it is one number within its range.
std::optional<float> one_number(const TuningEntry& e) {
  const NumberRange* r = range_of(e.key);
  const auto v = parse_floats(e.value);
  if (!r || !v || v->size() != 1 || !fits_range(*r, (*v)[0])) return std::nullopt;
  return (*v)[0];
}

bool is_difficulty_section(std::string_view name) { return difficulty_named(name).has_value(); }

}  // namespace

Difficulty chosen_difficulty(World& world) {
  if (const GameLaunch* launch = world.find_service<GameLaunch>(); launch && launch->options.difficulty)
    return *launch->options.difficulty;
  return difficulty_of_number(keys::read(world.service<Prefs>(), keys::Difficulty));
}

std::vector<std::string> difficulty_tuning_faults(const TuningText& text, const std::string& file) {
  std::vector<std::string> out = tuning_range_faults(text, kDifficultyFile, file);
  auto at = [&](int line) { return file + " line " + std::to_string(line) + ": "; };
  int last_line = 1;
  for (const TuningSection& s : text.sections) {
    last_line = std::max(last_line, s.line);
    for (const TuningEntry& e : s.entries) last_line = std::max(last_line, e.line);
  }
  for (std::size_t i = 0; i < text.sections.size(); ++i) {
    const TuningSection& s = text.sections[i];
    if (!is_difficulty_section(s.name)) continue;  // named by the range check
    // A second section of the same name would be read as nothing: the first one counts.
    const TuningSection* first = text.find(s.name);
    if (first != &s) {
      out.push_back(at(s.line) + "[" + s.name + "] again (the first is on line " + std::to_string(first->line) + ")");
      continue;
    }
    for (const TuningEntry& e : s.entries) {
      const NumberRange* r = range_of(e.key);
      if (!r) continue;  // named by the range check
      const TuningEntry* first_entry = s.find(e.key);
      if (first_entry != &e) {
        out.push_back(at(e.line) + e.key + " again in [" + s.name + "] (the first is on line " +
                      std::to_string(first_entry->line) + ")");
        continue;
      }
      const auto v = parse_floats(e.value);
      if (v && v->size() > 1)
        out.push_back(at(e.line) + e.key + " = " + e.value + " needs one number, " + range_text(*r));
    }
    for (const NumberRange& k : kRuleKeys)
      if (!s.find(k.key))
        out.push_back(at(s.line) + "[" + s.name + "] has no " + k.key + "; the keys: " + known_keys());
  }
  for (const DifficultyName& d : kDifficulties)
    if (!text.find(d.word))
      out.push_back(at(last_line) + "the file ends without [" + d.word + "]; the sections: " + known_sections());
  return out;
}

DifficultyTable read_difficulty_table(const TuningText& text) {
  DifficultyTable table{};
  for (const DifficultyName& d : kDifficulties) {
    const TuningSection* s = text.find(d.word);
    if (!s) continue;
    DifficultyRules& rules = table[difficulty_index(d.level)];
    for (std::size_t k = 0; k < std::size(kRuleKeys); ++k) {
      const TuningEntry* e = s->find(kRuleKeys[k].key);
      if (!e) continue;
      if (const std::optional<float> v = one_number(*e)) rules.*kRuleFields[k] = *v;
    }
  }
  return table;
}

void start_level_difficulty(World& world) {
  LevelDifficulty& d = world.service<LevelDifficulty>();
  d.level = chosen_difficulty(world);
  DifficultyTable table{};
  if (const auto text = world.service<Resources>().text("difficulty")) {
    const TuningText parsed = parse_tuning(*text);
    for (const std::string& w : parsed.warnings)
      std::fprintf(stderr, "stardrift: warning: difficulty.txt %s\n", w.c_str());
    table = read_difficulty_table(parsed);
  } else {
    std::fprintf(stderr, "stardrift: warning: tuning \"difficulty\" is missing: the level plays by the normal rules\n");
  }
  d.rules = table[difficulty_index(d.level)];
}

}  // namespace sd
