// The CPU cost of drawing the Pit stands' crowd in one frame: 255 other players, each dressed in a
// look of their own, through the shell's figures pass into the recording back end. Settled: every
// look that fits the crowd is baked and the rest show their plain model. Churning: each frame one
// player in a look leaves and a newcomer in a new look takes the place, so the frame bakes the one
// model a frame may bake.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "net/lobby_link.hpp"
#include "platform/gfx.hpp"
#include "tests/app/shell_world.hpp"

namespace {

constexpr uint32_t kCrowd = 255;
constexpr double kStep = 1.0 / 60.0;

struct Stands {
  ve::test::ShellWorld world;
  ve::LobbyLink link;
  double now = 100.0;
  uint32_t next = 1;
  std::string error;

  bool open() {
    if (!world.buildOnSampleSet(nullptr, error)) return false;
    ve::CharacterRecord ann;
    ann.name = "Ann";
    ann.heritage = world.tables.heritages[0].name;
    world.shell.enterPit(ann, now);
    world.shell.context.objects.lobbyLink = &link;
    for (uint32_t k = 0; k < kCrowd; ++k) join();
    return true;
  }

  // A newcomer in a look nobody has worn, somewhere around this player.
  void join() {
    const uint32_t id = next++;
    ve::RemotePlayer& player = link.players[id];
    player.id = id;
    player.heritage = world.tables.heritages[id % world.tables.heritages.size()].name;
    player.sex = static_cast<uint8_t>(id / 2 % 2);
    player.appearance = R"({"pantsColor": )" + std::to_string(id) + "}";
    const float angle = static_cast<float>(id) * 0.37f;
    const float radius = 2.0f + static_cast<float>(id % 16);
    player.samples.push_back({now, world.simulation->playerX + radius * std::cos(angle),
                              world.simulation->playerZ + radius * std::sin(angle), world.simulation->playerY,
                              angle, 0.0f, 0});
  }

  // The nearest player showing a look of their own leaves.
  void churn() {
    uint32_t leaving = 0;
    float nearest = 1e30f;
    for (const auto& [id, player] : link.players) {
      const ve::RemoteLook* look = world.caches->remoteLook(id);
      const float dx = player.samples.back().x - world.simulation->playerX;
      const float dy = player.samples.back().y - world.simulation->playerZ;
      if (look && look->model && dx * dx + dy * dy < nearest) {
        nearest = dx * dx + dy * dy;
        leaving = id;
      }
    }
    link.players.erase(leaving);
    join();
  }

  void frame() {
    now += kStep;
    world.shell.pit.renderStandsFigures(nullptr, now);
    ve::gfx::frame();
    world.caches->nextFrame();
  }
};

void report(benchmark::State& state, const Stands& stands, uint64_t bakes) {
  state.counters["players"] = static_cast<double>(stands.link.players.size());
  state.counters["looks shown"] = static_cast<double>(stands.world.caches->crowdLookCount());
  state.counters["look MB"] = static_cast<double>(stands.world.caches->crowdLookBytes()) / (1 << 20);
  state.counters["bakes/frame"] = benchmark::Counter(
      static_cast<double>(stands.world.caches->crowdBakes() - bakes), benchmark::Counter::kAvgIterations);
}

void BM_StandsCrowdSettled(benchmark::State& state) {
  Stands stands;
  if (!stands.open()) {
    state.SkipWithError(stands.error.c_str());
    return;
  }
  for (int i = 0; i < 120; ++i) stands.frame();  // every look that fits is baked
  const uint64_t bakes = stands.world.caches->crowdBakes();
  for (auto _ : state) stands.frame();
  report(state, stands, bakes);
}
BENCHMARK(BM_StandsCrowdSettled)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_StandsCrowdChurning(benchmark::State& state) {
  Stands stands;
  if (!stands.open()) {
    state.SkipWithError(stands.error.c_str());
    return;
  }
  for (int i = 0; i < 120; ++i) stands.frame();
  const uint64_t bakes = stands.world.caches->crowdBakes();
  for (auto _ : state) {
    stands.churn();
    stands.frame();
  }
  report(state, stands, bakes);
}
BENCHMARK(BM_StandsCrowdChurning)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
