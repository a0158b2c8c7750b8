// Start-up cost of the music: every song of assets/music/ compiled, its sounds rendered by the
// synthesiser (meant for a thread of its own during launch), and the same under LengthsOnly, as a
// headless run does it. The texts are read once, outside the timing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/music/music.hpp"
#include "platform/synth/synth.hpp"

namespace {

// The name and text of every shipped song.
const std::vector<std::pair<std::string, std::string>>& song_texts() {
  static const std::vector<std::pair<std::string, std::string>> texts = [] {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& f : std::filesystem::directory_iterator(std::string(STARDRIFT_SOURCE_ASSETS) + "/music")) {
      if (f.path().extension() != ".song") continue;
      std::ifstream in(f.path());
      std::ostringstream text;
      text << in.rdbuf();
      out.emplace_back(f.path().stem().string(), text.str());
    }
    return out;
  }();
  return texts;
}

void compile_all(benchmark::State& state) {
  std::size_t bytes = 0, notes = 0, sounds = 0;
  for ([[maybe_unused]] auto _ : state) {
    bytes = notes = sounds = 0;
    for (const auto& [name, text] : song_texts()) {
      const sd::music::CompiledSong c = sd::music::compile_song(text, name);
      if (!c.ok()) state.SkipWithError(c.errors.front().c_str());
      for (const auto& s : c.song.sounds) bytes += s.size() * sizeof(std::int16_t);
      notes += c.song.notes.size();
      sounds += c.song.sounds.size();
      benchmark::DoNotOptimize(c.song.sounds.data());
    }
  }
  state.counters["songs"] = static_cast<double>(song_texts().size());
  state.counters["sound_bytes"] = static_cast<double>(bytes);
  state.counters["sounds"] = static_cast<double>(sounds);
  state.counters["notes"] = static_cast<double>(notes);
}

void BM_CompileAllSongs(benchmark::State& state) { compile_all(state); }
BENCHMARK(BM_CompileAllSongs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CompileAllSongsLengthsOnly(benchmark::State& state) {
  const sd::synth::Track::LengthsOnly only;
  compile_all(state);
}
BENCHMARK(BM_CompileAllSongsLengthsOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
