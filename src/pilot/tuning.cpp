/*
 * Reads the "pilot" tuning text into a PilotTuning, starting from the defaults and replacing a
 * field only when its entry is present and passes its checks. Three tables tie section and key to
 * a field, one each for decimals, whole numbers and points, so a new setting of these types is a
 * new row. A bad entry costs just itself: it is reported and its default stays.
 * load_pilot_tuning() fetches and parses the text, then prints the parser's warnings followed by
 * the reader's.
 */
#include "pilot/tuning.hpp"

#include <cmath>
#include <cstdio>

#include "platform/storage/resources.hpp"

namespace sd::pilot {

PilotTuning read_pilot_tuning(const TuningText& text, std::vector<std::string>* warnings) {
  PilotTuning t;
  auto warn = [&](const TuningEntry& e, const char* what) {
    if (warnings) warnings->push_back("line " + std::to_string(e.line) + ": " + e.key + " needs " + what + ", not '" + e.value + "'");
  };
  struct Number {
    const char* section;
    const char* key;
    // Points into the local result, so the table has to be built anew in each call.
    float* value;
    float least;
  };
  // The last column is the least value accepted. shot_speed may not reach zero because aiming
  // divides by it, and prefer_y is a coordinate, so it may be negative.
  const Number numbers[] = {
      {"steer", "follow_rate", &t.follow_rate, 0.1f},   {"steer", "horizon", &t.horizon, 0.05f},
      {"steer", "prefer_y", &t.prefer_y, -100.f},       {"steer", "margin", &t.margin, 0.f},
      {"weights", "hit", &t.w_hit, 0.f},                {"weights", "near", &t.w_near, 0.f},
      {"weights", "ram", &t.w_ram, 0.f},                {"weights", "aim", &t.w_aim, 0.f},
      {"weights", "height", &t.w_height, 0.f},          {"weights", "move", &t.w_move, 0.f},
      {"weights", "edge", &t.w_edge, 0.f},              {"weights", "pickup", &t.w_pickup, 0.f},
      {"weights", "star", &t.star_value, 0.f},          {"weights", "heal", &t.heal_value, 0.f},
      {"weights", "weapon", &t.weapon_value, 0.f},      {"weights", "level_up", &t.level_up_value, 0.f},
      {"weights", "shot_speed", &t.shot_speed, 0.1f},   {"items", "shield_when", &t.shield_when, 0.f},
      {"items", "crowd_radius", &t.crowd_radius, 0.f},  {"items", "untouchable_seconds", &t.untouchable_seconds, 0.f},
      {"flow", "give_up_after", &t.give_up_after, 1.f}, {"flow", "popup_wait", &t.popup_wait, 0.f},
  };
  for (const Number& n : numbers) {
    const TuningSection* s = text.find(n.section);
    const TuningEntry* e = s ? s->find(n.key) : nullptr;
    // A missing section or key is no error: the default stays without a warning.
    if (!e) continue;
    const auto v = parse_floats(e->value);
    // The count is checked before the first element is read. The finite test is needed because NaN
    // would pass the comparison with the least value.
    if (!v || v->size() != 1 || !std::isfinite((*v)[0]) || (*v)[0] < n.least) {
      warn(*e, "one number");
      continue;
    }
    *n.value = (*v)[0];
  }
  struct Whole {
    const char* section;
    const char* key;
    int* value;
    int least, most;
  };
  // The lower limit of 1 for step_frames keeps the planner's loop over foreseen moments moving
  // forward.
  const Whole wholes[] = {{"steer", "step_frames", &t.step_frames, 1, 30},
                          {"items", "crowd", &t.crowd, 1, 100000},
                          {"flow", "attempts", &t.attempts, 1, 1000},
                          {"flow", "shop_cap", &t.shop_cap, 0, 100000},
                          {"flow", "shop_reserve", &t.shop_reserve, 0, 100000}};
  for (const Whole& n : wholes) {
    const TuningSection* s = text.find(n.section);
    const TuningEntry* e = s ? s->find(n.key) : nullptr;
    if (!e) continue;
    const auto v = parse_floats(e->value);
    // Fractions are refused, not rounded: 2.5 attempts leaves the default. The limits are tested
    // before the cast to int, which also stops infinity here.
    if (!v || v->size() != 1 || (*v)[0] != std::floor((*v)[0]) || (*v)[0] < static_cast<float>(n.least) ||
        (*v)[0] > static_cast<float>(n.most)) {
      warn(*e, ("a whole number from " + std::to_string(n.least) + " to " + std::to_string(n.most)).c_str());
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
  // A null second pointer marks a single point, read from two numbers; the area takes four.
  const Pair pairs[] = {{"steer", "area", &t.area_min, &t.area_max}, {"steer", "press_at", &t.press_at, nullptr}};
  for (const Pair& n : pairs) {
    const TuningSection* s = text.find(n.section);
    const TuningEntry* e = s ? s->find(n.key) : nullptr;
    if (!e) continue;
    const auto v = parse_floats(e->value);
    const std::size_t want = n.b ? 4 : 2;
    // Strict comparison gives the area a real width and height: "-2 -4 2 0" passes, while the same
    // corners swapped are refused. The planner clamps to these corners and needs them in order.
    if (!v || v->size() != want || (n.b && !((*v)[0] < (*v)[2] && (*v)[1] < (*v)[3]))) {
      warn(*e, n.b ? "x y of two corners, the lower left first" : "x y");
      continue;
    }
    *n.a = {(*v)[0], (*v)[1]};
    if (n.b) *n.b = {(*v)[2], (*v)[3]};
  }
  return t;
}

PilotTuning load_pilot_tuning(World& world) {
  const auto text = world.service<Resources>().text("pilot");
  if (!text) {
    std::fprintf(stderr, "[warn] tuning \"pilot\" is missing: the autopilot plays with its defaults\n");
    return PilotTuning{};
  }
  std::vector<std::string> warnings;
  const TuningText parsed = parse_tuning(*text);
  for (const std::string& w : parsed.warnings) std::fprintf(stderr, "[warn] pilot.txt %s\n", w.c_str());
  PilotTuning t = read_pilot_tuning(parsed, &warnings);
  for (const std::string& w : warnings) std::fprintf(stderr, "[warn] pilot.txt %s\n", w.c_str());
  return t;
}

}  // namespace sd::pilot
