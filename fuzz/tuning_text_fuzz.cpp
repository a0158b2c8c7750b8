// The tuning-file reader on arbitrary text, with the helpers the game applies to its values.
// Every entry it keeps has a key, a line within the text and lies in a section; no value may
// hold a line break (one entry is one line).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/formats/tuning_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const sd::TuningText t = sd::parse_tuning(text);
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  for (const sd::TuningSection& s : t.sections) {
    if (t.find(s.name) == nullptr) std::abort();
    for (const sd::TuningEntry& e : s.entries) {
      if (e.key.empty() || e.line < 1 || static_cast<std::size_t>(e.line) > lines) std::abort();
      if (e.value.find('\n') != std::string::npos || e.key.find('\n') != std::string::npos) std::abort();
      if (s.find(e.key) == nullptr || s.all(e.key).empty()) std::abort();
      (void)s.get_float(e.key, 0.f);
      (void)s.get_int(e.key, 0);
      (void)sd::split_words(e.value);
      (void)sd::parse_floats(e.value);
      (void)sd::word_option(e.value, "count");
    }
  }
  return 0;
}
