// The benchmark program's entry: every registered benchmark (or those the filter picks), then
// the scorecard of the figures they measured.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "scorecard.hpp"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::fflush(stdout);
  sd::bench::print_scorecard(stdout);
  return 0;
}
