// The terrain noise: one SuperSimplex sample, and a 601 x 601 grid (a run map's height field)
// of 4-octave FBm through the batch form (noiseGrid) and sample by sample (sampleNoise).
// Goal: at most 8 ns per sample per octave for the batch FBm grid.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/noise.hpp"

namespace ve {
namespace {

constexpr int32_t kSide = 601;
constexpr int32_t kOctaves = 4;

void singleSample(benchmark::State& state) {
  float x = 0.37f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(superSimplex2(7, x, 11.3f));
    x += 0.173f;
  }
}
BENCHMARK(singleSample);

void perOctave(benchmark::State& state) {
  const double samples = static_cast<double>(state.iterations()) * kSide * kSide * kOctaves;
  state.counters["nsPerSampleOctave"] =
      benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void fbmGridBatch(benchmark::State& state) {
  const NoiseNode node = fractalFbm(newSimplex(180.0f), kOctaves);
  for (auto _ : state) {
    std::vector<float> grid = noiseGrid(node, kSide, 12345);
    benchmark::DoNotOptimize(grid.data());
  }
  perOctave(state);
}
BENCHMARK(fbmGridBatch)->Unit(benchmark::kMillisecond)->UseRealTime();

void fbmGridPerSample(benchmark::State& state) {
  const NoiseNode node = fractalFbm(newSimplex(180.0f), kOctaves);
  std::vector<float> grid(static_cast<size_t>(kSide) * kSide);
  for (auto _ : state) {
    for (int32_t j = 0; j < kSide; ++j) {
      for (int32_t i = 0; i < kSide; ++i) {
        grid[static_cast<size_t>(j) * kSide + static_cast<size_t>(i)] =
            sampleNoise(node, 12345, static_cast<float>(i), static_cast<float>(j));
      }
    }
    benchmark::DoNotOptimize(grid.data());
  }
  perOctave(state);
}
BENCHMARK(fbmGridPerSample)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace ve
