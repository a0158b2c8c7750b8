#include "platform/formats/tuning_text.hpp"

#include <charconv>

#include "platform/formats/numbers.hpp"

namespace sd {
namespace {

// Returns a view into the same text, so the text must outlive it. Treating \r as blank lets files
// with Windows line ends parse alike.
std::string_view trim(std::string_view s) {
  const char* ws = " \t\r\n";
  const auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

bool to_float(std::string_view w, float& out) {
  const char* b = w.data();
  const char* e = b + w.size();
  // from_chars refuses a leading plus sign, so it is stepped over first to let "+1.5" read as 1.5.
  if (b != e && *b == '+') ++b;
  auto [p, ec] = sd::from_chars(b, e, out);
  return ec == std::errc{} && p == e;
}

}  // namespace

const TuningEntry* TuningSection::find(std::string_view key) const {
  for (auto& e : entries)
    if (e.key == key) return &e;
  return nullptr;
}

std::vector<const TuningEntry*> TuningSection::all(std::string_view key) const {
  std::vector<const TuningEntry*> out;
  for (auto& e : entries)
    if (e.key == key) out.push_back(&e);
  return out;
}

std::string TuningSection::get(std::string_view key, std::string_view fallback) const {
  const TuningEntry* e = find(key);
  return e ? e->value : std::string(fallback);
}

float TuningSection::get_float(std::string_view key, float fallback) const {
  const TuningEntry* e = find(key);
  float v;
  // v is read only after to_float has succeeded, and so has filled it. A missing key and an
  // unreadable value give the same fallback.
  return e && to_float(trim(e->value), v) ? v : fallback;
}

int TuningSection::get_int(std::string_view key, int fallback) const {
  const TuningEntry* e = find(key);
  if (!e) return fallback;
  const std::string_view t = trim(e->value);
  int v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole value has to be an integer: "2.5" stops at the point and gives the fallback, not 2.
  return ec == std::errc{} && p == t.data() + t.size() ? v : fallback;
}

const TuningSection* TuningText::find(std::string_view name) const {
  for (auto& s : sections)
    if (s.name == name) return &s;
  return nullptr;
}

TuningText parse_tuning(std::string_view text) {
  TuningText out;
  int line_no = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const std::size_t nl = text.find('\n', pos);
    const std::string_view raw = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++line_no;
    std::string_view line = raw;
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = trim(line);
    if (line.empty()) continue;
    if (line.front() == '[') {
      if (line.back() != ']' || line.size() < 3) {
        out.warnings.push_back("line " + std::to_string(line_no) + ": a section header needs [name]");
        continue;
      }
      out.sections.push_back({std::string(trim(line.substr(1, line.size() - 2))), {}, line_no});
      continue;
    }
    const auto eq = line.find('=');
    if (eq == std::string_view::npos || out.sections.empty()) {
      out.warnings.push_back("line " + std::to_string(line_no) +
                             (out.sections.empty() ? ": a value before any [section]" : ": expected key = value"));
      continue;
    }
    const std::string_view key = trim(line.substr(0, eq));
    if (key.empty()) {
      out.warnings.push_back("line " + std::to_string(line_no) + ": empty key");
      continue;
    }
    out.sections.back().entries.push_back({std::string(key), std::string(trim(line.substr(eq + 1))), line_no});
  }
  return out;
}

// Commas separate words just as blanks do, and a run of separators counts as one, so "1.5 -2, 3"
// gives three words and none is empty.
std::vector<std::string> split_words(std::string_view s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == ',' || s[i] == '\r' || s[i] == '\n')) ++i;
    std::size_t j = i;
    while (j < s.size() && !(s[j] == ' ' || s[j] == '\t' || s[j] == ',' || s[j] == '\r' || s[j] == '\n')) ++j;
    if (j > i) out.emplace_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// A value without words gives an empty list, not nullopt, so callers that need a certain count
// must check the size.
std::optional<std::vector<float>> parse_floats(std::string_view s) {
  std::vector<float> out;
  for (const std::string& w : split_words(s)) {
    float v;
    if (!to_float(w, v)) return std::nullopt;
    out.push_back(v);
  }
  return out;
}

std::optional<std::string> word_option(std::string_view value, std::string_view name) {
  for (const std::string& w : split_words(value)) {
    // The length test comes first so that the character after the name exists. Requiring = there
    // keeps "arc" from matching "arcs=2". "arc=" gives an empty string, which differs from nullopt
    // for a missing word, and the first match wins.
    if (w.size() > name.size() && w.compare(0, name.size(), name) == 0 && w[name.size()] == '=')
      return w.substr(name.size() + 1);
  }
  return std::nullopt;
}

}  // namespace sd
