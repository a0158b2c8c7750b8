// The input-script reader on arbitrary text. A script it accepts lists its events in frame
// order, each from a line of the text, and an event's own numbers are sane.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/app/input_script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<sd::InputScript> script = sd::InputScript::parse(text, &error);
  if (!script) {
    if (error.empty()) std::abort();
    return 0;
  }
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  long long frame = 0;
  for (const sd::InputEvent& e : script->events()) {
    if (e.frame < frame || e.frame < 1) std::abort();
    frame = e.frame;
    if (e.line < 1 || e.line > lines || e.frames < 1) std::abort();
    if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y) || !std::isfinite(e.amount)) std::abort();
  }
  return 0;
}
