/*
 * Checks the shop code against worked numbers: ItemDef::price with its overrides and rounding,
 * shopStock's seeded pick of items the character can buy, and CharacterRecord::rollPitReward's
 * pyreals and item roll. Each test builds ProgressionRules by hand, often from the ten-item
 * catalogue of tenCommonItems. The expected values therefore rest only on the fields set in the
 * test and the defaults of ProgressionRules.
 */
#include "gamedata/shop.hpp"

#include <gtest/gtest.h>

#include "tests/gamedata/character_fixtures.hpp"

namespace ve {
namespace {

using test::makeItem;

// An override is used even when it is zero: with armor 100 the formula would give 500 (see the
// table below), yet item 5 costs 0.
TEST(ItemPrice, OverrideWinsOverTheFormula) {
  ProgressionRules rules;
  ItemDef item = makeItem(5, EquipSlot::Head);
  item.armorLevel = 100;
  rules.shop.priceOverrides = {{5, 0}, {6, 1234}};
  EXPECT_EQ(item.price(rules), 0);
  item.wcid = 6;
  EXPECT_EQ(item.price(rules), 1234);
}

// The table implies a base of 300 and 2 per armor level at a price per mod of 1. Armor 3 gives
// 306, which rounds up to 310. Mods 44.9 give 344.9, which rounds to 340, while 45 gives 345,
// which rounds up to 350.
TEST(ItemPrice, FormulaRoundsToTensHalvesUp) {
  struct Case {
    int32_t armorLevel;
    int32_t damage;
    float mods;  // elemental damage mod, with price per mod 1
    float damageMod;
    int32_t price;
  };
  const Case cases[] = {
      {100, 0, 0.0f, 0.0f, 500}, {0, 0, 44.9f, 0.0f, 340}, {0, 0, 45.0f, 0.0f, 350},
      {0, 2, 0.0f, 9.0f, 350},   {0, 0, 0.0f, 0.0f, 300},  {3, 0, 0.0f, 0.0f, 310},
  };
  for (const Case& c : cases) {
    ProgressionRules rules;
    rules.shop.pricePerMod = 1.0f;
    ItemDef item = makeItem(1, EquipSlot::Head);
    item.armorLevel = c.armorLevel;
    item.damage = c.damage;
    item.elementalDamageMod = c.mods;
    item.damageMod = c.damageMod;  // never priced
    EXPECT_EQ(item.price(rules), c.price) << c.armorLevel << " " << c.damage << " " << c.mods;
  }
  ProgressionRules defaults;
  ItemDef caster = makeItem(2, EquipSlot::Weapon);
  caster.manaConversionMod = 0.1f;
  caster.elementalDamageMod = 0.2f;
  EXPECT_EQ(caster.price(defaults), 570);  // 300 + 0.3 x 900
}

// Ten head items with wcids 1 to 10, in order, so index i holds wcid i+1.
ProgressionRules tenCommonItems() {
  ProgressionRules rules;
  for (uint32_t wcid = 1; wcid <= 10; ++wcid) rules.items.push_back(makeItem(wcid, EquipSlot::Head));
  return rules;
}

// The result comes back sorted ascending, and the same seed gives the same stock. A stockSize
// above the number of candidates returns every candidate.
TEST(ShopStock, ShuffledCutAndSorted) {
  ProgressionRules rules = tenCommonItems();
  rules.shop.stockSize = 3;
  const CharacterRecord nobody;
  // Worked by hand from the shuffle's definition for these seeds.
  EXPECT_EQ(shopStock(nobody, rules, 42), (std::vector<uint32_t>{1, 6, 8}));
  EXPECT_EQ(shopStock(nobody, rules, 43), (std::vector<uint32_t>{1, 7, 8}));
  EXPECT_EQ(shopStock(nobody, rules, 42), shopStock(nobody, rules, 42));
  rules.shop.stockSize = 20;
  EXPECT_EQ(shopStock(nobody, rules, 42), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// Indices 2 and 3 (wcids 3 and 4) are made rare and the collection holds every other wcid but 2,
// so only 2 is left to sell. A stockSize of zero or below always sells nothing.
TEST(ShopStock, OnlyCommonUncollectedItems) {
  ProgressionRules rules = tenCommonItems();
  rules.items[2].rarity = 1;
  rules.items[3].rarity = 2;
  CharacterRecord r;
  r.collection = {1, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(shopStock(r, rules, 7), (std::vector<uint32_t>{2}));
  r.collection.insert(2);
  EXPECT_TRUE(shopStock(r, rules, 7).empty());
  rules.shop.stockSize = 0;
  EXPECT_TRUE(shopStock(CharacterRecord{}, rules, 7).empty());
  rules.shop.stockSize = -1;
  EXPECT_TRUE(shopStock(CharacterRecord{}, rules, 7).empty());
}

// A loss pays 60 whatever the opponent's level, and no item even at item chance 1.
TEST(PitReward, LossPaysTheLossAmountAndNeverAnItem) {
  ProgressionRules rules = tenCommonItems();
  rules.pitRewards.itemChance = 1.0f;
  for (uint64_t seed = 0; seed < 20; ++seed) {
    EXPECT_EQ(CharacterRecord{}.rollPitReward(rules, false, 30, seed), (PitReward{60, 0}));
  }
}

// From these cases, a win pays 300 plus 12 per opponent level (level 5 gives 360). A negative
// level pays only the 300, and the sum stops at the int32 maximum instead of wrapping.
TEST(PitReward, WinPaysByOpponentLevel) {
  ProgressionRules rules;
  rules.pitRewards.itemChance = 0.0f;
  EXPECT_EQ(CharacterRecord{}.rollPitReward(rules, true, 5, 1), (PitReward{360, 0}));
  EXPECT_EQ(CharacterRecord{}.rollPitReward(rules, true, -7, 1), (PitReward{300, 0}));
  // A forged opponent level cannot overflow the sum.
  EXPECT_EQ(CharacterRecord{}.rollPitReward(rules, true, 2147483647, 1).pyreals, 2147483647);
}

TEST(PitReward, ItemRollFollowsTheSeed) {
  ProgressionRules rules;
  for (uint32_t wcid = 101; wcid <= 105; ++wcid) rules.items.push_back(makeItem(wcid, EquipSlot::Head));
  // Worked by hand: seeds 1, 2, 4 roll below 0.35 and pick these items; seeds 0 and 3 roll above.
  const std::pair<uint64_t, uint32_t> cases[] = {{0, 0}, {1, 103}, {2, 101}, {3, 0}, {4, 104}};
  for (const auto& [seed, item] : cases) {
    EXPECT_EQ(CharacterRecord{}.rollPitReward(rules, true, 0, seed), (PitReward{300, item})) << seed;
  }
}

// With no items at all a win pays the plain 300. When every common item is owned and the only
// other item is rare, nothing can be won and the win pays 600.
TEST(PitReward, NothingLeftToWinPaysTwiceAndAnEmptyCataloguePaysOnce) {
  ProgressionRules rules;
  rules.pitRewards.itemChance = 1.0f;
  EXPECT_EQ(CharacterRecord{}.rollPitReward(rules, true, 0, 9), (PitReward{300, 0}));
  rules.items = {makeItem(1, EquipSlot::Head), makeItem(2, EquipSlot::Head)};
  rules.items[1].rarity = 1;
  CharacterRecord owner;
  owner.collection = {1};
  EXPECT_EQ(owner.rollPitReward(rules, true, 0, 9), (PitReward{600, 0}));
}

}  // namespace
}  // namespace ve
