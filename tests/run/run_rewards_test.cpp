/*
 * Checks the reward side of a Run: opening chests into item offers or straight drops, token
 * milestones, the table of paid choice costs and when payment fails, rewards kept on death by
 * chance, and autoPick accepting open offers. Each test passes a local ProgressionRules through
 * RunSetup::rules and steers the Run through its state field and offer calls.
 */
#include <gtest/gtest.h>

#include "tests/run/run_fixtures.hpp"

namespace ve {
namespace {

using test::quietRules;
using test::RunWorld;

TEST(RunRewards, ChestWithFullPoolsOpensAnOffer) {
  ProgressionRules progression;
  RunSetup setup;
  setup.rules = &progression;
  // The chest is 1 m from the player, so the first tick opens it.
  setup.chests = {{51.0f, 50.0f}};
  setup.itemPools = {std::vector<uint32_t>{1}, std::vector<uint32_t>{2}, std::vector<uint32_t>{3}};
  RunWorld w(quietRules(), setup);
  ve::Run& r = *w.run;
  w.tick();
  ASSERT_EQ(r.state, kRunChest);
  EXPECT_EQ(r.chestOpened[0], 1);
  EXPECT_EQ(r.chestOffer, (std::array<uint32_t, 3>{1, 2, 3}));
  // The five gems of 0.2 × chestXp each add up to the whole chest experience.
  EXPECT_EQ(r.gems.size(), 5u);
  EXPECT_FLOAT_EQ(r.gems.value[0], 0.2f * progression.drops.chestXp);
  EXPECT_TRUE(r.isChoiceOpen());
  // Index 2 takes the third pool's item, 3. The offer then closes for that chest.
  r.takeOffer(2);
  EXPECT_EQ(r.rewards.items, (std::vector<uint32_t>{3}));
  EXPECT_EQ(r.banner, "Found an item (chest)");
  EXPECT_FALSE(r.isChoiceOpen());
  r.takeOffer(1);  // one take per chest
  EXPECT_EQ(r.rewards.items.size(), 1u);
  r.closeOffer();
  EXPECT_EQ(r.state, kRunPlaying);
  w.tick();
  EXPECT_NE(r.state, kRunChest);  // a chest opens once (its gems may bring a level-up)
}

// One pool is empty, so no offer opens. chestItems = 2 draws two items from dropPool instead, and
// the state stays playing.
TEST(RunRewards, ChestWithAnEmptyPoolDropsItems) {
  ProgressionRules progression;
  progression.drops.chestItems = 2;
  RunSetup setup;
  setup.rules = &progression;
  setup.chests = {{51.0f, 50.0f}};
  setup.dropPool = {9};
  setup.itemPools = {std::vector<uint32_t>{1}, std::vector<uint32_t>{}, std::vector<uint32_t>{3}};
  RunWorld w(quietRules(), setup);
  w.tick();
  EXPECT_EQ(w.run->state, kRunPlaying);
  EXPECT_EQ(w.run->rewards.items, (std::vector<uint32_t>{9, 9}));
}

TEST(RunRewards, MilestonesPassOnceInOrder) {
  ProgressionRules progression;
  progression.tokens.milestones = {{0.5f, 1, 0}, {1.0f, 0, 2}};
  RunSetup setup;
  setup.rules = &progression;
  setup.timelineScale = 0.5f;
  RunWorld w(quietRules(), setup);
  ve::Run& r = *w.run;
  // The first tick past 14.99 s crosses the first milestone, which grants one attribute token.
  r.seconds = 14.99f;
  w.tick();
  EXPECT_EQ(r.milestonesReached, 1u);
  EXPECT_EQ(r.rewards.attributeTokens, 1);
  r.seconds = 40.0f;
  // Jumping to 40 s passes the second milestone, which grants two skill tokens, exactly once.
  w.tick(3);
  EXPECT_EQ(r.milestonesReached, 2u);
  EXPECT_EQ(r.rewards.skillTokens, 2);
  EXPECT_EQ(r.banner, "Milestone reached: unlock token earned");
}

TEST(RunRewards, PaidChoicesCostByTheTable) {
  RunSetup setup;
  setup.pyreals = 10000;
  RunWorld w(quietRules(), setup);
  ve::Run& r = *w.run;
  r.state = kRunBlessing;
  // The first two choices are free, then they cost 100, 250 and 500. After that the cost is -1 and
  // no more paid choices are allowed, so the total spent is 850.
  for (int32_t expected : {0, 0, 100, 250, 500}) {
    EXPECT_EQ(r.choiceCost(), expected);
    EXPECT_TRUE(r.rerollChoices());
  }
  EXPECT_EQ(r.choiceCost(), -1);
  EXPECT_FALSE(r.skipChoice());
  EXPECT_EQ(r.pyrealsSpent, 850);
}

TEST(RunRewards, PaymentNeedsAnOpenChoiceAndPyreals) {
  RunSetup setup;
  setup.pyreals = 50;
  RunWorld w(quietRules(), setup);
  ve::Run& r = *w.run;
  // Payment fails whenever no choice is open.
  EXPECT_FALSE(r.payChoiceCost());  // nothing open
  r.state = kRunLevelUp;
  r.pendingLevelUps = 2;
  r.choices = {LevelUpChoice{}};
  // A skip spends one pending level-up.
  EXPECT_TRUE(r.skipChoice());
  EXPECT_EQ(r.pendingLevelUps, 1);
  EXPECT_TRUE(r.rerollChoices());
  EXPECT_EQ(r.pendingLevelUps, 1);  // a reroll keeps the count
  r.state = kRunLevelUp;
  // Both the skip and the reroll were counted as paid choices. The third would cost 100 against 50
  // pyreals, so payment fails.
  EXPECT_FALSE(r.payChoiceCost());  // 100 > 50
  EXPECT_EQ(r.paidChoices, 2);
}

TEST(RunRewards, KeptOnDeathByChance) {
  ProgressionRules progression;
  RunSetup setup;
  setup.rules = &progression;
  struct Case {
    float chance;
    uint8_t state;
    bool all;
  };
  // When dying, a chance of 1 keeps everything and 0 keeps nothing. A won run keeps everything
  // even at chance 0.
  for (Case c : {Case{1.0f, kRunDying, true}, Case{0.0f, kRunDying, false}, Case{0.0f, kRunWon, true}}) {
    progression.drops.deathKeepChance = c.chance;
    RunWorld w(quietRules(), setup);
    ve::Run& r = *w.run;
    r.rewards = {3, 2, 1, {5, 6}};
    r.state = c.state;
    const RunRewards kept = r.keptOnDeath();
    EXPECT_EQ(kept, c.all ? r.rewards : RunRewards{}) << c.chance;
  }
  progression.drops.deathKeepChance = 0.5f;
  RunWorld a(quietRules(), setup), b(quietRules(), setup);
  a.run->rewards = b.run->rewards = {20, 20, 20, std::vector<uint32_t>(20, 4)};
  a.run->state = b.run->state = kRunDying;
  // The same setup gives the same split in both runs, and repeated calls on run a return the same
  // result.
  EXPECT_EQ(a.run->keptOnDeath(), b.run->keptOnDeath());  // its own stream, the same each time
  EXPECT_GT(a.run->keptOnDeath().attributeTokens, 0);
  EXPECT_LT(a.run->keptOnDeath().attributeTokens, 20);
}

TEST(RunRewards, AutoPickTakesEveryOpenOffer) {
  ProgressionRules progression;
  RunSetup setup;
  setup.rules = &progression;
  setup.itemPools = {std::vector<uint32_t>{1}, std::vector<uint32_t>{2}, std::vector<uint32_t>{3}};
  RunWorld w(quietRules(), setup);
  ve::Run& r = *w.run;
  r.state = kRunChest;
  r.rollChestOffers();
  // The chest offer is accepted at its first item, and play resumes.
  r.autoPick();
  EXPECT_EQ(r.state, kRunPlaying);
  EXPECT_EQ(r.rewards.items, (std::vector<uint32_t>{1}));
  r.state = kRunLevelUp;  // no cards: the autopilot stops
  r.autoPick();
  EXPECT_EQ(r.state, kRunLevelUp);
}

}  // namespace
}  // namespace ve
