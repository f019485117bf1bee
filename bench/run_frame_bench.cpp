// The CPU cost of preparing one run frame in the benchmark scenario (1000 enemies, 2000
// projectiles and 2000 gems kept topped up): scene culling, the creature gather, the instance
// builders and every submit, into the recording back end. The goal is under 2 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/gfx.hpp"
#include "platform/task_scheduler.hpp"
#include "tests/app/shell_world.hpp"

namespace {

void BM_RunFramePreparation(benchmark::State& state) {
  std::string error;
  ve::TaskScheduler scheduler;
  ve::test::ShellWorld world;
  if (!world.buildOnSampleSet(&scheduler, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  world.options.bench = "bench";
  world.options.god = true;
  world.options.autopick = true;
  world.options.autoMove = true;
  world.shell.startRun(world.shell.context.makeCharacter("Wanderer"), 1234);
  for (int i = 0; i < 120; ++i) world.frame(1.0 / 60.0);  // the horde and the pools fill up

  int64_t draws = 0;
  for (auto _ : state) {
    world.shell.renderRun(false, 0.0);
    ve::gfx::frame();
    draws = ve::gfx::getStats().numDraw;
  }
  size_t creatures = 0;
  for (const auto& list : world.shell.session.frame().creatures) creatures += list.size();
  state.counters["enemies"] = static_cast<double>(world.simulation->enemies.x.size());
  state.counters["creatures drawn"] = static_cast<double>(creatures);
  state.counters["projectiles"] = static_cast<double>(world.shell.session.run()->projectiles.size());
  state.counters["gems"] = static_cast<double>(world.shell.session.run()->gems.size());
  state.counters["draws"] = static_cast<double>(draws);
  state.counters["scene ms"] = world.shell.session.frame().sceneMs;
  state.counters["crowd ms"] = world.shell.session.frame().crowdMs;
}
BENCHMARK(BM_RunFramePreparation)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
