// The tuning-file reader on arbitrary text, with the helpers the game applies to its values.
// Every entry it keeps has a key, a line within the text and lies in a section; no value may
// hold a line break (one entry is one line). The range check names only lines of the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/formats/tuning_ranges.hpp"
#include "platform/formats/tuning_text.hpp"

namespace {
// Whether item i of n is one whose lookups are checked: the first and last few. Each lookup
// walks its list, so checking every item would make an input of many entries cost their
// square, while one of the first and last covers a lookup's start and end.
bool sampled(std::size_t i, std::size_t n) { return i < 4 || i + 4 >= n; }

// Ranges for keys and pattern words in every section, of the kinds the game's tables hold.
constexpr sd::NumberRange kKeys[] = {{"count", 0.0, 360.0, true}, {"speed", 0.1, 50.0}, {"path", -20.0, 20.0}};
constexpr sd::NumberRange kWords[] = {{"count", 0.0, 360.0, true}, {"repeats", 1.0, 1000.0, true}};
constexpr sd::SectionRanges kTables[] = {{"", kKeys, "group", kWords}, {"enemy ", kKeys}};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const sd::TuningText t = sd::parse_tuning(text);
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  for (std::size_t si = 0; si < t.sections.size(); ++si) {
    const sd::TuningSection& s = t.sections[si];
    if (sampled(si, t.sections.size()) && t.find(s.name) == nullptr) std::abort();
    for (std::size_t ei = 0; ei < s.entries.size(); ++ei) {
      const sd::TuningEntry& e = s.entries[ei];
      if (e.key.empty() || e.line < 1 || static_cast<std::size_t>(e.line) > lines) std::abort();
      if (e.value.find('\n') != std::string::npos || e.key.find('\n') != std::string::npos) std::abort();
      if (sampled(ei, s.entries.size())) {
        if (s.find(e.key) == nullptr || s.all(e.key).empty()) std::abort();
        (void)s.get_float(e.key, 0.f);
        (void)s.get_int(e.key, 0);
      }
      (void)sd::split_words(e.value);
      (void)sd::parse_floats(e.value);
      (void)sd::word_option(e.value, "count");
    }
  }
  for (const std::string& fault : sd::tuning_range_faults(t, kTables, "f.txt")) {
    if (fault.rfind("f.txt line ", 0) != 0) std::abort();
    const long line = std::strtol(fault.c_str() + 11, nullptr, 10);
    if (line < 1 || static_cast<std::size_t>(line) > lines) std::abort();
  }
  return 0;
}
