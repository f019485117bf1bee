// The per-frame creature batches of a crowded run: 1400 enemies of 13 creature models spread over
// 80 x 80 m around an orbit camera, gathered into instance lists with interpolation, frustum
// culling, clip rows and hit-flash tint. The goal is under 0.3 ms a frame (2% of 16.7 ms).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/gfx_math.hpp"
#include "render/baked_model.hpp"
#include "render/frustum_planes.hpp"
#include "render/model_instances.hpp"
#include "render/renderer.hpp"
#include "run/simulation.hpp"

namespace {

// The benchmark builds 13 models that carry only clip tables and a fixed horde from seed 7. It
// computes the camera's view-projection and frustum planes once, outside the loop, and times only
// gatherModelInstances. The argument decides whether planes are passed (1) or nullptr (0), so the
// two runs compare culling against none. The instance lists live outside the loop and are refilled
// on every iteration.
constexpr int kEnemies = 1400;
constexpr int kModels = 13;

std::vector<ve::BakedModel> creatureModels() {
  std::vector<ve::BakedModel> models(kModels);
  for (int m = 0; m < kModels; ++m) {
    ve::BakedModel& model = models[static_cast<size_t>(m)];
    model.height = 1.2f + 0.1f * static_cast<float>(m);
    model.radius = 0.4f + 0.05f * static_cast<float>(m);
    uint32_t row = 0;
    for (int32_t s = 0; s < 5; ++s) {
      // Clip s has 30 + 6s frames: 30, 36, 42, 48 and 54. Their first rows are 0, 30, 66, 108 and
      // 156, for 210 rows in all, and the durations are frames / 60, so clip 0 lasts 0.5 s.
      const uint32_t frames = 30 + 6 * static_cast<uint32_t>(s);
      model.animation.clips.push_back(
          ve::AnimClip{.name = "clip", .firstRow = row, .frameCount = frames, .duration = frames / 60.0f});
      // Slot s plays clip s.
      model.clipSlots[static_cast<size_t>(s)] = s;
      row += frames;
    }
  }
  return models;
}

void fillHorde(ve::Simulation& simulation) {
  // A fixed seed places the same horde on every run.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> spread(-40.0f, 40.0f);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int i = 0; i < kEnemies; ++i) {
    ve::EnemySpawn spawn;
    // i % 13 spreads the enemies evenly, about 108 per model.
    spawn.animIndex = static_cast<uint8_t>(i % kModels);
    spawn.x = spread(rng);
    spawn.z = spread(rng);
    spawn.scale = 0.8f + 0.4f * unit(rng);
    spawn.tint = {unit(rng), unit(rng), unit(rng)};
    const uint32_t row = simulation.addEnemy(spawn);
    ve::EnemyColumns& e = simulation.enemies;
    // Previous positions sit 0.05 m away, so interpolation has movement to blend.
    e.prevX[row] = e.x[row] - 0.05f;
    e.prevZ[row] = e.z[row] + 0.05f;
    e.facing[row] = 6.28f * unit(rng) - 3.14f;
    e.animState[row] = static_cast<uint8_t>(i % 5);
    e.shownAnimTime[row] = 3.0f * unit(rng);
    // Every ninth enemy is flashing and every fourth is marked far.
    e.flash[row] = i % 9 == 0 ? unit(rng) : 0.0f;
    e.far[row] = static_cast<uint8_t>(i % 4 == 0);
  }
}

void BM_GatherModelInstances(benchmark::State& state) {
  const std::vector<ve::BakedModel> models = creatureModels();
  ve::Simulation simulation(nullptr);
  fillHorde(simulation);
  const ve::CameraRig camera{.distance = 14.0f, .yaw = 0.6f, .pitch = 0.7f, .fovDegrees = 50.0f};
  float view[16], proj[16], eye[3], viewProj[16];
  ve::cameraMatrices(camera, 16.0f / 9.0f, true, view, proj, eye);
  ve::gfx::mtxMul(viewProj, view, proj);
  const ve::FrustumPlanes planes = ve::frustumPlanes(viewProj, true);
  std::vector<std::vector<ve::ModelInstance>> lists;
  uint32_t drawn = 0;
  for (auto _ : state) {
    drawn = ve::gatherModelInstances(simulation, models, state.range(0) ? &planes : nullptr, 0.5f, lists);
    benchmark::DoNotOptimize(lists.data());
  }
  // This is the count from the last iteration.
  state.counters["instances"] = drawn;
  state.counters["enemies"] = kEnemies;
}
BENCHMARK(BM_GatherModelInstances)->Arg(1)->Arg(0)->ArgName("culled")->Unit(benchmark::kMicrosecond);

}  // namespace
