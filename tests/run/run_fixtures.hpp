#pragma once
// Small hand-made rules and a run on a flat test world, for the run rule tests.
#include <memory>

#include "gamedata/random.hpp"
#include "run/run.hpp"
#include "tests/run/world_fixtures.hpp"

namespace ve::test {

inline CreatureDef creature(int32_t wcid, const char* name, float health, uint32_t level, float maxDamage) {
  CreatureDef c;
  c.wcid = wcid;
  c.name = name;
  c.health = health;
  c.level = level;
  c.maxDamage = maxDamage;
  return c;
}

// Three creatures, a boss creature, one archetype list each, one gentle wave of swarmers,
// no tiers and no mini-bosses unless a test adds them.
inline GameConfig smallRules() {
  GameConfig c;
  c.creatures = {creature(100, "Drudge", 10.0f, 2, 5.0f), creature(101, "Mosswart", 20.0f, 4, 10.0f),
                 creature(102, "Shreth", 30.0f, 6, 2.0f), creature(212, "Olthoi Queen", 500.0f, 30, 40.0f)};
  c.archetypes[0].creatures = {100};
  c.archetypes[1].creatures = {101};
  c.archetypes[2].creatures = {102};
  c.archetypes[1].knockback = 2.0f;
  c.miniBoss.atSeconds.clear();
  WaveDef w;
  w.minute = 0.0f;
  w.spawnPerSecond = 1.0f;
  w.maxAlive = 50;
  w.mix = {{"swarmer", 1.0f}};
  w.group = 3;
  c.waves = {w};
  return c;
}

// The small rules with no waves: nothing spawns unless a test asks.
inline GameConfig quietRules() {
  GameConfig c = smallRules();
  c.waves.clear();
  return c;
}

inline float dist(P2 a, float x, float z) { return std::hypot(a.x - x, a.z - z); }

// A run on its own flat world with its own copy of the rules, both built before the run that
// points at them.
struct RunWorld {
  GameConfig rules;
  World world;
  std::unique_ptr<Run> run;
  RunWorld(const GameConfig& config, const RunSetup& setup) : rules(config) {
    run = std::make_unique<Run>(rules, world.sim, setup);
  }
  Simulation& sim() { return world.sim; }
  P2 player() const { return {world.sim.playerX, world.sim.playerZ}; }
  void tick(int times = 1, P2 move = {}) {
    for (int k = 0; k < times; ++k) run->tick(move);
  }
};

}  // namespace ve::test
