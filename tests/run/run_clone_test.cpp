/*
 * Checks the pit-bout clone, an enemy row that casts from cloneAbilityLevels, decides on a timer
 * and ends the bout when it dies. boutRules puts a ranged bolt at ability 0 and a melee sword at
 * ability 1. cloneBoutSetup centres the arena at (50, 40), so the clone enters at (50, 31)
 * opposite the player at (50, 50). Aim and damage are predicted by replaying the run's rng with
 * nextUnitFloat on a copy. The last test runs two identical bouts side by side and requires them
 * to match on every tick.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "run/clone_perception.hpp"
#include "tests/run/run_fixtures.hpp"

namespace ve {
namespace {

using test::quietRules;
using test::RunWorld;

// Range 25 over speed 20 gives a bolt life of 25 / 20 × 1.2 = 1.5 s.
AbilityDef boltAbility() {
  AbilityDef a;
  a.kind = AbilityKind::Streak;
  a.startUnlocked = true;
  a.spells = {27};
  a.range = 25.0f;
  a.speed = 20.0f;
  a.cooldown = 0.5f;
  a.castAnimation = {0, 0};
  return a;
}

AbilityDef swordAbility() {
  AbilityDef a;
  a.kind = AbilityKind::Melee;
  a.schoolWar = false, a.schoolMelee = true;
  a.range = 2.0f;
  a.cooldown = 0.5f;
  a.amount = {6.0f};
  a.castAnimation = {0, 0};
  return a;
}

// Spell 27 has a base intensity of 8, which is the clone bolt's damage before its skill factor.
GameConfig boutRules() {
  GameConfig rules = quietRules();
  SpellDef s;
  s.id = 27;
  s.baseIntensity = 8.0f;
  rules.spells = {s};
  rules.abilities = {boltAbility(), swordAbility()};
  return rules;
}

// A healthScale of 1 leaves the player's health unscaled; the construction tests show a scale of
// 10 multiplying it.
RunSetup cloneBoutSetup(int32_t difficulty = 1) {
  RunSetup s;
  s.pitBout = 1;
  s.arenaCentre = {50.0f, 40.0f};  // the clone enters at (50, 31)
  s.difficulty = difficulty;
  s.pit.healthScale = 1.0f;
  return s;
}

// A Ring at level 1e9 must stop once the projectile pool is full.
TEST(RunClone, AHugeSnapshotLevelFillsThePoolAndStops) {
  GameConfig rules = boutRules();
  rules.abilities[0].kind = AbilityKind::Ring;
  rules.spells[0].numProjectiles = 3;
  RunWorld w(rules, cloneBoutSetup());
  ve::Run& r = *w.run;
  r.cloneAbilityLevels = {1000000000, 0};  // a damaged or hostile snapshot
  r.cloneCast(0, r.cloneIndex());
  EXPECT_EQ(r.projectiles.size(), kMaxProjectiles);

  // A cast from a row that does not exist must return before it draws from rng.
  const uint64_t rng = r.rng;
  r.cloneCast(0, 999);  // no such row
  EXPECT_EQ(r.rng, rng);
}

// Difficulty 0 is used, and the player moves at 4 m/s along +x.
TEST(RunClone, ABoltLeadsAMovingPlayerWithinTheAimError) {
  RunWorld w(boutRules(), cloneBoutSetup(0));
  ve::Run& r = *w.run;
  const int32_t row = r.cloneIndex();
  ASSERT_GE(row, 0);
  const auto& e = w.sim().enemies;
  const float cx = e.x[static_cast<size_t>(row)], cz = e.z[static_cast<size_t>(row)];
  w.sim().playerVelX = 4.0f;
  const float px = w.sim().playerX, pz = w.sim().playerZ;
  // The lead is the bolt's flight time to the player (distance / speed), so the aim point moves by
  // velocity × lead.
  const float lead = std::hypot(px - cx, pz - cz) / 20.0f;
  uint64_t replay = r.rng;
  // The first rng draw adds an aim error of up to ±0.35 rad.
  const float a = std::atan2(pz - cz, px + lead * 4.0f - cx) + 0.35f * (2.0f * nextUnitFloat(replay) - 1.0f);
  // The second draw is for damage variance, which this spell leaves at zero. The skill factor is
  // floored at 0.25.
  const float damage = (8.0f + nextUnitFloat(replay) * 0.0f) *
                       std::max(0.25f, cloneSkillFactor(*r.config, r.cloneStats, true));
  r.cloneCast(0, row);
  ASSERT_EQ(r.projectiles.size(), 1u);
  EXPECT_FLOAT_EQ(r.projectiles.vx[0], 20.0f * std::cos(a));
  EXPECT_FLOAT_EQ(r.projectiles.vz[0], 20.0f * std::sin(a));
  // The clone launches 1.2 m above its own height, while the player's casts launch at 1.1 m.
  EXPECT_FLOAT_EQ(r.projectiles.y[0], e.y[static_cast<size_t>(row)] + 1.2f);
  EXPECT_FLOAT_EQ(r.projectiles.life[0], 25.0f / 20.0f * 1.2f);
  EXPECT_FLOAT_EQ(r.projectiles.damage[0], damage);
  EXPECT_EQ(r.projectiles.hostile[0], 1);
  EXPECT_FLOAT_EQ(r.cloneCooldowns[0], 0.5f);
  // The cast draws from rng exactly twice.
  EXPECT_EQ(r.rng, replay);
}

// Outside a bout there is no clone row. Its index reads −1, its health 0 and its perception is
// empty.
TEST(RunClone, NoCloneOutsideABout) {
  RunWorld w(boutRules(), RunSetup{});
  EXPECT_EQ(w.run->cloneIndex(), -1);
  EXPECT_EQ(w.run->cloneHealth(), 0.0f);
  EXPECT_EQ(w.run->perceiveClone(), ClonePerception{});
}

// The first decision comes on tick 30 (0.5 s) at every difficulty. After it, the timer holds the
// reaction time for the difficulty clamped to 0..2, so −3 uses slot 0 and 7 uses slot 2.
TEST(RunClone, FirstDecisionHalfASecondIn) {
  for (int32_t difficulty : {-3, 1, 7}) {
    RunWorld w(boutRules(), cloneBoutSetup(difficulty));
    ve::Run& r = *w.run;
    r.cloneAbilityLevels = {1, 0};
    w.tick(29);
    EXPECT_EQ(r.cloneDecision, CloneDecision{});
    w.tick();
    EXPECT_NE(r.cloneDecision.move, CloneMove::None);
    const float reaction = RunSetup{}.pit.reaction[static_cast<size_t>(std::clamp(difficulty, 0, 2))];
    EXPECT_FLOAT_EQ(r.cloneDecisionTimer, reaction) << difficulty;
  }
}

// Over 5 s (300 ticks) the ranged clone hurts the player. The player's abilities are at level 0,
// so the clone keeps its full health.
TEST(RunClone, RangedCloneShootsThePlayer) {
  RunWorld w(boutRules(), cloneBoutSetup(2));
  ve::Run& r = *w.run;
  r.cloneAbilityLevels = {1, 0};
  r.abilityLevels = {0, 0};  // the player does not fight back
  w.tick(60 * 5);
  EXPECT_GT(r.damageTaken, 0.0f);
  EXPECT_EQ(r.cloneAlive, 1);
  EXPECT_FLOAT_EQ(r.cloneHealth(), r.cloneMaxHealth);
}

// By tick 31 the melee clone has made its first decision and is dashing toward the player along
// +z.
TEST(RunClone, MeleeCloneClosesIn) {
  RunWorld w(boutRules(), cloneBoutSetup());
  ve::Run& r = *w.run;
  r.cloneAbilityLevels = {0, 1};
  r.abilityLevels = {0, 0};
  w.tick(31);
  const ClonePerception seen = r.perceiveClone();
  EXPECT_TRUE(seen.melee);
  EXPECT_EQ(r.cloneDecision.move, CloneMove::CloseIn);
  const auto& e = w.sim().enemies;
  EXPECT_EQ(e.state[0], kEnemyDash);
  EXPECT_NEAR(e.dashDirZ[0], 1.0f, 0.05f);  // from (50, 31) toward the player at (50, 50)
  w.tick(60 * 4);
  EXPECT_GT(r.damageTaken, 0.0f);
}

// The fight runs for up to 120 s while the run is still playing. Once the clone dies the bout is
// won and the sim is frozen.
TEST(RunClone, ABoutEndsWithTheCloneDead) {
  RunSetup setup = cloneBoutSetup(0);
  setup.stats.warRanks = 200.0f;  // about 15 a bolt: a strafing clone dodges many
  RunWorld w(boutRules(), setup);
  ve::Run& r = *w.run;
  r.cloneAbilityLevels = {1, 0};
  r.god = 1;
  w.sim().enemies.health[0] = r.cloneMaxHealth = 40.0f;
  for (int t = 0; t < 60 * 120 && r.state == kRunPlaying; ++t) w.tick();
  EXPECT_EQ(r.state, kRunWon);
  EXPECT_EQ(r.cloneAlive, 0);
  EXPECT_EQ(r.cloneHealth(), 0.0f);
  EXPECT_TRUE(w.sim().frozen);
}

// Two worlds with the same setup and inputs must stay identical in enemy positions, projectiles,
// health and rng on each of 600 ticks.
TEST(RunClone, BoutsPlayTheSameTwice) {
  RunWorld a(boutRules(), cloneBoutSetup()), b(boutRules(), cloneBoutSetup());
  for (RunWorld* w : {&a, &b}) w->run->cloneAbilityLevels = {1, 1};
  for (int t = 0; t < 600; ++t) {
    a.tick(1, {0.3f, 1.0f});
    b.tick(1, {0.3f, 1.0f});
    ASSERT_EQ(a.sim().enemies.x, b.sim().enemies.x) << t;
    ASSERT_EQ(a.run->projectiles.x, b.run->projectiles.x) << t;
    ASSERT_EQ(a.run->health, b.run->health) << t;
    ASSERT_EQ(a.run->rng, b.run->rng) << t;
  }
}

}  // namespace
}  // namespace ve
