// The benchmark program's entry: every registered benchmark (or those the filter picks), then
// the scorecard of the figures they measured.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/app/huge_pages.hpp"
#include "scorecard.hpp"

int main(int argc, char** argv) {
  sd::heap_on_huge_pages();  // as the game does
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::fflush(stdout);
  sd::bench::print_scorecard(stdout);
  return 0;
}
