/*
 * Checks one run tick and the calls around it: the clock and regeneration, timed effects, which
 * states hold still, forfeit, death, victory and opening level-up choices. It also covers the
 * stands barrier, pit trickle spawns, jump charging and air jumps, and tick-for-tick determinism.
 * Most tests use quietRules and a default setup with the player at (50, 50), set run fields by
 * hand, call tick() with an optional move input, and read run and simulation fields. Order within
 * a tick matters: a death still lets regeneration run in the same tick, and pending level-ups open
 * only at the end of a playing tick.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/run/run_fixtures.hpp"

namespace ve {
namespace {

using test::RunWorld;
using test::quietRules;
using test::smallRules;

RunSetup quietSetup() { return RunSetup{}; }

TEST(RunTick, PlayingAdvancesTheClockAndRegenerates) {
  GameConfig rules = quietRules();
  RunWorld w(rules, quietSetup());
  ve::Run& r = *w.run;
  r.health = 10.0f;
  r.mana = 5.0f;
  // Regeneration here is 0.2 health and 3 mana per second, one tick's worth each. castSeconds of
  // 0.01 is less than a tick, so it stops at 0 rather than going negative.
  r.castSeconds = 0.01f;
  w.tick();
  EXPECT_FLOAT_EQ(r.seconds, kTickSeconds);
  EXPECT_FLOAT_EQ(r.castSeconds, 0.0f);
  EXPECT_FLOAT_EQ(r.health, 10.0f + 0.2f * kTickSeconds);
  EXPECT_FLOAT_EQ(r.mana, 5.0f + 3.0f * kTickSeconds);
  EXPECT_EQ(r.state, kRunPlaying);
}

TEST(RunTick, HealOverTimeAndShieldRunDown) {
  RunWorld w(quietRules(), quietSetup());
  ve::Run& r = *w.run;
  r.health = 10.0f;
  // While healSeconds runs, healRate adds 6 per second on top of the 0.2 regeneration. A shield
  // with less than a tick left ends at exactly 0.
  r.healSeconds = 1.0f;
  r.healRate = 6.0f;
  r.shieldSeconds = 0.005f;
  w.tick();
  EXPECT_FLOAT_EQ(r.healSeconds, 1.0f - kTickSeconds);
  EXPECT_FLOAT_EQ(r.health, 10.0f + 6.0f * kTickSeconds + 0.2f * kTickSeconds);
  EXPECT_FLOAT_EQ(r.shieldSeconds, 0.0f);
}

TEST(RunTick, ChoiceAndFinalStatesStandStill) {
  // In these four states a tick moves nothing, even with a move input: the clock, the banner
  // timer, spawns and the player all stay.
  for (uint8_t s : {kRunLevelUp, kRunWon, kRunBlessing, kRunChest}) {
    RunWorld w(smallRules(), quietSetup());
    w.run->state = s;
    w.run->bannerSeconds = 2.0f;
    w.tick(5, {1.0f, 0.0f});
    EXPECT_EQ(w.run->seconds, 0.0f) << int(s);
    EXPECT_EQ(w.run->bannerSeconds, 2.0f) << int(s);
    EXPECT_EQ(w.sim().enemies.size(), 0u) << int(s);
    EXPECT_FLOAT_EQ(w.sim().playerX, 50.0f) << int(s);
  }
}

TEST(RunTick, ForfeitFromEachState) {
  struct Case {
    uint8_t from, to;
  };
  // Forfeit sends playing and the three choice states to dying; won and dying are left as they
  // are.
  for (Case c : {Case{kRunPlaying, kRunDying}, Case{kRunLevelUp, kRunDying}, Case{kRunBlessing, kRunDying},
                 Case{kRunChest, kRunDying}, Case{kRunWon, kRunWon}, Case{kRunDying, kRunDying}}) {
    RunWorld w(quietRules(), quietSetup());
    w.run->state = c.from;
    w.run->forfeit();
    EXPECT_EQ(w.run->state, c.to) << int(c.from);
    EXPECT_FALSE(w.sim().frozen);  // a forfeit does not freeze the player
    // Forfeit does not start the death clock.
    EXPECT_EQ(w.run->deathSeconds, 0.0f);
  }
}

TEST(RunTick, DyingCountsDeathTimeOnly) {
  RunWorld w(quietRules(), quietSetup());
  w.run->forfeit();
  // While dying only deathSeconds advances: three ticks give 3/60 s, and the run clock stays at 0.
  w.tick(3);
  EXPECT_FLOAT_EQ(w.run->deathSeconds, 3 * kTickSeconds);
  EXPECT_EQ(w.run->seconds, 0.0f);
}

TEST(RunTick, DeathByContactThenRegenerationInTheSameTick) {
  RunWorld w(quietRules(), quietSetup());
  ve::Run& r = *w.run;
  // An enemy 0.5 m from the player hits for far more than the player's health.
  EnemySpawn s = test::spawnAt(50.5f, 50.0f, 0.0f);
  s.damage = 500.0f;
  w.sim().addEnemy(s);
  w.tick();
  EXPECT_EQ(r.state, kRunDying);
  EXPECT_TRUE(w.sim().frozen);
  EXPECT_FLOAT_EQ(r.health, 0.2f * kTickSeconds);  // steps 9 to 11 still ran
  // damageTaken records the full 500, not only the health that was left.
  EXPECT_FLOAT_EQ(r.damageTaken, 500.0f);
}

TEST(RunTick, PortalWinsWithTheVictoryToken) {
  ProgressionRules progression;
  progression.tokens.victory.specialization = 2;
  RunSetup setup;
  setup.rules = &progression;
  RunWorld w(quietRules(), setup);
  ve::Run& r = *w.run;
  r.portalOpen = 1;
  r.portal = {51.5f, 50.0f};  // inside the 2 m radius
  w.tick();
  EXPECT_EQ(r.state, kRunWon);
  // The victory token's specialization count becomes rewards.specTokens, and the win freezes the
  // player.
  EXPECT_EQ(r.rewards.specTokens, 2);
  EXPECT_TRUE(w.sim().frozen);
  // Once the run is won, a further tick leaves the clock untouched.
  r.seconds = 0.0f;
  w.tick();
  EXPECT_EQ(r.seconds, 0.0f);
}

TEST(RunTick, PortalOutOfReachDoesNothing) {
  RunWorld w(quietRules(), quietSetup());
  w.run->portalOpen = 1;
  // 2.5 m is beyond the 2 m radius.
  w.run->portal = {52.5f, 50.0f};
  w.tick();
  EXPECT_EQ(w.run->state, kRunPlaying);
}

TEST(RunTick, PendingLevelUpOpensTheChoiceAtTheEndOfATick) {
  GameConfig rules = quietRules();
  AbilityDef bolt;
  bolt.startUnlocked = true;
  bolt.maxLevel = 5;
  rules.abilities = {bolt};
  RunWorld w(rules, quietSetup());
  ve::Run& r = *w.run;
  r.pendingLevelUps = 1;
  r.state = kRunBlessing;  // level-ups wait while an offer is open
  w.tick();
  EXPECT_EQ(r.state, kRunBlessing);
  r.state = kRunPlaying;
  // Opening the choice draws from the run's generator.
  const uint64_t before = r.rng;
  w.tick();
  EXPECT_EQ(r.state, kRunLevelUp);
  EXPECT_FALSE(r.choices.empty());
  EXPECT_NE(r.rng, before);
}

TEST(RunTick, LevelUpWithNothingToOfferIsUsedUp) {
  GameConfig rules = quietRules();
  // With 0 choices the pending level-ups are spent at once and play goes on.
  rules.levelUp.choices = 0;
  RunWorld w(rules, quietSetup());
  w.run->pendingLevelUps = 2;
  w.tick();
  EXPECT_EQ(w.run->state, kRunPlaying);
  EXPECT_EQ(w.run->pendingLevelUps, 0);
  EXPECT_TRUE(w.run->choices.empty());
}

TEST(RunTick, StandsBarrierHoldsThePlayerOutside) {
  RunSetup setup;
  setup.stands = 1;
  // The player starts 10 m from the arena centre. A second of walking along +z would bring it 5 m
  // closer, but the barrier holds it at the 9 m radius.
  setup.arenaCentre = {50.0f, 60.0f};
  setup.standsRadius = 9.0f;
  RunWorld w(smallRules(), setup);
  w.tick(60, {0.0f, 1.0f});  // walk toward the arena
  EXPECT_NEAR(test::dist(w.player(), 50.0f, 60.0f), 9.0f, 1e-3f);
  EXPECT_EQ(w.sim().enemies.size(), 0u);  // nothing spawns in the stands
  // With the barrier off, another second of walking takes the player within 8 m of the centre.
  w.run->standsBarrier = 0;
  w.tick(60, {0.0f, 1.0f});
  EXPECT_LT(test::dist(w.player(), 50.0f, 60.0f), 8.0f);
}

TEST(RunTick, StandsPlayerOnTheCentreIsPushedAlongPlusX) {
  RunSetup setup;
  setup.stands = 1;
  // The player sits exactly on the centre, where there is no outward direction, so it is pushed
  // along +x out to the 4 m radius: x = 54.
  setup.arenaCentre = {50.0f, 50.0f};
  setup.standsRadius = 4.0f;
  RunWorld w(smallRules(), setup);
  w.tick();
  EXPECT_NEAR(w.sim().playerX, 54.0f, 1e-4f);
  EXPECT_NEAR(w.sim().playerZ, 50.0f, 1e-4f);
}

TEST(RunTick, PitTrickleSpawnsOnTheFirstTickThenByInterval) {
  RunSetup setup;
  setup.pitBout = 1;
  setup.arenaCentre = {50.0f, 50.0f};
  setup.pit.trickle = true;
  setup.pit.trickleInterval = 0.5f;
  setup.pit.arenaRadius = 20.0f;
  RunWorld w(smallRules(), setup);
  ASSERT_EQ(w.sim().enemies.size(), 1u);  // the clone
  // The first tick spawns one trickle enemy of kind 0 on the 20 m arena circle.
  w.tick();
  ASSERT_EQ(w.sim().enemies.size(), 2u);
  EXPECT_NEAR(test::dist({50.0f, 50.0f}, w.sim().enemies.x[1], w.sim().enemies.z[1]), 20.0f, 0.2f);
  EXPECT_EQ(w.sim().enemies.kind[1], 0);
  // Then 0.5 s (30 ticks) must pass: after 30 ticks in all there are still 2 enemies, and the next
  // spawn comes by the 32nd.
  w.tick(29);
  EXPECT_EQ(w.sim().enemies.size(), 2u);
  w.tick(2);
  EXPECT_EQ(w.sim().enemies.size(), 3u);
}

TEST(RunTick, GroundChargeAndReleaseJump) {
  GameConfig rules = quietRules();
  RunWorld w(rules, quietSetup());
  ve::Run& r = *w.run;
  const float stamina0 = r.stamina;
  r.jumpHeld = 1;
  w.tick(30);
  // While jumpHeld is set, each tick drains staminaPerSecond × one tick with no regeneration, and
  // the charge reaches 0.5 after half a second.
  const float rate = rules.jump.staminaPerSecond * kTickSeconds;
  EXPECT_NEAR(r.stamina, stamina0 - 30 * rate, 1e-3f);  // no regeneration while held
  EXPECT_NEAR(r.jumpCharge, 0.5f, 1e-4f);
  r.jumpHeld = 0;
  // On release the height is halfway between minHeight and maxHeight, and an upward speed of
  // √(2gh) reaches exactly that height.
  r.updateJump();
  const float expected = rules.jump.minHeight + (rules.jump.maxHeight - rules.jump.minHeight) * 0.5f;
  EXPECT_NEAR(r.lastJumpHeight, expected, 1e-3f);
  EXPECT_NEAR(w.sim().velY, std::sqrt(2.0f * rules.jump.gravity * expected), 1e-3f);
  EXPECT_FALSE(w.sim().grounded);
  EXPECT_EQ(r.jumpCount, 1);
  EXPECT_EQ(r.jumpCharge, 0.0f);
}

TEST(RunTick, AirJumpsIncludingAPartialLastOne) {
  GameConfig rules = quietRules();
  RunWorld w(rules, quietSetup());
  ve::Run& r = *w.run;
  // 1.5 air jumps means one full jump and then a half one.
  r.airJumps = 1.5f;
  w.sim().grounded = false;
  const float full = rules.jump.maxHeight * rules.jump.airJumpFraction;
  const float heights[] = {full, full * 0.5f};
  for (float h : heights) {
    // Each air jump needs a release and then a press. The first reaches maxHeight ×
    // airJumpFraction, and the second reaches half of that from the leftover 0.5.
    r.jumpHeld = 0;
    r.updateJump();
    r.jumpHeld = 1;
    r.updateJump();
    EXPECT_NEAR(r.lastJumpHeight, h, 1e-4f);
  }
  EXPECT_EQ(r.airJumpsUsed, 2);
  // A third press finds no air jumps left; jumpCount counts both air jumps.
  r.jumpHeld = 0;
  r.updateJump();
  r.jumpHeld = 1;
  r.updateJump();
  EXPECT_EQ(r.airJumpsUsed, 2);  // none left
  EXPECT_EQ(r.jumpCount, 2);
}

TEST(RunTick, SameSetupSameRunTickForTick) {
  GameConfig rules = smallRules();
  rules.waves[0].spawnPerSecond = 12.0f;
  rules.waves[0].mix = {{"swarmer", 2.0f}, {"brute", 1.0f}, {"charger", 1.0f}};
  rules.waves[0].elite = true;
  rules.archetypes[2].triggerRange = 8.0f;
  rules.archetypes[2].telegraph = 0.3f;
  rules.archetypes[2].dashSpeed = 12.0f;
  rules.archetypes[2].dashTime = 0.4f;
  rules.archetypes[2].dashCooldown = 2.0f;
  rules.tiers.groups = {{{100, 101, 102}, 1.0f, 1.0f}, {{101, 102}, 2.0f, 1.5f}};
  rules.tiers.periodSeconds = 3.0f;
  rules.miniBoss.atSeconds = {2.0f};
  RunSetup setup;
  setup.seed = 99;
  RunWorld a(rules, setup), b(rules, setup);
  // god keeps both players alive through 400 ticks of contact.
  a.run->god = b.run->god = 1;
  // Both worlds get the same circling input each tick, and their columns, generator, debt and
  // player must match at every tick.
  for (int t = 0; t < 400; ++t) {
    const P2 move{std::cos(t * 0.05f), std::sin(t * 0.05f)};
    a.tick(1, move);
    b.tick(1, move);
    const EnemyColumns& ea = a.sim().enemies;
    const EnemyColumns& eb = b.sim().enemies;
    ASSERT_EQ(ea.size(), eb.size()) << t;
    ASSERT_EQ(ea.x, eb.x) << t;
    ASSERT_EQ(ea.z, eb.z) << t;
    ASSERT_EQ(ea.health, eb.health) << t;
    ASSERT_EQ(ea.state, eb.state) << t;
    ASSERT_EQ(a.run->rng, b.run->rng) << t;
    ASSERT_EQ(a.run->spawnAccumulator, b.run->spawnAccumulator) << t;
    ASSERT_EQ(a.player().x, b.player().x) << t;
  }
  // More than 20 enemies and the giant at 2 s show that spawns, tiers and mini-bosses all ran.
  EXPECT_GT(a.sim().enemies.size(), 20u);
  EXPECT_EQ(a.run->giantSpawned[0], 1);
}

}  // namespace
}  // namespace ve
