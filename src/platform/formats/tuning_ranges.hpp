// Ranges for the numbers of a tuning text (tuning_text.hpp): each kind of section has a table
// of its keys with the least and the most value each may hold, and the check names every number
// outside its range with the file, the line, the value and the range. The tables live with the
// code that reads the file; this is only the table shape and the check.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/formats/tuning_text.hpp"

namespace sd {

struct NumberRange {
  const char* key;
  double min, max;
  bool whole = false;  // a whole number
};

// The keys of the sections named `section` (or, when it ends in a space, of every section whose
// name begins with it; "" is every section). A key's value is one or more numbers, each checked.
// `words_key` names a key whose value is name=value words; each word named in `words` is checked.
// Keys and words not in the tables are left to their readers (texts, names).
struct SectionRanges {
  const char* section;
  std::span<const NumberRange> keys;
  const char* words_key = nullptr;
  std::span<const NumberRange> words = {};
};

// "0.1 to 50", "0 to 360 (a whole number)".
std::string range_text(const NumberRange& r);
// Finite, within the range and, for a whole range, whole.
bool fits_range(const NumberRange& r, double v);

// One line per value outside its range, or not a number where numbers belong:
// "ship.txt line 12: speed = 1e9 is outside 0.1 to 1000". Empty when every value fits.
std::vector<std::string> tuning_range_faults(const TuningText& text, std::span<const SectionRanges> tables,
                                             const std::string& file);

}  // namespace sd
