#include "platform/formats/tuning_ranges.hpp"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace sd {
namespace {

std::string shown(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

const NumberRange* range_of(std::span<const NumberRange> table, std::string_view key) {
  for (const NumberRange& r : table)
    if (key == r.key) return &r;
  return nullptr;
}

bool covers(const SectionRanges& t, std::string_view name) {
  const std::string_view s = t.section;
  if (s.empty()) return true;
  if (s.back() == ' ') return name.size() > s.size() && name.substr(0, s.size()) == s;
  return name == s;
}

}  // namespace

std::string range_text(const NumberRange& r) {
  return shown(r.min) + " to " + shown(r.max) + (r.whole ? " (a whole number)" : "");
}

bool fits_range(const NumberRange& r, double v) {
  return std::isfinite(v) && v >= r.min && v <= r.max && (!r.whole || std::floor(v) == v);
}

std::vector<std::string> tuning_range_faults(const TuningText& text, std::span<const SectionRanges> tables,
                                             const std::string& file) {
  std::vector<std::string> out;
  auto fault = [&](int line, const std::string& what, const NumberRange& r) {
    out.push_back(file + " line " + std::to_string(line) + ": " + what + " is outside " + range_text(r));
  };
  for (const TuningSection& s : text.sections) {
    for (const SectionRanges& t : tables) {
      if (!covers(t, s.name)) continue;
      for (const TuningEntry& e : s.entries) {
        if (t.words_key && e.key == t.words_key) {
          for (const std::string& word : split_words(e.value)) {
            const std::size_t eq = word.find('=');
            if (eq == std::string::npos) continue;
            const NumberRange* r = range_of(t.words, std::string_view(word).substr(0, eq));
            if (!r) continue;
            const auto v = parse_floats(word.substr(eq + 1));
            if (!v || v->size() != 1 || !fits_range(*r, (*v)[0])) fault(e.line, word, *r);
          }
          continue;
        }
        const NumberRange* r = range_of(t.keys, e.key);
        if (!r) continue;
        const auto v = parse_floats(e.value);
        bool ok = v && !v->empty();
        if (ok)
          for (float x : *v) ok = ok && fits_range(*r, x);
        if (!ok) fault(e.line, e.key + " = " + e.value, *r);
      }
    }
  }
  return out;
}

}  // namespace sd
