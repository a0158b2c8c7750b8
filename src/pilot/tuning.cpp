#include "pilot/tuning.hpp"

#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

#include "platform/formats/tuning_ranges.hpp"
#include "platform/storage/resources.hpp"

namespace sd::pilot {

namespace {

// The range of every number of pilot.txt, one table per section. Positions are world units
// (area, prefer_y), press_at is pixels of the 720 x 1280 reference canvas, times are seconds.
constexpr NumberRange kSteer[] = {
    {"follow_rate", 0.1, 1000.0}, {"horizon", 0.05, 10.0}, {"step_frames", 1.0, 30.0, true}, {"area", -20.0, 20.0},
    {"prefer_y", -20.0, 20.0},    {"margin", 0.0, 10.0},   {"press_at", 0.0, 1280.0}};
constexpr NumberRange kWeights[] = {
    {"hit", 0.0, 1000000.0},    {"near", 0.0, 1000000.0}, {"ram", 0.0, 1000000.0},    {"aim", 0.0, 1000000.0},
    {"height", 0.0, 1000000.0}, {"move", 0.0, 1000000.0}, {"edge", 0.0, 1000000.0},   {"pickup", 0.0, 1000000.0},
    {"star", 0.0, 1000000.0},   {"heal", 0.0, 1000000.0}, {"weapon", 0.0, 1000000.0}, {"level_up", 0.0, 1000000.0},
    {"shot_speed", 0.1, 1000.0}};
constexpr NumberRange kItems[] = {{"shield_when", 0.0, 60.0},
                                  {"crowd", 1.0, 100000.0, true},
                                  {"crowd_radius", 0.0, 20.0},
                                  {"untouchable_seconds", 0.0, 600.0}};
constexpr NumberRange kFlow[] = {{"attempts", 1.0, 1000.0, true},
                                 {"give_up_after", 1.0, 100000.0},
                                 {"shop_cap", 0.0, 100000.0, true},
                                 {"shop_reserve", 0.0, 100000.0, true},
                                 {"popup_wait", 0.0, 60.0}};
// A skill model: reaction and noise times in seconds, speeds in world units a second, noise in
// world units, mistakes a chance a second; pickups 0 or 1.
constexpr NumberRange kModel[] = {{"reaction", 0.0, 2.0},         {"finger_speed", 0.0, 1000.0},
                                  {"horizon", 0.05, 10.0},        {"aim_noise", 0.0, 5.0},
                                  {"dodge_noise", 0.0, 5.0},      {"noise_every", 0.02, 60.0},
                                  {"pickups", 0.0, 1.0, true},    {"mistakes", 0.0, 10.0},
                                  {"mistake_seconds", 0.0, 10.0}, {"attention", 0.0, 10000.0, true}};
constexpr const char* kItemWords[] = {"never", "crowded", "always"};
constexpr TextKey kModelTexts[] = {{"items", kItemWords}};
constexpr SectionRanges kPilotFile[] = {{"steer", kSteer},
                                        {"weights", kWeights},
                                        {"items", kItems},
                                        {"flow", kFlow},
                                        {"model ", kModel, nullptr, {}, kModelTexts}};
constexpr std::string_view kModelPrefix = "model ";

const NumberRange* range_for(std::string_view section, std::string_view key) {
  if (section.starts_with(kModelPrefix)) section = kModelPrefix;
  for (const SectionRanges& t : kPilotFile)
    if (section == t.section)
      for (const NumberRange& r : t.keys)
        if (key == r.key) return &r;
  return nullptr;
}

}  // namespace

std::vector<std::string> pilot_tuning_faults(const TuningText& text, const std::string& file) {
  std::vector<std::string> faults = tuning_range_faults(text, kPilotFile, file);
  // The models are the ones `--pilot` can name.
  for (const TuningSection& s : text.sections) {
    if (!std::string_view(s.name).starts_with(kModelPrefix)) continue;
    const std::string_view name = std::string_view(s.name).substr(kModelPrefix.size());
    bool known = false;
    std::string names;
    for (const char* m : kSkillModels) {
      known = known || name == m;
      if (!names.empty()) names += ' ';
      names += m;
    }
    if (known) continue;
    std::string fault = file;
    fault += " line " + std::to_string(s.line) + ": unknown model [";
    fault += s.name;
    fault += "]; the models: ";
    fault += names;
    faults.push_back(std::move(fault));
  }
  return faults;
}

SkillModel skill_model(const PilotTuning& tuning, const std::string& name) {
  for (const SkillModel& m : tuning.models)
    if (m.name == name) return m;
  SkillModel expert;
  expert.horizon = tuning.horizon;
  expert.name = name;
  return expert;
}

PilotTuning read_pilot_tuning(const TuningText& text, std::vector<std::string>* warnings) {
  PilotTuning t;
  // A value outside its range keeps the default and is named (the start refuses it before a
  // game reads it; see pilot_tuning_faults).
  auto warn = [&](const TuningEntry& e, const std::string& what) {
    if (warnings)
      warnings->push_back("line " + std::to_string(e.line) + ": " + e.key + " needs " + what + ", not '" + e.value +
                          "'");
  };
  auto entry = [&](const char* section, const char* key) -> const TuningEntry* {
    const TuningSection* s = text.find(section);
    return s ? s->find(key) : nullptr;
  };
  auto all_fit = [](const NumberRange* r, const std::vector<float>& v) {
    for (float x : v)
      if (!r || !fits_range(*r, x)) return false;
    return true;
  };
  struct Number {
    const char* section;
    const char* key;
    float* value;
  };
  const Number numbers[] = {
      {"steer", "follow_rate", &t.follow_rate},
      {"steer", "horizon", &t.horizon},
      {"steer", "prefer_y", &t.prefer_y},
      {"steer", "margin", &t.margin},
      {"weights", "hit", &t.w_hit},
      {"weights", "near", &t.w_near},
      {"weights", "ram", &t.w_ram},
      {"weights", "aim", &t.w_aim},
      {"weights", "height", &t.w_height},
      {"weights", "move", &t.w_move},
      {"weights", "edge", &t.w_edge},
      {"weights", "pickup", &t.w_pickup},
      {"weights", "star", &t.star_value},
      {"weights", "heal", &t.heal_value},
      {"weights", "weapon", &t.weapon_value},
      {"weights", "level_up", &t.level_up_value},
      {"weights", "shot_speed", &t.shot_speed},
      {"items", "shield_when", &t.shield_when},
      {"items", "crowd_radius", &t.crowd_radius},
      {"items", "untouchable_seconds", &t.untouchable_seconds},
      {"flow", "give_up_after", &t.give_up_after},
      {"flow", "popup_wait", &t.popup_wait},
  };
  for (const Number& n : numbers) {
    const TuningEntry* e = entry(n.section, n.key);
    if (!e) continue;
    const NumberRange* r = range_for(n.section, n.key);
    const auto v = parse_floats(e->value);
    if (!v || v->size() != 1 || !all_fit(r, *v)) {
      warn(*e, r ? "one number from " + range_text(*r) : "one number");
      continue;
    }
    *n.value = (*v)[0];
  }
  struct Whole {
    const char* section;
    const char* key;
    int* value;
  };
  const Whole wholes[] = {{"steer", "step_frames", &t.step_frames},
                          {"items", "crowd", &t.crowd},
                          {"flow", "attempts", &t.attempts},
                          {"flow", "shop_cap", &t.shop_cap},
                          {"flow", "shop_reserve", &t.shop_reserve}};
  for (const Whole& n : wholes) {
    const TuningEntry* e = entry(n.section, n.key);
    if (!e) continue;
    const NumberRange* r = range_for(n.section, n.key);
    const auto v = parse_floats(e->value);
    if (!v || v->size() != 1 || !all_fit(r, *v)) {
      warn(*e, r ? "a number from " + range_text(*r) : "a whole number");
      continue;
    }
    *n.value = static_cast<int>((*v)[0]);
  }
  struct Pair {
    const char* section;
    const char* key;
    Vec2* a;
    Vec2* b;
  };
  const Pair pairs[] = {{"steer", "area", &t.area_min, &t.area_max}, {"steer", "press_at", &t.press_at, nullptr}};
  for (const Pair& n : pairs) {
    const TuningEntry* e = entry(n.section, n.key);
    if (!e) continue;
    const auto v = parse_floats(e->value);
    const std::size_t want = n.b ? 4 : 2;
    if (!v || v->size() != want || !all_fit(range_for(n.section, n.key), *v) ||
        (n.b && !((*v)[0] < (*v)[2] && (*v)[1] < (*v)[3]))) {
      warn(*e, n.b ? "x y of two corners, the lower left first" : "x y");
      continue;
    }
    *n.a = {(*v)[0], (*v)[1]};
    if (n.b) *n.b = {(*v)[2], (*v)[3]};
  }
  for (const TuningSection& s : text.sections) {
    if (!std::string_view(s.name).starts_with(kModelPrefix)) continue;
    SkillModel m;
    m.name = s.name.substr(kModelPrefix.size());
    m.horizon = t.horizon;
    float pickups = 1.f, attention = 0.f;
    const Number model_numbers[] = {
        {"", "reaction", &m.reaction},
        {"", "finger_speed", &m.finger_speed},
        {"", "horizon", &m.horizon},
        {"", "aim_noise", &m.aim_noise},
        {"", "dodge_noise", &m.dodge_noise},
        {"", "noise_every", &m.noise_every},
        {"", "pickups", &pickups},
        {"", "mistakes", &m.mistakes},
        {"", "mistake_seconds", &m.mistake_seconds},
        {"", "attention", &attention},
    };
    for (const Number& n : model_numbers) {
      const TuningEntry* e = s.find(n.key);
      if (!e) continue;
      const NumberRange* r = range_for(kModelPrefix, n.key);
      const auto v = parse_floats(e->value);
      if (!v || v->size() != 1 || !all_fit(r, *v)) {
        warn(*e, r ? "one number from " + range_text(*r) : "one number");
        continue;
      }
      *n.value = (*v)[0];
    }
    m.pickups = pickups != 0.f;
    m.attention = static_cast<int>(attention);
    if (const TuningEntry* e = s.find("items")) {
      if (e->value == "never")
        m.items = ItemUse::Never;
      else if (e->value == "crowded")
        m.items = ItemUse::Crowded;
      else if (e->value == "always")
        m.items = ItemUse::Always;
      else
        warn(*e, "never, crowded or always");
    }
    t.models.push_back(m);
  }
  return t;
}

PilotTuning load_pilot_tuning(World& world) {
  const auto text = world.service<Resources>().text("pilot");
  if (!text) {
    std::fprintf(stderr, "stardrift: warning: tuning \"pilot\" is missing: the autopilot plays with its defaults\n");
    return PilotTuning{};
  }
  std::vector<std::string> warnings;
  const TuningText parsed = parse_tuning(*text);
  for (const std::string& w : parsed.warnings) std::fprintf(stderr, "stardrift: warning: pilot.txt %s\n", w.c_str());
  PilotTuning t = read_pilot_tuning(parsed, &warnings);
  for (const std::string& w : warnings) std::fprintf(stderr, "stardrift: warning: pilot.txt %s\n", w.c_str());
  return t;
}

}  // namespace sd::pilot
