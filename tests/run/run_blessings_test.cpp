/*
 * Tests lifestone blessings. It checks offer pools drawn from powerup weights and rolled amounts
 * on a step grid. It checks that charging a lifestone opens an offer that pauses the run, and that
 * a roll with nothing to offer keeps the run going. It checks how applyPowerup handles timed,
 * instant and rolled effects. Most tests build a RunWorld from blessingRules and then force an
 * open offer by setting state, blessingOffers and blessingAmounts before calling applyPowerup(0).
 */
#include <gtest/gtest.h>

#include <set>

#include "tests/run/run_fixtures.hpp"

namespace ve {
namespace {

using test::RunWorld;

// Duration defaults to 0, which the tests use for powerups that are not timed.
PowerupDef powerup(const char* key, const char* effect, float weight, float amount, float duration = 0.0f) {
  PowerupDef p;
  p.key = key;
  p.effect = effect;
  p.weight = weight;
  p.amount = amount;
  p.duration = duration;
  return p;
}

GameConfig blessingRules(bool wholeRun) {
  GameConfig rules = test::quietRules();
  rules.lifestone.chargeSeconds = 0.5f;
  rules.lifestone.radius = 3.0f;
  rules.lifestone.wholeRun = wholeRun;
  rules.lifestone.powerups = {powerup("haste", "speed", 1.0f, 0.2f, 1.0f),
                              powerup("lift", "jumpHeight", 1.0f, 0.0f),
                              powerup("never", "damage", 0.0f, 1.0f, 5.0f)};
  rules.lifestone.powerups[1].amountMin = 0.1f;
  rules.lifestone.powerups[1].amountMax = 0.5f;
  rules.lifestone.powerups[1].amountStep = 0.1f;
  return rules;
}

TEST(RunBlessings, OfferPoolNeverRepeatsAndSkipsZeroWeights) {
  const auto rules = blessingRules(true);
  for (uint64_t seed = 1; seed < 30; ++seed) {
    uint64_t stream = seed;
    // Asking for three choices still yields only the two weighted powerups, each once, for every
    // seed from 1 to 29.
    const auto offers = buildOfferPool(rules.lifestone.powerups, stream, 3);
    ASSERT_EQ(offers.size(), 2u);  // only two have weight
    EXPECT_EQ(std::set<int32_t>(offers.begin(), offers.end()), (std::set<int32_t>{0, 1}));
  }
}

TEST(RunBlessings, AHugeAmountRangeStaysInsideIt) {
  GameConfig rules = blessingRules(true);
  // (1e12 - 0.1) / 0.1 is about 1e13 steps, well past the roughly 4.3e9 that 32 bits can count.
  rules.lifestone.powerups[1].amountMax = 1e12f;  // more steps than 32 bits count
  RunWorld w(rules, RunSetup{});
  std::set<float> amounts;
  for (int k = 0; k < 20; ++k) {
    w.run->rollBlessings();
    for (size_t i = 0; i < w.run->blessingOffers.size(); ++i) {
      if (w.run->blessingOffers[i] != 1) continue;
      const float a = w.run->blessingAmounts[i];
      EXPECT_GE(a, 0.1f);
      EXPECT_LE(a, 1e12f);
      amounts.insert(a);
    }
  }
  // More than five distinct amounts over 20 rolls shows the draw is not stuck at one end of the
  // range.
  EXPECT_GT(amounts.size(), 5u) << "the draw spans the range";
}

TEST(RunBlessings, ChargingALifestoneOpensTheOffer) {
  RunSetup setup;
  // The first lifestone is 1 m from the player's start at (50, 50), inside the 3 m radius. The
  // second is far out of reach.
  setup.lifestones = {{51.0f, 50.0f}, {90.0f, 90.0f}};
  RunWorld w(blessingRules(true), setup);
  ve::Run& r = *w.run;
  // At 60 ticks a second, 29 ticks falls short of the 0.5 s charge, and two more ticks pass it.
  w.tick(29);
  EXPECT_EQ(r.state, kRunPlaying);
  EXPECT_EQ(r.nearLifestone, 0);
  w.tick(2);
  ASSERT_EQ(r.state, kRunBlessing);
  EXPECT_EQ(r.lastLifestone, 0);
  EXPECT_EQ(r.lifestones[0].used, 1);
  EXPECT_EQ(r.blessingOffers.size(), 2u);
  for (size_t k = 0; k < r.blessingOffers.size(); ++k) {
    if (r.blessingOffers[k] == 1) {
      const float a = r.blessingAmounts[k];
      // Checks that the amount is 0.1 plus a whole number of 0.1 steps; for example, 0.3 is 0.1 +
      // 2 × 0.1.
      EXPECT_NEAR(std::round((a - 0.1f) / 0.1f) * 0.1f + 0.1f, a, 1e-5f);  // on the step grid
      EXPECT_GE(a, 0.1f - 1e-6f);
      EXPECT_LE(a, 0.5f + 1e-6f);
    }
  }
  const float seconds = r.seconds;
  w.tick(10);  // nothing runs while the offer is open
  EXPECT_EQ(r.seconds, seconds);
}

// A roll with nothing to offer (no weight left, or no choices) uses the lifestone up without
// opening an offer the player could never close.
TEST(RunBlessings, AnEmptyRollKeepsTheRunGoing) {
  // Covers both empty cases: every weight at zero, and zero choices offered.
  for (const bool noWeight : {true, false}) {
    GameConfig rules = blessingRules(true);
    if (noWeight) {
      for (PowerupDef& p : rules.lifestone.powerups) p.weight = 0.0f;
    } else {
      rules.lifestone.choices = 0;
    }
    RunSetup setup;
    setup.lifestones = {{51.0f, 50.0f}};
    RunWorld w(rules, setup);
    w.tick(31);
    EXPECT_EQ(w.run->state, kRunPlaying) << noWeight;
    EXPECT_EQ(w.run->lifestones[0].used, 1) << noWeight;
    EXPECT_TRUE(w.run->blessingOffers.empty()) << noWeight;
  }
}

TEST(RunBlessings, TakingATimedBlessingTwiceStacksOnlyForTheWholeRun) {
  for (bool wholeRun : {true, false}) {
    RunWorld w(blessingRules(wholeRun), RunSetup{});
    ve::Run& r = *w.run;
    const float base = r.baseMoveSpeed(false);
    for (int k = 0; k < 2; ++k) {
      r.state = kRunBlessing;
      r.blessingOffers = {0};
      r.blessingAmounts = {9.0f};  // the rolled amount does not touch a buff
      r.applyPowerup(0);
    }
    ASSERT_EQ(r.buffs.size(), 1u);
    // Only a whole-run buff adds a second stack; otherwise the repeat keeps one stack.
    EXPECT_EQ(r.buffs[0].stacks, wholeRun ? 2 : 1);
    EXPECT_EQ(r.lastBlessing, "haste");
    EXPECT_EQ(r.state, kRunPlaying);
    // Two whole-run stacks give 2 × 0.2 = +40% speed, while a single stack gives +20%.
    EXPECT_FLOAT_EQ(w.sim().moveSpeed, base * (1.0f + (wholeRun ? 0.4f : 0.2f)));
    // 61 ticks is just past the 1 s duration, so only the whole-run buff remains.
    w.tick(61);
    EXPECT_EQ(r.buffs.size(), wholeRun ? 1u : 0u);  // one second, unless it lasts the run
  }
}

TEST(RunBlessings, InstantBlessingsActOnceAndLeaveNoBuff) {
  GameConfig rules = blessingRules(true);
  // The four powerups are airJump, heal, magnet and a nova dealing 30 damage within a 6 m radius.
  rules.lifestone.powerups = {powerup("wings", "airJump", 1.0f, 5.0f, 3.0f),
                              powerup("mend", "heal", 1.0f, 0.0f), powerup("pull", "magnet", 1.0f, 0.0f),
                              powerup("blast", "nova", 1.0f, 30.0f)};
  rules.lifestone.powerups[3].radius = 6.0f;
  RunWorld w(rules, RunSetup{});
  ve::Run& r = *w.run;
  auto take = [&](int32_t powerup, float rolled) {
    r.state = kRunBlessing;
    r.blessingOffers = {powerup};
    r.blessingAmounts = {rolled};
    r.applyPowerup(0);
  };

  take(0, 2.0f);
  EXPECT_FLOAT_EQ(r.airJumps, 2.0f) << "the rolled amount, not the powerup's";

  r.health = 1.0f;
  r.mana = 0.0f;
  take(1, 0.0f);
  EXPECT_FLOAT_EQ(r.health, r.maxHealth());
  EXPECT_FLOAT_EQ(r.mana, r.maxMana());

  // Drops two gems away from the player; the magnet should mark both and reset the pull speed that
  // was set by hand.
  r.dropXpGem(60.0f, 60.0f, 0.0f, 1.0f, false);
  r.dropXpGem(90.0f, 90.0f, 0.0f, 1.0f, false);
  r.gems.pullSpeed[0] = 12.0f;
  take(2, 0.0f);
  EXPECT_EQ(r.gems.magnetised, (std::vector<uint8_t>{1, 1}));
  EXPECT_EQ(r.gems.pullSpeed, (std::vector<float>{0.0f, 0.0f}));

  // The player stands at (50, 50): 5 m is inside the nova, 7 m outside.
  for (float dx : {5.0f, 7.0f}) {
    EnemySpawn e = test::spawnAt(50.0f + dx, 50.0f, 0.0f);
    e.health = 100.0f;
    w.sim().addEnemy(e);
  }
  take(3, 0.0f);
  // The enemy 5 m away takes the nova's 30 damage, 100 - 30 = 70, while the one 7 m away keeps its
  // full 100.
  EXPECT_FLOAT_EQ(w.sim().enemies.health[0], 70.0f);
  EXPECT_FLOAT_EQ(w.sim().enemies.health[1], 100.0f);
  EXPECT_TRUE(r.buffs.empty()) << "instant effects never become buffs, whatever their duration";
  EXPECT_EQ(r.lastBlessing, "blast");
}

TEST(RunBlessings, JumpHeightUsesTheRolledAmount) {
  RunWorld w(blessingRules(true), RunSetup{});
  ve::Run& r = *w.run;
  r.state = kRunBlessing;
  r.blessingOffers = {1};
  r.blessingAmounts = {0.3f};
  r.applyPowerup(0);
  // The rolled 0.3 is added to a scale of 1, giving 1.3.
  EXPECT_FLOAT_EQ(r.jumpHeightScale, 1.3f);
  r.applyPowerup(0);  // not in an offer any more
  EXPECT_FLOAT_EQ(r.jumpHeightScale, 1.3f);
}

}  // namespace
}  // namespace ve
