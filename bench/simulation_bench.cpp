// Simulation::step with a chasing horde on a generated run map, on 1, 2, 4 and 8 task threads
// (the caller counts as one). Goals: 1400 enemies within 0.5 ms; with 8 threads, 10,000
// enemies at least 4x and 1400 at least 3x faster than on one.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "gamedata/biome.hpp"
#include "platform/task_scheduler.hpp"
#include "run/map_generation.hpp"
#include "run/simulation.hpp"

namespace ve {
namespace {

const MapData& benchMap() {
  static const MapData map = [] {
    Biome biome;
    loadBiome(VE_SOURCE_DIR "/data/biomes/grassland.json", biome);
    return generateMap({1, kMapKindRun}, biome, [](uint32_t) { return ModelFootprint{}; });
  }();
  return map;
}

void stepHorde(benchmark::State& state) {
  const int enemies = static_cast<int>(state.range(0));
  TaskScheduler scheduler(static_cast<uint32_t>(state.range(1)));
  Simulation sim(&scheduler);
  sim.enemyAnims.assign(8, EnemyAnimInfo{});
  sim.contactSlack = 0.25f;
  const MapData& map = benchMap();
  sim.setMap(&map);
  // A horde around the player, as dense as the spawn rings make it.
  std::mt19937 gen(5);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float spread = 12.0f + std::sqrt(static_cast<float>(enemies)) * 1.2f;
  for (int k = 0; k < enemies; ++k) {
    EnemySpawn s;
    const float a = unit(gen) * 6.2831855f;
    const float r = 3.0f + spread * std::sqrt(unit(gen));
    s.x = sim.playerX + r * std::cos(a);
    s.z = sim.playerZ + r * std::sin(a);
    s.speed = 2.0f + 2.0f * unit(gen);
    s.radius = 0.4f + 0.2f * unit(gen);
    s.animIndex = static_cast<uint8_t>(k % 8);
    sim.addEnemy(s);
  }
  for (int warm = 0; warm < 30; ++warm) sim.step({0.3f, 0.0f}, {sim.playerX, sim.playerZ});
  double stepMs = 0.0, hashMs = 0.0, taskMs = 0.0;
  int frame = 0;
  for (auto _ : state) {
    const float t = static_cast<float>(frame++) * 0.01f;
    sim.step({std::cos(t), std::sin(t)}, {sim.playerX, sim.playerZ});
    stepMs += sim.stepMs;
    hashMs += sim.hashMs;
    taskMs += sim.taskMs;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["stepMs"] = stepMs / n;
  state.counters["hashMs"] = hashMs / n;
  state.counters["taskMs"] = taskMs / n;
  state.counters["threads"] = scheduler.numTaskThreads();
  state.counters["touching"] = sim.touching;
}

BENCHMARK(stepHorde)
    ->ArgNames({"enemies", "threads"})
    ->ArgsProduct({{100, 1400, 10000}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
}  // namespace ve
