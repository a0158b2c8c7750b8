// The level-script reader and checker on arbitrary text. A script read to its end must read
// the same again when written back in the plain form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "play/level_script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  sd::LevelScript waves;
  const sd::ScriptRead r = sd::read_level_script(text, waves);
  const sd::ScriptCheck c = sd::check_level_script(text);
  if (c.ok && !r.complete) std::abort();
  if (!r.complete) return 0;
  std::string plain;
  for (std::size_t w = 0; w < waves.size(); ++w) {
    if (w) plain += '-';
    for (std::size_t j = 0; j < waves[w].size(); ++j) {
      if (j) plain += ',';
      plain += std::to_string(waves[w][j]);
    }
  }
  sd::LevelScript again;
  if (!sd::read_level_script(plain, again).complete || again != waves) std::abort();
  return 0;
}
