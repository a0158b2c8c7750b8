// The list file as the level map reads it: the map's controller and each of its sixty level
// buttons read "score" as the map opens. BM_MapReadsOfTheList times those 61 reads of a list of
// 60 records (a normal save) and of 760,000 records (a valid but far longer file); the long list
// is decoded once and then served while the file is unchanged, so the two stay close.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/core/world.hpp"
#include "platform/storage/data_folder.hpp"
#include "platform/storage/folders.hpp"
#include "services/read_write_file.hpp"

namespace sd {
namespace {

void BM_MapReadsOfTheList(benchmark::State& state) {
  const std::string folder = folders::make_scratch_folder("stardrift-list-bench-");
  if (folder.empty()) {
    state.SkipWithError("no scratch folder");
    return;
  }
  World w;
  w.make_current();
  w.service<DataFolder>().choose(folder);
  w.service<DataFolder>().prepare();
  ReadWriteFile::SaveList(LevelList(static_cast<std::size_t>(state.range(0)), LevelInfor(2, 1200)), "score");
  std::size_t records = 0;
  for ([[maybe_unused]] auto _ : state) {
    // A new run opens the map: nothing of an earlier read is known yet.
    World run;
    run.make_current();
    run.service<DataFolder>().choose(folder);
    run.service<DataFolder>().prepare();
    records += ReadWriteFile::ReadList("score").value_or(LevelList{}).size();
    for (int button = 0; button < 60; ++button) benchmark::DoNotOptimize(ReadWriteFile::ReadList("score", 0));
    state.counters["decodes"] = run.service<ListFiles>().decoded_reads;
    w.make_current();
  }
  benchmark::DoNotOptimize(records);
  folders::remove_tree(folder);
}
BENCHMARK(BM_MapReadsOfTheList)->Arg(60)->Arg(760000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sd
