/*
 * Checks the hub shop's arithmetic: tinker costs by level, the shop seed drawn from a character's
 * record, and item levels.
 */
#include "ui/hub/shop_rules.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace ve {
namespace {

// The cost is 150 × 1.6^level, ending on a ten: 150 × 1.6² = 384 gives 380. At or past the maximum
// level it is -1.
TEST(TinkerCostTest, DefaultRulesFromLevelZeroToMaxed) {
  ProgressionRules rules;  // base 150, growth 1.6, maximum 10
  const int32_t expected[] = {150, 240, 380, 610, 980, 1570};
  for (int32_t level = 0; level <= 5; ++level) EXPECT_EQ(tinkerCost(rules, level), expected[level]) << level;
  EXPECT_GT(tinkerCost(rules, 9), 0);
  EXPECT_EQ(tinkerCost(rules, 10), -1);
  EXPECT_EQ(tinkerCost(rules, 11), -1);
}

TEST(TinkerCostTest, NegativeOrHugeCostsCountAsMaxed) {
  ProgressionRules rules;
  rules.shop.upgradeBaseCost = -150.0f;
  EXPECT_EQ(tinkerCost(rules, 0), -1);
  rules.shop.upgradeBaseCost = 150.0f;
  rules.shop.upgradeMaxLevel = 1000;
  rules.shop.upgradeCostGrowth = 10.0f;
  // 150 × 10^40 cannot fit an int32_t, so this level counts as maxed.
  EXPECT_EQ(tinkerCost(rules, 40), -1);  // beyond 32 bits
}

TEST(ShopSeedTest, RunsAndBoutsWithoutOverflow) {
  CharacterRecord c;
  c.runs = 3;
  c.pitWins = 2;
  c.pitLosses = 1;
  EXPECT_EQ(shopSeed(c), 6u);
  c.runs = std::numeric_limits<int32_t>::max();
  c.pitWins = std::numeric_limits<int32_t>::max();
  c.pitLosses = 2;
  // The seed is runs plus wins plus losses, summed without overflow even at the int32_t maximum.
  EXPECT_EQ(shopSeed(c), 2ull * std::numeric_limits<int32_t>::max() + 2);
}

TEST(ItemLevelTest, AbsentIsZero) {
  CharacterRecord c;
  c.itemLevels[5] = 3;
  EXPECT_EQ(itemLevel(c, 5), 3);
  EXPECT_EQ(itemLevel(c, 6), 0);
}

}  // namespace
}  // namespace ve
