// The keys of a tuning text (tuning_text.hpp) and the ranges of its numbers: each kind of section
// has a table of its keys, the numbers with the least and the most value each may hold and the
// texts with the words each may be (or any text). The check names, with the file and the line,
// every number outside its range, every text that is not one of its words, and every section,
// key or name=value word that no table knows, with what the tables do know. The tables live with
// the code that reads the file; this is only the table shape and the check.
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

// A key (or a name=value word) whose value is a text: one of `values`, or any text when that is
// empty (a name the reader looks up elsewhere, such as a look or a bullet).
struct TextKey {
  const char* key;
  std::span<const char* const> values = {};
};

// The keys of the sections named `section` (or, when it ends in a space, of every section whose
// name begins with it; "" is every section). A key of `keys` holds one or more numbers, each
// checked; a key of `texts` holds a text. `words_key` names a key whose value is name=value
// words: a word of `words` is a number, checked; a word of `word_texts` a text.
struct SectionRanges {
  const char* section;
  std::span<const NumberRange> keys;
  const char* words_key = nullptr;
  std::span<const NumberRange> words = {};
  std::span<const TextKey> texts = {};
  std::span<const TextKey> word_texts = {};
};

// "0.1 to 50", "0 to 360 (a whole number)".
std::string range_text(const NumberRange& r);
// Finite, within the range and, for a whole range, whole.
bool fits_range(const NumberRange& r, double v);

// One line per fault, in the order of the text. A value outside its range, or not a number where
// numbers belong: "ship.txt line 12: speed = 1e9 is outside 0.1 to 1000". A text that is not one
// of its words: "enemies.txt line 57: kind=rnig is not one of fan ring spiral aimed random". A
// section no table covers, a key or a word no table of its section knows: "ship.txt line 3:
// unknown key 'sped' in [ship]; the known keys: position speed ...". Empty when all is known
// and every value fits.
std::vector<std::string> tuning_range_faults(const TuningText& text, std::span<const SectionRanges> tables,
                                             const std::string& file);

}  // namespace sd
