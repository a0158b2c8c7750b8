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

const TextKey* text_of(std::span<const TextKey> table, std::string_view key) {
  for (const TextKey& t : table)
    if (key == t.key) return &t;
  return nullptr;
}

void add_known(std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names)
    if (n == name) return;
  names.push_back(name);
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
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
  auto at = [&](int line) { return file + " line " + std::to_string(line) + ": "; };
  auto outside = [&](int line, const std::string& what, const NumberRange& r) {
    out.push_back(at(line) + what + " is outside " + range_text(r));
  };
  // A text of `t`: any text, or one of its words.
  auto check_text = [&](int line, const std::string& what, const TextKey& t, std::string_view value) {
    if (t.values.empty()) return;
    for (const char* v : t.values)
      if (value == v) return;
    std::string known;
    for (const char* v : t.values) known += (known.empty() ? "" : " ") + std::string(v);
    out.push_back(at(line) + what + " is not one of " + known);
  };
  // The name=value words of a `words_key` entry, piece by piece (split at '|', as the reader
  // splits them): each word a number of `words` or a text of `word_texts`.
  auto check_words = [&](const TuningEntry& e, const SectionRanges& t) {
    std::vector<std::string> names;
    for (const NumberRange& r : t.words) add_known(names, r.key);
    for (const TextKey& k : t.word_texts) add_known(names, k.key);
    const std::string_view value = e.value;
    std::size_t start = 0;
    while (start <= value.size()) {
      const std::size_t bar = value.find('|', start);
      const std::string_view piece =
          value.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
      start = bar == std::string_view::npos ? value.size() + 1 : bar + 1;
      for (const std::string& word : split_words(piece)) {
        const std::size_t eq = word.find('=');
        if (eq == std::string::npos) {
          out.push_back(at(e.line) + "'" + word + "' in " + e.key +
                        " is not a name=value word; the known words: " + joined(names));
          continue;
        }
        const std::string_view name = std::string_view(word).substr(0, eq);
        if (const NumberRange* r = range_of(t.words, name)) {
          const auto v = parse_floats(word.substr(eq + 1));
          if (!v || v->size() != 1 || !fits_range(*r, (*v)[0])) outside(e.line, word, *r);
        } else if (const TextKey* tk = text_of(t.word_texts, name)) {
          check_text(e.line, word, *tk, std::string_view(word).substr(eq + 1));
        } else {
          out.push_back(at(e.line) + "unknown word '" + word + "' in " + e.key + "; the known words: " + joined(names));
        }
      }
    }
  };
  std::vector<const SectionRanges*> covering;
  for (const TuningSection& s : text.sections) {
    covering.clear();
    for (const SectionRanges& t : tables)
      if (covers(t, s.name)) covering.push_back(&t);
    if (covering.empty()) {
      std::vector<std::string> names;
      for (const SectionRanges& t : tables) {
        const std::string n = t.section;
        if (!n.empty()) add_known(names, "[" + (n.back() == ' ' ? n + "..." : n) + "]");
      }
      out.push_back(at(s.line) + "unknown section [" + s.name + "]; the known sections: " + joined(names));
      continue;
    }
    for (const TuningEntry& e : s.entries) {
      bool known = false;
      for (const SectionRanges* t : covering) {
        if (t->words_key && e.key == t->words_key) {
          known = true;
          check_words(e, *t);
          continue;
        }
        if (const NumberRange* r = range_of(t->keys, e.key)) {
          known = true;
          const auto v = parse_floats(e.value);
          bool ok = v && !v->empty();
          if (ok)
            for (float x : *v) ok = ok && fits_range(*r, x);
          if (!ok) outside(e.line, e.key + " = " + e.value, *r);
        } else if (const TextKey* tk = text_of(t->texts, e.key)) {
          known = true;
          check_text(e.line, e.key + " = " + e.value, *tk, e.value);
        }
      }
      if (!known) {
        std::vector<std::string> names;
        for (const SectionRanges* t : covering) {
          for (const NumberRange& r : t->keys) add_known(names, r.key);
          for (const TextKey& k : t->texts) add_known(names, k.key);
          if (t->words_key) add_known(names, t->words_key);
        }
        out.push_back(at(e.line) + "unknown key '" + e.key + "' in [" + s.name + "]; the known keys: " + joined(names));
      }
    }
  }
  return out;
}

}  // namespace sd
