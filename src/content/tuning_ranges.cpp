#include "content/tuning_ranges.hpp"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace sd::content {
namespace {

struct Range {
  const char* key;
  double min, max;
  bool whole;  // a whole number
};

// [bullet NAME] sections.
constexpr Range kBulletKeys[] = {{"speed", 0.1, 50.0, false}, {"radius", 0.01, 2.0, false}};
// [enemy N] sections ("polygon" holds x y pairs in world units).
constexpr Range kEnemyKeys[] = {
    {"score", 0.0, 1000000.0, true}, {"radius", 0.01, 2.0, false}, {"polygon", -10.0, 10.0, false}};
// The name=value words of a "group" pattern.
constexpr Range kPatternWords[] = {
    {"count", 0.0, 360.0, true},      {"angle", -360.0, 360.0, false},   {"arc", 0.0, 360.0, false},
    {"step", -360.0, 360.0, false},   {"repeats", 1.0, 1000.0, true},    {"shot_delay", 0.0, 60.0, false},
    {"pause_after", 0.0, 60.0, false}, {"speed", 0.0, 50.0, false},
};

std::string shown(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string range_text(const Range& r) { return shown(r.min) + " to " + shown(r.max) + (r.whole ? " (a whole number)" : ""); }

bool fits(const Range& r, float v) {
  return std::isfinite(v) && v >= r.min && v <= r.max && (!r.whole || std::floor(v) == v);
}

template <std::size_t N>
const Range* range_of(const Range (&table)[N], std::string_view key) {
  for (const Range& r : table)
    if (key == r.key) return &r;
  return nullptr;
}

}  // namespace

std::vector<std::string> enemy_tuning_faults(const TuningText& enemies, const std::string& file) {
  std::vector<std::string> out;
  auto fault = [&](int line, const std::string& what, const Range& r) {
    out.push_back(file + " line " + std::to_string(line) + ": " + what + " is outside " + range_text(r));
  };
  for (const TuningSection& s : enemies.sections) {
    const bool bullet = s.name.rfind("bullet ", 0) == 0;
    const bool enemy = s.name.rfind("enemy ", 0) == 0;
    if (!bullet && !enemy) continue;
    for (const TuningEntry& e : s.entries) {
      if (enemy && e.key == "group") {
        for (const std::string& word : split_words(e.value)) {
          const std::size_t eq = word.find('=');
          if (eq == std::string::npos) continue;
          const Range* r = range_of(kPatternWords, std::string_view(word).substr(0, eq));
          if (!r) continue;
          const auto v = parse_floats(word.substr(eq + 1));
          if (!v || v->size() != 1 || !fits(*r, (*v)[0])) fault(e.line, word, *r);
        }
        continue;
      }
      const Range* r = bullet ? range_of(kBulletKeys, e.key) : range_of(kEnemyKeys, e.key);
      if (!r) continue;
      const auto v = parse_floats(e.value);
      bool ok = v && !v->empty();
      if (ok)
        for (float x : *v) ok = ok && fits(*r, x);
      if (!ok) fault(e.line, e.key + " = " + e.value, *r);
    }
  }
  return out;
}

}  // namespace sd::content
