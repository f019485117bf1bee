/*
 * Checks the results screen's text: replay seeds, the summary line, names of found items and
 * whether rewards are empty.
 */
#include "ui/run/results_text.hpp"

#include <gtest/gtest.h>

namespace ve {
namespace {

// These fixed values catch any change to how a run's seed becomes its six-digit replay seed.
TEST(ResultsText, ReplaySeedsAreOneSplitMixStepKeptToSixDigits) {
  EXPECT_EQ(replaySeed(0), 610898u);
  EXPECT_EQ(replaySeed(1), 63535u);
  EXPECT_EQ(replaySeed(42), 308471u);
  EXPECT_EQ(replaySeed(123456), 530508u);
}

TEST(ResultsText, SummaryLines) {
  // The fraction of a second is dropped: 754.9 s reads 12:34.
  EXPECT_EQ(survivedLine(754.9f, 12, 301), "Survived 12:34     Level 12     Kills 301");
  EXPECT_EQ(survivedLine(0.0f, 1, 0), "Survived 00:00     Level 1     Kills 0");
  // A clock past what an int holds stops at a billion seconds instead of overflowing.
  EXPECT_EQ(survivedLine(3e9f, 2, 5), "Survived 16666666:40     Level 2     Kills 5");

  ProgressionRules rules;
  ItemDef sword;
  sword.wcid = 7;
  sword.name = "Sword";
  ItemDef cap;
  cap.wcid = 9;
  cap.name = "Cap";
  rules.items = {sword, cap};
  // Unknown ids are skipped. Names follow the order of the ids given.
  EXPECT_EQ(foundItemNames({9, 123, 7}, rules), "Cap, Sword");
  EXPECT_EQ(foundItemNames({123}, rules), "");

  RunRewards rewards;
  EXPECT_TRUE(rewardsEmpty(rewards));
  rewards.specTokens = 1;
  EXPECT_FALSE(rewardsEmpty(rewards));
  rewards = {};
  rewards.items = {5};
  EXPECT_FALSE(rewardsEmpty(rewards));
}

}  // namespace
}  // namespace ve
