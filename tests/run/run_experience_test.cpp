/*
 * Checks how experience turns into levels: the need per level, gem pickup and magnet pull, queued
 * level-ups that are offered one after another, the Endurance card's effect on health, and the
 * bench gem fill. Every test builds a RunWorld from levelRules and drives the Run directly through
 * addXp, collectXpGems, chooseLevelUp or tick.
 */
#include <gtest/gtest.h>

#include "tests/run/run_fixtures.hpp"

namespace ve {
namespace {

using test::RunWorld;

// One bolt to upgrade and Endurance to raise, so every level-up has cards.
GameConfig levelRules() {
  // The quiet rules have no waves, so no enemy appears unless a test adds one.
  GameConfig rules = test::quietRules();
  AbilityDef bolt;
  bolt.startUnlocked = true;
  bolt.maxLevel = 8;
  rules.abilities = {bolt};
  rules.levelUp.attributes = {"Endurance"};
  return rules;
}

TEST(RunExperience, NeedsPerLevel) {
  RunWorld w(levelRules(), RunSetup{});
  struct Case {
    int32_t level;
    float need;
  };
  // The tolerance of 1e-3 absorbs float rounding in values such as 21.456.
  for (Case c : {Case{1, 10.0f}, Case{2, 15.6f}, Case{3, 21.456f}}) {
    w.run->level = c.level;
    EXPECT_NEAR(w.run->xpToNextLevel(), c.need, 1e-3f) << c.level;
  }
}

TEST(RunExperience, PickupMagnetAndThreeLevelsAtOnce) {
  GameConfig rules = levelRules();
  rules.player.pickupRadius = 2.0f;
  RunWorld w(rules, RunSetup{});
  ve::Run& r = *w.run;
  // The player stands at (50, 50). Rows are 0 at 2 m, 1 at 0.5 m, 2 at 4 m and 3 at 30 m. Only the
  // 20 xp gem is collected, so 20 - 10 = 10 xp remains at level 2, which is below the 15.6 needed.
  r.dropXpGem(52.0f, 50.0f, 0.0f, 30.0f, false);  // exactly at the pickup distance: not yet
  r.dropXpGem(50.5f, 50.0f, 0.0f, 20.0f, false);
  r.dropXpGem(54.0f, 50.0f, 0.0f, 1.0f, false);  // within the magnet
  r.dropXpGem(80.0f, 50.0f, 0.0f, 1.0f, false);
  r.collectXpGems();
  EXPECT_EQ(r.gems.size(), 3u);
  EXPECT_EQ(r.level, 2);
  EXPECT_FLOAT_EQ(r.xp, 10.0f);
  EXPECT_EQ(r.pendingLevelUps, 1);
  EXPECT_EQ(r.gems.magnetised[0], 1);
  EXPECT_EQ(r.gems.magnetised[1], 0);  // the far gem moved into row 1 when the near one went
  EXPECT_EQ(r.gems.magnetised[2], 1);
  EXPECT_LT(r.gems.x[0], 52.0f);  // drawn in, so the next pass picks it up
  // The 30 xp gem now lands: 10 + 30 = 40, then 40 - 15.6 = 24.4 reaches level 3, and 24.4 -
  // 21.456 = 2.944 reaches level 4, giving three pending level-ups in all.
  r.collectXpGems();
  EXPECT_EQ(r.level, 4);
  EXPECT_EQ(r.pendingLevelUps, 3);
}

TEST(RunExperience, LevelUpsAreOfferedOneAfterAnother) {
  RunWorld w(levelRules(), RunSetup{});
  ve::Run& r = *w.run;
  // The total of 47.1 is just over the 47.056 that three levels need, so exactly three are queued.
  r.addXp(10.0f + 15.6f + 21.5f);
  EXPECT_EQ(r.pendingLevelUps, 3);
  w.tick();
  ASSERT_EQ(r.state, kRunLevelUp);
  // Each pick spends one pending level-up. The state only returns to playing after the last one.
  for (int left = 2; left >= 0; --left) {
    ASSERT_FALSE(r.choices.empty());
    r.chooseLevelUp(0);
    EXPECT_EQ(r.pendingLevelUps, left);
  }
  EXPECT_EQ(r.state, kRunPlaying);
  EXPECT_TRUE(r.choices.empty());
  r.chooseLevelUp(0);  // not in a choice: nothing
  EXPECT_EQ(r.pendingLevelUps, 0);
}

TEST(RunExperience, EnduranceChoiceKeepsTheHealthShare) {
  GameConfig rules = levelRules();
  rules.abilities.clear();
  RunSetup setup;
  setup.loadout.attributeFlags = {true, true, true, true, true, true, true};
  setup.loadout.runSkills = {};
  RunWorld w(rules, setup);
  ve::Run& r = *w.run;
  r.health = 25.0f;  // half of 50
  r.state = kRunLevelUp;
  r.pendingLevelUps = 1;
  r.choices = {LevelUpChoice{LevelUpChoice::kAttribute, -1, 1, 0}};
  r.chooseLevelUp(0);
  // Health of 30 at the same half share means maximum health rose from 50 to 60.
  EXPECT_FLOAT_EQ(r.stats.attributes[kEndurance], 10.0f);
  EXPECT_FLOAT_EQ(r.health, 30.0f);
  EXPECT_EQ(r.state, kRunPlaying);
}

TEST(RunExperience, BenchFillTopsUpTheGems) {
  RunWorld w(levelRules(), RunSetup{});
  w.run->benchFillGems();
  // The fill tops the pool up to kMaxGems with gems worth nothing, placed more than 5.9 m from the
  // player.
  EXPECT_EQ(w.run->gems.size(), kMaxGems);
  EXPECT_EQ(w.run->gems.value[0], 0.0f);
  EXPECT_GT(test::dist(w.player(), w.run->gems.x[0], w.run->gems.z[0]), 5.9f);
}

}  // namespace
}  // namespace ve
