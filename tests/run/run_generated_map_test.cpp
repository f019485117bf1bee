#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "gamedata/biome.hpp"
#include "gamedata/game_config.hpp"
#include "gamedata/progression_rules.hpp"
#include "run/map_generation.hpp"
#include "run/run.hpp"

namespace ve {
namespace {

// The shipped rules and biome, and a run map generated from them, shared by the runs below.
struct ShippedWorld {
  GameConfig config;
  ProgressionRules progression;
  MapData map;
  ShippedWorld() {
    std::string error;
    EXPECT_TRUE(loadGameConfig(VE_SOURCE_DIR "/data", config, &error)) << error;
    EXPECT_TRUE(loadProgression(VE_SOURCE_DIR "/data", progression, &error)) << error;
    Biome biome;
    EXPECT_TRUE(loadBiome(VE_SOURCE_DIR "/data/biomes/grassland.json", biome, &error)) << error;
    map = generateMap({21, kMapKindRun}, biome, [](uint32_t) { return ModelFootprint{}; });
  }
};

// A half-minute run (the shortest the shell allows) with the map's chests, lifestones and
// shrines, a capable war mage and a model for every creature and the boss.
RunSetup generatedMapSetup(const ShippedWorld& w) {
  RunSetup s;
  s.seed = 9;
  s.timelineScale = 0.5f * 0.06666667f;
  s.stats.attributes.fill(60.0f);
  s.stats.warRanks = 120.0f;
  s.stats.lifeRanks = 60.0f;
  for (size_t k = 0; k < w.config.creatures.size(); ++k)
    s.creatureModels.push_back({w.config.creatures[k].wcid, static_cast<int32_t>(k % 8)});
  s.bossModelSlot = 1;
  for (const Placement& p : w.map.placements) {
    if (p.category == PlacementCategory::Chest) s.chests.push_back({p.x, p.z});
    if (p.category == PlacementCategory::Lifestone) s.lifestones.push_back({p.x, p.z});
    if (p.category == PlacementCategory::Shrine) s.shrines.push_back({p.x, p.z});
  }
  s.rules = &w.progression;
  return s;
}

// One run on the shared map with its own movement model, in god mode.
struct GeneratedRun {
  Simulation sim{nullptr};
  std::unique_ptr<Run> run;
  int ticks = 0;
  int bossTicks = 0;
  GeneratedRun(const ShippedWorld& w, const RunSetup& setup) {
    sim.setMap(&w.map);
    run = std::make_unique<Run>(w.config, sim, setup);
    run->god = 1;
  }
  bool ended() const { return run->state == kRunWon || run->state == kRunDying; }
  // The scripted player: takes the first card of every offer, circles the spawn until the
  // shrines open, walks to the nearest shrine, and once the boss has fought for ten seconds
  // finishes it as the shell's kill-boss-after option does (its health outlasts a short test),
  // then walks into the portal.
  void tick() {
    Run& r = *run;
    r.autoPick();
    if (r.bossActive && ++bossTicks >= 600) r.killBoss();
    const float phase = static_cast<float>(ticks) * (0.25f / 60.0f);
    P2 goal{sim.map->spawnX + 30.0f * std::cos(phase), sim.map->spawnZ + 30.0f * std::sin(phase)};
    if (!r.bossSpawned && r.seconds >= r.config->boss.shrineOpensAt * r.setup.timelineScale) {
      goal = r.setup.shrines[0];
      for (const P2& s : r.setup.shrines) {
        if (std::hypot(s.x - sim.playerX, s.z - sim.playerZ) < std::hypot(goal.x - sim.playerX, goal.z - sim.playerZ))
          goal = s;
      }
    }
    if (r.portalOpen) goal = r.portal;
    const float dx = goal.x - sim.playerX, dz = goal.z - sim.playerZ;
    const float d = std::hypot(dx, dz);
    r.tick(d > 0.5f ? P2{dx / d, dz / d} : P2{});
    ++ticks;
  }
  void play(int limit) {
    while (!ended() && ticks < limit) tick();
  }
};

TEST(RunGeneratedMap, AShortRunOnTheShippedRulesPlaysToItsEndTheSameWayTwice) {
  const ShippedWorld w;
  const RunSetup setup = generatedMapSetup(w);
  ASSERT_FALSE(setup.shrines.empty());
  constexpr int kLimit = 60 * 240;
  GeneratedRun a(w, setup);
  a.play(kLimit);
  ASSERT_TRUE(a.ended()) << "state " << int(a.run->state) << " after " << a.ticks << " ticks, boss spawned "
                         << int(a.run->bossSpawned) << " active " << int(a.run->bossActive) << ", "
                         << a.sim.enemies.size() << " enemies, " << a.run->kills << " kills, damage "
                         << a.run->damageDealt << ", level " << a.run->level;
  EXPECT_EQ(a.run->state, kRunWon);
  EXPECT_EQ(a.run->bossSpawned, 1);
  EXPECT_GT(a.run->kills, 0);
  EXPECT_GT(a.run->damageDealt, 0.0f);

  GeneratedRun b(w, setup);
  b.play(a.ticks);
  EXPECT_EQ(b.ticks, a.ticks);
  EXPECT_EQ(b.run->state, a.run->state);
  EXPECT_EQ(b.run->kills, a.run->kills);
  EXPECT_EQ(b.run->level, a.run->level);
  EXPECT_EQ(b.run->xp, a.run->xp);
  EXPECT_EQ(b.run->rng, a.run->rng);
  EXPECT_EQ(b.run->abilityLevels, a.run->abilityLevels);
  EXPECT_EQ(b.run->rewards.items, a.run->rewards.items);
  EXPECT_EQ(b.sim.playerX, a.sim.playerX);
  EXPECT_EQ(b.sim.playerZ, a.sim.playerZ);
  EXPECT_EQ(b.sim.enemies.x, a.sim.enemies.x);
  EXPECT_EQ(b.sim.enemies.health, a.sim.enemies.health);
}

}  // namespace
}  // namespace ve
