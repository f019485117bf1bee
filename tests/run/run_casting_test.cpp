/*
 * Checks what Run::castAbilities does for each ability kind. The rules hold one spell (27) and one
 * ability, and the caster stands at War Magic level 60. Each test zeroes cooldowns[0] so that the
 * next call fires. Results are then read from the projectile pool, mana, cooldowns and the
 * player's heal and shield timers. Enemies spawn relative to the player at (50, 50) with 1000
 * health, so no cast kills them and their rows stay put.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/run/run_fixtures.hpp"

namespace ve {
namespace {

using test::RunWorld;

// Variance 0 makes the damage exactly baseIntensity. numProjectiles 2 is the Ring's base count,
// while a Streak still fires a single projectile.
SpellDef bolt() {
  SpellDef s;
  s.id = 27;
  s.baseIntensity = 10.0f;
  s.variance = 0.0f;
  s.numProjectiles = 2;
  return s;
}

// Range 10 over speed 20 gives the flight times checked below. A zero cast animation leaves
// castSeconds at 0 after a cast.
AbilityDef castAbility(AbilityKind kind) {
  AbilityDef a;
  a.kind = kind;
  a.startUnlocked = true;
  a.spells = {27};
  a.range = 10.0f;
  a.speed = 20.0f;
  a.cooldown = 2.0f;
  a.manaScale = 1.0f;
  a.castAnimation = {0, 0};
  return a;
}

// Spell 27 costs 5 mana, so a caster left with 4 cannot pay for it.
GameConfig casterRules(AbilityDef a) {
  GameConfig rules = test::quietRules();
  rules.spells = {bolt()};
  rules.spellMana = {{27, 5.0f}};
  rules.abilities = {a};
  return rules;
}

// War Magic level 60 (the reference): ranks 35 plus a quarter of Focus + Self 60 plus 10.
RunSetup casterSetup() {
  RunSetup s;
  s.stats.warRanks = 35.0f;
  s.stats.attributes[kFocus] = 30.0f;
  s.stats.attributes[kSelf] = 30.0f;
  return s;
}

// Offsets are from the player at (50, 50). The 1000 health keeps every target alive through any
// cast here.
uint32_t enemyNearPlayer(RunWorld& w, float dx, float dz) {
  EnemySpawn s = test::spawnAt(50.0f + dx, 50.0f + dz, 0.0f);
  s.health = 1000.0f;
  return w.sim().addEnemy(s);
}

TEST(RunCasting, BoltAtTheNearestEnemyCostsManaAndCoolsDown) {
  RunWorld w(casterRules(castAbility(AbilityKind::Streak)), casterSetup());
  ve::Run& r = *w.run;
  ASSERT_FLOAT_EQ(r.warMagicLevel(), 60.0f);
  // The second enemy is nearer (4 m against 6 m), so the bolt must fly along -z.
  enemyNearPlayer(w, 6.0f, 0.0f);
  enemyNearPlayer(w, 0.0f, -4.0f);
  r.cooldowns[0] = 0.0f;
  const float mana = r.mana;
  r.castAbilities();
  ASSERT_EQ(r.projectiles.size(), 1u);
  const ProjectileRow p = r.projectiles.at(0);
  EXPECT_FLOAT_EQ(p.damage, 10.0f);
  EXPECT_FLOAT_EQ(p.vx, 0.0f);
  EXPECT_FLOAT_EQ(p.vz, -20.0f);
  // A Streak lives for range / speed × 1.2, which is 0.6 s here.
  EXPECT_FLOAT_EQ(p.life, 10.0f / 20.0f * 1.2f);
  EXPECT_FLOAT_EQ(p.y, 1.1f);
  EXPECT_EQ(p.hostile, 0);
  EXPECT_FLOAT_EQ(r.mana, mana - 5.0f);
  EXPECT_FLOAT_EQ(r.cooldowns[0], 2.0f);
  EXPECT_EQ(r.castSeconds, 0.0f);  // no cast animation
}

// A failed cast does not wait out the full cooldown. It retries sooner, and the delay depends on
// why it failed.
TEST(RunCasting, RetriesWithoutManaOrTarget) {
  RunWorld w(casterRules(castAbility(AbilityKind::Streak)), casterSetup());
  ve::Run& r = *w.run;
  r.cooldowns[0] = 0.0f;
  r.castAbilities();  // nobody in range
  // With no enemy in range the retry delay is 0.15 s.
  EXPECT_FLOAT_EQ(r.cooldowns[0], 0.15f);
  enemyNearPlayer(w, 3.0f, 0.0f);
  r.mana = 4.0f;
  r.cooldowns[0] = 0.0f;
  r.castAbilities();
  // With a target but too little mana the delay is 0.25 s, and no mana is spent.
  EXPECT_FLOAT_EQ(r.cooldowns[0], 0.25f);
  EXPECT_FLOAT_EQ(r.mana, 4.0f);
  EXPECT_EQ(r.projectiles.size(), 0u);
}

// A cooldown of 0.02 s is more than one 1/60 s tick but less than two. The first call only counts
// it down, and the second call fires.
TEST(RunCasting, CooldownCountsDownOneTickAtATime) {
  RunWorld w(casterRules(castAbility(AbilityKind::Streak)), casterSetup());
  ve::Run& r = *w.run;
  enemyNearPlayer(w, 3.0f, 0.0f);
  r.cooldowns[0] = 0.02f;
  r.castAbilities();
  EXPECT_EQ(r.projectiles.size(), 0u);
  r.castAbilities();
  EXPECT_EQ(r.projectiles.size(), 1u);
}

// At level 3 the ring adds 4 projectiles to the spell's 2 and scales damage by 1.3. Its life is
// range / speed = 0.5 s, without the Streak's 1.2 factor.
TEST(RunCasting, RingGrowsWithLevel) {
  RunWorld w(casterRules(castAbility(AbilityKind::Ring)), casterSetup());
  ve::Run& r = *w.run;
  r.abilityLevels[0] = 3;
  r.cooldowns[0] = 0.0f;
  r.castAbilities();
  ASSERT_EQ(r.projectiles.size(), 2u + 4u);
  EXPECT_FLOAT_EQ(r.projectiles.damage[0], 10.0f * 1.3f);
  EXPECT_FLOAT_EQ(r.projectiles.life[0], 0.5f);
}

// Counts of 3e9 do not fit in an int32. The pool stops at kMaxProjectiles and pierce stops at 127,
// with neither turning negative.
TEST(RunCasting, HugeRuleCountsClampInsteadOfWrapping) {
  AbilityDef ring = castAbility(AbilityKind::Ring);
  ring.pierce = 3000000000u;
  GameConfig rules = casterRules(ring);
  rules.spells[0].numProjectiles = 3000000000u;
  RunWorld w(rules, casterSetup());
  ve::Run& r = *w.run;
  r.cooldowns[0] = 0.0f;
  r.castAbilities();
  ASSERT_EQ(r.projectiles.size(), kMaxProjectiles);
  EXPECT_EQ(r.projectiles.pierce[0], 127);
}

// Health 25 out of a maximum of 50 is exactly the 0.5 threshold, so the first cast does not heal
// and retries after 0.15 s. At 24 it heals 20 × (1 − 5 × 0.006) = 19.4 and starts the full
// cooldown.
TEST(RunCasting, HealOnlyBelowTheThreshold) {
  AbilityDef heal = castAbility(AbilityKind::Heal);
  heal.amount = {20.0f};
  heal.threshold = 0.5f;
  RunSetup setup = casterSetup();
  setup.stats.lifeRanks = 35.0f;
  RunWorld w(casterRules(heal), setup);
  ve::Run& r = *w.run;
  ASSERT_FLOAT_EQ(r.lifeMagicLevel(), 60.0f - 5.0f);  // life magic is trained, not specialised
  r.health = 25.0f;                                   // maximum 50
  r.cooldowns[0] = 0.0f;
  r.castAbilities();
  EXPECT_FLOAT_EQ(r.cooldowns[0], 0.15f);
  r.health = 24.0f;
  r.cooldowns[0] = 0.0f;
  r.castAbilities();
  EXPECT_FLOAT_EQ(r.health, 24.0f + 20.0f * (1.0f - 5.0f * 0.006f));
  EXPECT_FLOAT_EQ(r.cooldowns[0], 2.0f);
}

// With no amount given, Regen heals at a rate of 1 and Armor shields 0.1. A given amount replaces
// that default. Either kind runs its timer for the ability's duration of 7 s.
TEST(RunCasting, RegenAndArmorSetTheirTimers) {
  struct Case {
    AbilityKind kind;
    std::vector<float> amount;
    float rate, shield;
  };
  for (const Case& c :
       {Case{AbilityKind::Regen, {}, 1.0f, 0.0f}, Case{AbilityKind::Regen, {4.0f}, 4.0f, 0.0f},
        Case{AbilityKind::Armor, {}, 0.0f, 0.1f}, Case{AbilityKind::Armor, {0.3f}, 0.0f, 0.3f}}) {
    AbilityDef a = castAbility(c.kind);
    a.amount = c.amount;
    a.duration = 7.0f;
    RunWorld w(casterRules(a), casterSetup());
    w.run->cooldowns[0] = 0.0f;
    w.run->castAbilities();
    EXPECT_FLOAT_EQ(w.run->healRate, c.rate);
    EXPECT_FLOAT_EQ(w.run->shieldAmount, c.shield);
    EXPECT_FLOAT_EQ(c.kind == AbilityKind::Regen ? w.run->healSeconds : w.run->shieldSeconds, 7.0f);
  }
}

// The hit is (12 + 3 bonus) × (1 + 100%) = 30 on every enemy inside the reach. The enemy at 2.4 m
// is hit and the one at 2.6 m is not, so two hits add 60 to damageDealt.
TEST(RunCasting, MeleeSweepsEveryEnemyInReach) {
  AbilityDef sword = castAbility(AbilityKind::Melee);
  sword.schoolWar = false, sword.schoolMelee = true;
  sword.range = 2.0f;
  sword.amount = {12.0f};
  RunSetup setup = casterSetup();
  setup.loadout.meleeUsable = true;
  setup.bonuses.meleeDamage = 3.0f;
  setup.bonuses.damagePct = 100.0f;
  RunWorld w(casterRules(sword), setup);
  ve::Run& r = *w.run;
  enemyNearPlayer(w, 2.4f, 0.0f);
  enemyNearPlayer(w, 0.0f, -1.0f);
  enemyNearPlayer(w, 0.0f, 2.6f);  // beyond radius + range
  // The sim step runs before the sweep so that the enemies are in the step's hash, as the contact
  // pass in the combat tests also needs.
  w.sim().step({}, w.player());
  r.cooldowns[0] = 0.0f;
  r.castAbilities();
  const auto& e = w.sim().enemies;
  EXPECT_FLOAT_EQ(e.health[0], 1000.0f - 30.0f);
  EXPECT_FLOAT_EQ(e.health[1], 1000.0f - 30.0f);
  EXPECT_FLOAT_EQ(e.health[2], 1000.0f);
  EXPECT_FLOAT_EQ(r.damageDealt, 60.0f);
}

// At level 4 the shot fires two arrows, fanned ±0.06 rad around the target's direction along +x.
// Each arrow gets one pierce beyond the ability's own and keeps the unscaled damage of 8.
TEST(RunCasting, ShotFansArrowsByLevel) {
  AbilityDef bow = castAbility(AbilityKind::Shot);
  bow.schoolWar = false, bow.schoolMissile = true;
  bow.amount = {8.0f};
  bow.pierce = 1;
  RunSetup setup = casterSetup();
  setup.loadout.missileUsable = true;
  RunWorld w(casterRules(bow), setup);
  ve::Run& r = *w.run;
  enemyNearPlayer(w, 5.0f, 0.0f);
  r.abilityLevels[0] = 4;
  r.cooldowns[0] = 0.0f;
  r.castAbilities();
  ASSERT_EQ(r.projectiles.size(), 2u);
  EXPECT_NEAR(std::atan2(r.projectiles.vz[0], r.projectiles.vx[0]), -0.06f, 1e-5f);
  EXPECT_NEAR(std::atan2(r.projectiles.vz[1], r.projectiles.vx[1]), 0.06f, 1e-5f);
  EXPECT_EQ(r.projectiles.pierce[0], 1 + 1);
  EXPECT_FLOAT_EQ(r.projectiles.damage[0], 8.0f);
}

// A bout's starting levels come from a snapshot, unbounded by the level caps: the fan stops once
// the pool is full instead of trying hundreds of millions of arrows.
TEST(RunCasting, AShotOfAHugeLevelStopsAtAFullPool) {
  // A level of INT32_MAX would ask for hundreds of millions of arrows, and the count must stop at
  // kMaxProjectiles.
  AbilityDef bow = castAbility(AbilityKind::Shot);
  bow.schoolWar = false, bow.schoolMissile = true;
  bow.amount = {8.0f};
  RunSetup setup = casterSetup();
  setup.loadout.missileUsable = true;
  RunWorld w(casterRules(bow), setup);
  ve::Run& r = *w.run;
  enemyNearPlayer(w, 5.0f, 0.0f);
  r.abilityLevels[0] = INT32_MAX;
  r.cooldowns[0] = 0.0f;
  r.castAbilities();
  EXPECT_EQ(r.projectiles.size(), kMaxProjectiles);
}

// An Arc is lobbed with an upward speed of 9 × distance / speed, which is 9 × 8 / 20 = 3.6. The
// splash then deals its 10 damage where the projectile lands.
TEST(RunCasting, ArcExplodesOnLandingNearItsTarget) {
  AbilityDef arc = castAbility(AbilityKind::Arc);
  arc.splash = 4.0f;  // launched from 1.1 m up, it comes down about 3.5 m past the target
  RunWorld w(casterRules(arc), casterSetup());
  ve::Run& r = *w.run;
  // God mode keeps the player alive through the ticks that follow.
  r.god = 1;
  const uint32_t target = enemyNearPlayer(w, 8.0f, 0.0f);
  r.cooldowns[0] = 0.0f;
  r.castAbilities();
  ASSERT_EQ(r.projectiles.size(), 1u);
  EXPECT_EQ(r.projectiles.lobbed[0], 1);
  EXPECT_FLOAT_EQ(r.projectiles.vy[0], 9.0f * 8.0f / 20.0f);
  // The large cooldown stops a second cast while the arc is in flight. The 40-tick cap bounds the
  // loop if the projectile never lands.
  r.cooldowns[0] = 100.0f;
  for (int k = 0; k < 40 && r.projectiles.size() > 0; ++k) w.tick();
  EXPECT_EQ(r.projectiles.size(), 0u);
  EXPECT_FLOAT_EQ(w.sim().enemies.health[target], 990.0f);  // the splash hit it on landing
}

}  // namespace
}  // namespace ve
