// A small text format for designer-tuned data under assets/:
//
//   # a comment
//   [section name]
//   key = value words ...
//   key = another value      (keys may repeat; order is kept)
//
// Values are kept as text; the helpers split and convert them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sd {

struct TuningEntry {
  std::string key;
  std::string value;
  int line = 0;
};

struct TuningSection {
  std::string name;
  std::vector<TuningEntry> entries;
  int line = 0;  // the line of its [name]

  const TuningEntry* find(std::string_view key) const;
  std::vector<const TuningEntry*> all(std::string_view key) const;
  std::string get(std::string_view key, std::string_view fallback = "") const;
  float get_float(std::string_view key, float fallback) const;
  int get_int(std::string_view key, int fallback) const;
};

struct TuningText {
  std::vector<TuningSection> sections;
  std::vector<std::string> warnings;  // "line N: reason" for lines that were skipped

  const TuningSection* find(std::string_view name) const;
};

TuningText parse_tuning(std::string_view text);

// Whitespace-separated words of a value.
std::vector<std::string> split_words(std::string_view s);
// Numbers of a value ("1.5 -2, 3"); nullopt when any word is not a number.
std::optional<std::vector<float>> parse_floats(std::string_view s);
// "name=value" words of a value, e.g. "count=3 arc=40"; other words are ignored.
std::optional<std::string> word_option(std::string_view value, std::string_view name);

}  // namespace sd
