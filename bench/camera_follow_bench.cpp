// followCamera once per frame: on a run map at the spawn (the usual case: the view is clear at
// once) at the rules' pitch and at a low one looking toward the horizon, and in a Pit arena by its
// raised edge, where the camera comes in until its view stays on the arena. The goal is well under
// 1 ms a frame.
#include <benchmark/benchmark.h>

#include "app/camera_control.hpp"
#include "gamedata/biome.hpp"
#include "run/map_generation.hpp"

namespace ve {
namespace {

const MapData& benchMap(uint8_t kind) {
  static const auto make = [](uint8_t k) {
    Biome biome;
    loadBiome(VE_SOURCE_DIR "/data/biomes/grassland.json", biome);
    return generateMap({7, k}, biome, [](uint32_t) { return ModelFootprint{.valid = true}; });
  };
  static const MapData run = make(kMapKindRun);
  static const MapData arena = make(kMapKindPitArena);
  return kind == kMapKindRun ? run : arena;
}

// range(0): the map kind; range(1): the pitch in degrees; range(2), range(3): where the player stands.
void followOneFrame(benchmark::State& state) {
  const MapData& map = benchMap(static_cast<uint8_t>(state.range(0)));
  CameraSettings block;
  block.pitch = static_cast<float>(state.range(1));
  CameraRig rig;
  rig.yaw = -1.5707964f;
  applyCameraSettings(block, rig, true);
  CameraFollow follow;
  const auto x = static_cast<float>(state.range(2)), z = static_cast<float>(state.range(3));
  for (auto _ : state) {
    followCamera(rig, block, follow, 1.0f / 60, x, z, map.heightAt(x, z), map, 16.0f / 9.0f);
    benchmark::ClobberMemory();
  }
  state.counters["distance"] = rig.distance;
}
BENCHMARK(followOneFrame)
    ->ArgNames({"kind", "pitch", "x", "z"})
    ->Args({kMapKindRun, 43, 300, 300})
    ->Args({kMapKindRun, 10, 300, 300})
    ->Args({kMapKindPitArena, 43, 30, 30})
    ->Args({kMapKindPitArena, 43, 9, 45})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ve
