// Start-up cost of the generated art and sound.
#include <benchmark/benchmark.h>

#include "content/art/art.hpp"
#include "content/sfx/sfx.hpp"

namespace {

void BM_BuildAllArt(benchmark::State& state) {
  sd::art::ArtOptions opt;
  opt.threads = static_cast<int>(state.range(0));
  std::size_t pixels = 0;
  for ([[maybe_unused]] auto _ : state) {
    auto pieces = sd::art::build_art(opt);
    pixels = 0;
    for (const auto& p : pieces) pixels += static_cast<std::size_t>(p.image.width) * p.image.height;
    benchmark::DoNotOptimize(pieces.data());
  }
  state.counters["pixels"] = static_cast<double>(pixels);
}
BENCHMARK(BM_BuildAllArt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuildArtSizesOnly(benchmark::State& state) {
  for ([[maybe_unused]] auto _ : state) {
    auto pieces = sd::art::build_art({.pixels = false});
    benchmark::DoNotOptimize(pieces.data());
  }
}
BENCHMARK(BM_BuildArtSizesOnly)->Unit(benchmark::kMillisecond);

void BM_SynthesiseAllSounds(benchmark::State& state) {
  for ([[maybe_unused]] auto _ : state) {
    auto sounds = sd::content::build_sounds();
    benchmark::DoNotOptimize(sounds.data());
  }
}
BENCHMARK(BM_SynthesiseAllSounds)->Unit(benchmark::kMillisecond);

}  // namespace
