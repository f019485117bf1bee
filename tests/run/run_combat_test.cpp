/*
 * Checks player damage and death, contact hits from enemies touching the player, the charger's
 * wind-up/dash/cool-down cycle and the removal of dying enemies. damagePlayer applies armour and
 * an active shield before the hit is taken from health. Contact damage is checked by ticking the
 * world or by calling contactDamage after a sim step, since the contact pass reads the step's
 * hash. The standing helper puts enemies on the player's row (z = 50) at an x offset.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/run/run_fixtures.hpp"

namespace ve {
namespace {

using test::quietRules;
using test::RunWorld;
using test::smallRules;

// Armour 0.9 takes 15 of 100, so the reduction stops at 0.85. A shield with time left adds to
// armour (0.2 + 0.3 gives 50 taken), while an expired shield adds nothing (80 taken). Negative
// armour raises damage, so 10 becomes 15.
TEST(RunCombat, DamageAfterReduction) {
  struct Case {
    float armor, shield, shieldSeconds, hit, taken;
  };
  for (Case c : {Case{0.0f, 0.0f, 0.0f, 100.0f, 100.0f}, Case{0.9f, 0.0f, 0.0f, 100.0f, 15.0f},
                 Case{0.2f, 0.3f, 1.0f, 100.0f, 50.0f}, Case{0.2f, 0.3f, 0.0f, 100.0f, 80.0f},
                 Case{-0.5f, 0.0f, 0.0f, 10.0f, 15.0f}}) {
    RunSetup setup;
    setup.bonuses.armor = c.armor;
    RunWorld w(quietRules(), setup);
    ve::Run& r = *w.run;
    r.health = 1000.0f;
    r.shieldAmount = c.shield;
    r.shieldSeconds = c.shieldSeconds;
    r.damagePlayer(c.hit);
    EXPECT_FLOAT_EQ(r.damageTaken, c.taken) << c.armor << " " << c.shield;
    EXPECT_FLOAT_EQ(r.health, 1000.0f - c.taken);
  }
}

// In any state other than playing, damage changes neither health nor state. God mode takes nothing
// and records nothing.
TEST(RunCombat, NoDamageWithGodOrOutsidePlay) {
  for (uint8_t s : {kRunLevelUp, kRunWon, kRunDying, kRunBlessing, kRunChest}) {
    RunWorld w(quietRules(), RunSetup{});
    w.run->state = s;
    const float h = w.run->health;
    w.run->damagePlayer(1000.0f);
    EXPECT_EQ(w.run->health, h);
    EXPECT_EQ(w.run->state, s);
  }
  RunWorld god(quietRules(), RunSetup{});
  god.run->god = 1;
  god.run->damagePlayer(1000.0f);
  EXPECT_EQ(god.run->state, kRunPlaying);
  EXPECT_EQ(god.run->damageTaken, 0.0f);
}

// Health stops at 0 and the run turns to dying with its death timer restarted and the sim frozen.
// damageTaken still records the full 8, not the 5 the player had.
TEST(RunCombat, LethalDamageKillsAndFreezes) {
  RunWorld w(quietRules(), RunSetup{});
  ve::Run& r = *w.run;
  r.health = 5.0f;
  r.deathSeconds = 1.0f;
  r.damagePlayer(8.0f);
  EXPECT_EQ(r.health, 0.0f);
  EXPECT_EQ(r.state, kRunDying);
  EXPECT_EQ(r.deathSeconds, 0.0f);
  EXPECT_TRUE(w.sim().frozen);
  EXPECT_FLOAT_EQ(r.damageTaken, 8.0f);
}

// An enemy standing still at the given offset from the player (50, 50).
uint32_t standing(RunWorld& w, float dx, uint8_t kind, float damage, float radius = 0.5f) {
  EnemySpawn s = test::spawnAt(50.0f + dx, 50.0f, 0.0f);
  s.kind = kind;
  s.damage = damage;
  s.radius = radius;
  return w.sim().addEnemy(s);
}

// The 0.5 s interval is 30 ticks. After the first hit, 29 more ticks are not enough and the 31st
// tick hits again, giving 14.
TEST(RunCombat, ContactDamageWithinReachThenWaitsItsInterval) {
  GameConfig rules = quietRules();
  rules.enemy.attackInterval = 0.5f;
  RunWorld w(rules, RunSetup{});
  ve::Run& r = *w.run;
  r.health = 1000.0f;
  standing(w, 1.2f, 0, 7.0f);    // reach 0.5 + 0.45 + 0.35 = 1.3
  standing(w, -1.4f, 0, 11.0f);  // out of reach
  w.tick();
  EXPECT_FLOAT_EQ(r.damageTaken, 7.0f);
  EXPECT_FLOAT_EQ(w.sim().enemies.contactTimer[0], 0.5f);
  w.tick(29);
  EXPECT_FLOAT_EQ(r.damageTaken, 7.0f);
  w.tick(2);
  EXPECT_FLOAT_EQ(r.damageTaken, 14.0f);
}

// A dashing charger (kind 2) hits for 10 × 3 = 30, and kind 0 dashing takes 15 from its own
// archetype's scale. The brute (kind 1) pushes the player 4 along +x, and kind 3 pushes 6 by
// default.
TEST(RunCombat, DashingChargersHitHarderAndBrutesKnockBack) {
  GameConfig rules = quietRules();
  rules.archetypes[2].dashDamageScale = 3.0f;
  rules.archetypes[1].knockback = 4.0f;
  struct Case {
    uint8_t kind;
    bool dashing;
    float taken, impulse;
  };
  for (Case c : {Case{2, true, 30.0f, 0.0f}, Case{0, true, 15.0f, 0.0f}, Case{1, false, 10.0f, 4.0f},
                 Case{3, false, 10.0f, 6.0f}}) {
    RunWorld w(rules, RunSetup{});
    ve::Run& r = *w.run;
    r.health = 1000.0f;
    const uint32_t i = standing(w, -1.0f, c.kind, 10.0f);
    if (c.dashing) w.sim().enemies.state[i] = kEnemyDash;
    w.sim().step({}, w.player());  // the contact pass reads the step's hash
    r.contactDamage();
    EXPECT_FLOAT_EQ(r.damageTaken, c.taken) << int(c.kind);
    EXPECT_FLOAT_EQ(w.sim().impulseX, c.impulse) << int(c.kind);  // away from the enemy, along +x
  }
}

// Both the clone and a dying enemy sit on the player with contact damage set. Over three ticks
// neither hits.
TEST(RunCombat, DyingEnemiesAndTheCloneNeverTouch) {
  RunSetup setup;
  setup.pitBout = 1;
  setup.arenaCentre = {41.0f, 50.0f};
  RunWorld w(quietRules(), setup);
  ve::Run& r = *w.run;
  const int32_t clone = r.cloneIndex();
  ASSERT_GE(clone, 0);
  // The clone enters across the centre, 18 m away, and with no touch damage: put it on the player
  // and give it some, so only the rule that it never touches keeps the player whole.
  const auto row = static_cast<size_t>(clone);
  w.sim().enemies.x[row] = 50.5f;
  w.sim().enemies.z[row] = 50.0f;
  w.sim().enemies.damage[row] = 10.0f;
  const uint32_t dying = standing(w, 0.5f, 0, 10.0f);
  w.sim().enemies.state[dying] = kEnemyDying;
  w.sim().enemies.stateTimer[dying] = 10.0f;
  w.tick(3);
  EXPECT_EQ(r.damageTaken, 0.0f);
}

// A player 3 m up, against a clearance of 1, is out of reach of ground contact.
TEST(RunCombat, NoContactHighAboveTheGround) {
  GameConfig rules = quietRules();
  rules.jump.contactClearance = 1.0f;
  RunWorld w(rules, RunSetup{});
  standing(w, 0.5f, 0, 10.0f);
  w.sim().grounded = false;
  w.sim().velY = 20.0f;
  w.sim().playerY = 3.0f;
  w.tick();
  EXPECT_EQ(w.run->damageTaken, 0.0f);
}

// Each updateChargers call advances one tick. At 8 m, inside the trigger range of 10, the charger
// winds up for 0.5 s and flashes. Thirty calls later it dashes along −x toward the player. After
// the 0.25 s dash (15 ticks) it returns to chasing with a cooldown of 2 s.
TEST(RunCombat, ChargerWindsUpDashesAndCoolsDown) {
  GameConfig rules = quietRules();
  auto& c = rules.archetypes[2];
  c.triggerRange = 10.0f;
  c.telegraph = 0.5f;
  c.dashSpeed = 12.0f;
  c.dashTime = 0.25f;
  c.dashCooldown = 2.0f;
  RunWorld w(rules, RunSetup{});
  ve::Run& r = *w.run;
  r.god = 1;
  const uint32_t i = standing(w, 8.0f, 2, 1.0f);
  auto& e = w.sim().enemies;
  r.updateChargers();
  EXPECT_EQ(e.state[i], kEnemyWindUp);
  EXPECT_FLOAT_EQ(e.stateTimer[i], 0.5f);
  EXPECT_FLOAT_EQ(e.flash[i], 1.0f);
  for (int k = 0; k < 30; ++k) r.updateChargers();
  EXPECT_EQ(e.state[i], kEnemyDash);
  EXPECT_FLOAT_EQ(e.dashDirX[i], -1.0f);
  EXPECT_FLOAT_EQ(e.dashSpeed[i], 12.0f);
  EXPECT_FLOAT_EQ(e.stateTimer[i], 0.25f);
  for (int k = 0; k < 16; ++k) r.updateChargers();
  EXPECT_EQ(e.state[i], kEnemyChase);
  EXPECT_FLOAT_EQ(e.stateTimer[i], 2.0f);
}

// A dying enemy with a timer of 0 is removed on the next tick, and one with 0.05 s is removed
// within three more ticks. Removal compacts the rows, so the survivor ends in row 0.
TEST(RunCombat, DeadEnemiesLeaveAfterTheirLinger) {
  RunWorld w(quietRules(), RunSetup{});
  auto& e = w.sim().enemies;
  for (float dx : {20.0f, 21.0f, 22.0f}) standing(w, dx, 0, 0.0f);
  e.state[0] = e.state[2] = kEnemyDying;
  e.stateTimer[0] = 0.0f;
  e.stateTimer[2] = 0.05f;
  const Entity survivor = e.entity[1];
  w.tick();
  ASSERT_EQ(e.size(), 2u);  // the first is gone, the last still lingers
  w.tick(3);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e.entity[0], survivor);
}

}  // namespace
}  // namespace ve
