#include <gtest/gtest.h>

#include <cmath>

#include "tests/run/run_fixtures.hpp"

namespace ve {
namespace {

using test::RunWorld;

// A short horde run: swarmers from the start, the final boss after 20 s, a bolt that
// starts unlocked.
GameConfig shortRun() {
  GameConfig rules = test::smallRules();
  rules.waves[0].spawnPerSecond = 6.0f;
  rules.waves[0].boss = true;
  rules.waves[0].mix = {{"swarmer", 3.0f}, {"brute", 1.0f}};
  rules.bossAtSecond = 20.0f;
  rules.boss.health = 300.0f;
  rules.boss.summonCount = 3;
  SpellDef spell;
  spell.id = 27;
  spell.baseIntensity = 12.0f;
  spell.variance = 4.0f;
  rules.spells = {spell};
  AbilityDef bolt;
  bolt.startUnlocked = true;
  bolt.spells = {27};
  bolt.maxLevel = 6;
  bolt.cooldown = 0.3f;
  bolt.speed = 25.0f;
  bolt.range = 30.0f;
  bolt.pierce = 1;
  rules.abilities = {bolt};
  rules.levelUp.attributes = {"Strength", "Endurance"};
  return rules;
}

RunSetup scenarioSetup(uint64_t seed) {
  RunSetup s;
  s.seed = seed;
  s.bossModelSlot = 1;
  s.stats.warRanks = 60.0f;
  return s;
}

// Plays on: levels up by the first card, walks to the portal once it opens.
void play(RunWorld& w, int ticks) {
  ve::Run& r = *w.run;
  for (int t = 0; t < ticks && (r.state == kRunPlaying || r.state == kRunLevelUp); ++t) {
    while (r.state == kRunLevelUp && !r.choices.empty()) r.chooseLevelUp(0);
    P2 move{};
    if (r.portalOpen) {
      const float dx = r.portal.x - w.sim().playerX, dz = r.portal.z - w.sim().playerZ;
      const float d = std::hypot(dx, dz);
      if (d > 0.0f) move = {dx / d, dz / d};
    }
    w.tick(1, move);
  }
}

TEST(RunScenario, AHordeRunEndsInVictoryThroughThePortal) {
  ProgressionRules progression;
  RunWorld w(shortRun(), [&] {
    RunSetup s = scenarioSetup(11);
    s.rules = &progression;
    return s;
  }());
  ve::Run& r = *w.run;
  r.god = 1;
  play(w, 60 * 20 + 30);
  ASSERT_EQ(r.bossSpawned, 1);
  EXPECT_GT(r.kills, 10);
  EXPECT_GT(r.level, 1);
  r.spawning = 0;  // the bolts go for the nearest enemy: thin the horde so they reach the boss
  play(w, 60 * 120);
  EXPECT_EQ(r.state, kRunWon);
  EXPECT_EQ(r.portalOpen, 1);
  EXPECT_EQ(r.rewards.specTokens, progression.tokens.victory.specialization);
  EXPECT_EQ(r.rewards.attributeTokens, progression.tokens.bossKill.attribute);
  EXPECT_TRUE(w.sim().frozen);
}

TEST(RunScenario, AHordeRunLostEndsInDeath) {
  GameConfig rules = shortRun();
  rules.abilities.clear();  // no way to fight back
  RunWorld w(rules, scenarioSetup(5));
  play(w, 60 * 120);
  EXPECT_EQ(w.run->state, kRunDying);
  EXPECT_FLOAT_EQ(w.run->health, 0.2f * kTickSeconds);  // regeneration still ran in the tick of death
  const int32_t enemies = static_cast<int32_t>(w.sim().enemies.size());
  w.tick(60);
  EXPECT_NEAR(w.run->deathSeconds, 1.0f, 1e-4f);
  EXPECT_EQ(static_cast<int32_t>(w.sim().enemies.size()), enemies);  // nobody new spawns
}

TEST(RunScenario, TwoRunsFromOneSetupMatchTickForTick) {
  GameConfig rules = shortRun();
  RunWorld a(rules, scenarioSetup(3)), b(rules, scenarioSetup(3));
  a.run->god = b.run->god = 1;
  for (int t = 0; t < 60 * 25; ++t) {
    play(a, 1);
    play(b, 1);
    ASSERT_EQ(a.sim().enemies.x, b.sim().enemies.x) << t;
    ASSERT_EQ(a.sim().enemies.health, b.sim().enemies.health) << t;
    ASSERT_EQ(a.run->projectiles.x, b.run->projectiles.x) << t;
    ASSERT_EQ(a.run->gems.value, b.run->gems.value) << t;
    ASSERT_EQ(a.run->rng, b.run->rng) << t;
    ASSERT_EQ(a.run->xp, b.run->xp) << t;
    ASSERT_EQ(a.run->abilityLevels, b.run->abilityLevels) << t;
    ASSERT_EQ(a.run->state, b.run->state) << t;
  }
  EXPECT_GT(a.run->kills, 0);
}

}  // namespace
}  // namespace ve
