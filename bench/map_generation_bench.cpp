// generateMap for a run map (600 m) and a Pit arena (60 m) from the shipped biome, with
// each stage's own timing as a counter. Goals: a run map within 250 ms, an arena within 20 ms.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "gamedata/biome.hpp"
#include "run/map_generation.hpp"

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

}  // namespace
}  // namespace ve
