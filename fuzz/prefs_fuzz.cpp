// The preference-file reader on arbitrary text. What it keeps must come back unchanged, and
// without warnings, from the text the store writes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/storage/prefs.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const sd::PrefsParse p = sd::parse_prefs({reinterpret_cast<const char*>(data), size});
  const sd::PrefsParse back = sd::parse_prefs(sd::format_prefs(p.values));
  if (!back.warnings.empty() || back.values != p.values) std::abort();
  return 0;
}
