// Run::tick in the benchmark scenario: a run on a generated map from the shipped rules, with
// 1000 enemies, a full projectile pool and a full gem pool topped up before every tick.
// Run on 1, 2, 4 and 8 task threads. Goal: a mean tick under 1 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "gamedata/biome.hpp"
#include "gamedata/game_config.hpp"
#include "platform/task_scheduler.hpp"
#include "run/map_generation.hpp"
#include "run/run.hpp"

namespace ve {
namespace {

struct BenchWorld {
  GameConfig config;
  MapData map;
  BenchWorld() {
    std::string error;
    if (!loadGameConfig(VE_SOURCE_DIR "/data", config, &error)) std::fprintf(stderr, "rules: %s\n", error.c_str());
    Biome biome;
    if (!loadBiome(VE_SOURCE_DIR "/data/biomes/grassland.json", biome, &error))
      std::fprintf(stderr, "biome: %s\n", error.c_str());
    map = generateMap({1, kMapKindRun}, biome, [](uint32_t) { return ModelFootprint{}; });
  }
};

void tickFullHorde(benchmark::State& state) {
  static const BenchWorld world;
  TaskScheduler scheduler(static_cast<uint32_t>(state.range(0)));
  Simulation sim(&scheduler);
  sim.enemyAnims.assign(8, EnemyAnimInfo{});
  sim.setMap(&world.map);
  RunSetup setup;
  setup.seed = 1;
  setup.stats.attributes.fill(60.0f);
  setup.stats.warRanks = 120.0f;
  for (size_t k = 0; k < world.config.creatures.size(); ++k)
    setup.creatureModels.push_back({world.config.creatures[k].wcid, static_cast<int32_t>(k % 8)});
  setup.bossModelSlot = 1;
  Run run(world.config, sim, setup);
  run.god = 1;
  run.spawning = 0;
  // The shell's automatic walk: circling 30 m from the spawn, a quarter radian a second.
  int frame = 0;
  auto step = [&] {
    run.benchFillEnemies();
    run.benchFillProjectiles();
    run.benchFillGems();
    const float phase = static_cast<float>(frame++) * (0.25f / 60.0f);
    const float dx = world.map.spawnX + 30.0f * std::cos(phase) - sim.playerX;
    const float dz = world.map.spawnZ + 30.0f * std::sin(phase) - sim.playerZ;
    const float d = std::hypot(dx, dz);
    run.tick(d > 0.5f ? P2{dx / d, dz / d} : P2{});
    run.autoPick();
  };
  for (int warm = 0; warm < 60; ++warm) step();
  double tickMs = 0.0, rulesMs = 0.0, simMs = 0.0;
  for (auto _ : state) {
    step();
    tickMs += run.tickMs;
    rulesMs += run.rulesMs;
    simMs += sim.stepMs;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["tickMs"] = tickMs / n;
  state.counters["rulesMs"] = rulesMs / n;
  state.counters["simMs"] = simMs / n;
  state.counters["enemies"] = static_cast<double>(sim.enemies.size());
  state.counters["projectiles"] = static_cast<double>(run.projectiles.size());
  state.counters["gems"] = static_cast<double>(run.gems.size());
  state.counters["threads"] = scheduler.numTaskThreads();
}

BENCHMARK(tickFullHorde)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
}  // namespace ve
