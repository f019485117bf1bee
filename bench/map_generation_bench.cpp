// generateMap for a run map (600 m) and a Pit arena (60 m) from the shipped biome, with
// each stage's own timing as a counter. Goals: a run map within 250 ms, an arena within 20 ms.
// And a run map from the densest biome file the loader accepts (16 scatter layers at 1 m, each
// of 16 models, 64 landmarks of 32 parts, 64 lifestones: 2.9 million placements) within 2 s: it
// took 1.5 s at a 185 MiB peak on 8 busy cores, and the whole start of a run on it (--quick, to
// its first shot) 3.2 s at 666 MB, against 1.5 s at 272 MB with the shipped biome; before the
// table bounds, 300 such layers held the start 42 s at 7.4 GB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <map>
#include <string>

#include "gamedata/biome.hpp"
#include "run/map_generation.hpp"
#include "tests/support/densest_biome.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

void generate(benchmark::State& state) {
  Biome biome;
  loadBiome(VE_SOURCE_DIR "/data/biomes/grassland.json", biome);
  const FootprintProvider provider = [](uint32_t) { return ModelFootprint{}; };
  const uint8_t kind = static_cast<uint8_t>(state.range(0));
  std::map<std::string, double> stages;
  uint64_t seed = 1;
  size_t placements = 0;
  for (auto _ : state) {
    const MapData map = generateMap({seed++, kind}, biome, provider);
    for (const StageTiming& t : map.timings) stages[t.name] += t.ms;
    placements = map.placements.size();
    benchmark::DoNotOptimize(map.heights.data());
  }
  for (const auto& [name, ms] : stages) state.counters[name] = ms / static_cast<double>(state.iterations());
  state.counters["placements"] = static_cast<double>(placements);
}

BENCHMARK(generate)->ArgName("kind")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A run map from the densest biome file the loader accepts, the peak resident memory of the
// process as a counter.
void generateDensest(benchmark::State& state) {
  test::TempFolder temp;
  Biome biome;
  std::string error;
  if (!loadBiome(temp.write("grassland.json", test::densestBiomeJson().dump()), biome, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const FootprintProvider provider = [](uint32_t) { return ModelFootprint{}; };
  uint64_t seed = 1;
  size_t placements = 0;
  for (auto _ : state) {
    const MapData map = generateMap({seed++, kMapKindRun}, biome, provider);
    placements = map.placements.size();
    benchmark::DoNotOptimize(map.heights.data());
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["placements"] = static_cast<double>(placements);
  state.counters["peakMiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

BENCHMARK(generateDensest)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace ve
