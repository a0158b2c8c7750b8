// The song reader and compiler on arbitrary text, keeping only lengths (as a headless run does),
// so that the limits on what a song may ask for are what bounds the work. A song that compiles
// has its notes in order inside its pass and every note names one of its sounds; a song that does
// not has errors only, each naming the file and a line of the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/music/music.hpp"
#include "platform/synth/synth.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  const sd::synth::Track::LengthsOnly only;
  const sd::music::CompiledSong c = sd::music::compile_song(text, "f");
  if (!c.ok()) {
    if (!c.song.notes.empty() || !c.song.sounds.empty()) std::abort();
    for (const std::string& e : c.errors) {
      if (e.rfind("f.song: ", 0) == 0) continue;
      if (e.rfind("f.song line ", 0) != 0) std::abort();
      const long line = std::strtol(e.c_str() + 12, nullptr, 10);
      if (line < 1 || static_cast<std::size_t>(line) > lines) std::abort();
    }
    return 0;
  }
  const sd::Song& s = c.song;
  if (!(s.seconds > 0.0) || s.notes.empty()) std::abort();
  double last = 0.0;
  for (const sd::SongNote& n : s.notes) {
    if (n.at < last || n.at >= s.seconds || n.sound >= s.sounds.size()) std::abort();
    if (!(n.gain >= 0.f && n.gain <= 1.f)) std::abort();
    last = n.at;
  }
  for (const auto& sound : s.sounds)
    if (!sound.empty()) std::abort();
  return 0;
}
