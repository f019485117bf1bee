/*
 * Checks the ability rules on small hand-built definitions: lookup of a spell and of an amount by
 * level, clamped at both ends of their lists, whether an ability's school fits a loadout, and
 * lookup of a spell by id in the configuration.
 */
#include "run/ability_rules.hpp"

#include <gtest/gtest.h>

namespace ve {
namespace {

TEST(AbilityRules, SpellAtLevelClampsToTheList) {
  AbilityDef a;
  // With no spells at all, level 3 yields 0.
  EXPECT_EQ(spellAtLevel(a, 3), 0u);
  a.spells = {11, 22, 33};
  // Levels at or below 1 give the first spell and levels past the list give the last: on three
  // spells, level -2 gives 11 and level 9 gives 33.
  const std::pair<int32_t, uint32_t> cases[] = {{-2, 11}, {0, 11}, {1, 11}, {2, 22}, {3, 33}, {9, 33}};
  for (const auto& [level, spell] : cases) EXPECT_EQ(spellAtLevel(a, level), spell) << level;
}

TEST(AbilityRules, AmountByLevel) {
  AbilityDef a;
  // A default definition gives 10 at level 2.
  EXPECT_FLOAT_EQ(abilityAmount(a, 2), 10.0f);
  a.amount = {4, 6, 9};
  const std::pair<int32_t, float> cases[] = {{0, 4}, {1, 4}, {2, 6}, {3, 9}, {7, 9}};
  for (const auto& [level, amount] : cases) EXPECT_FLOAT_EQ(abilityAmount(a, level), amount) << level;
}

TEST(AbilityRules, SchoolUsableFollowsTheLoadout) {
  Loadout loadout;
  loadout.meleeUsable = true;
  loadout.missileUsable = false;
  loadout.warTrained = false;
  loadout.lifeTrained = true;
  auto ability = [](bool war, bool melee, bool missile) {
    AbilityDef a;
    a.schoolWar = war;
    a.schoolMelee = melee;
    a.schoolMissile = missile;
    return a;
  };
  EXPECT_TRUE(schoolUsable(ability(true, true, false), loadout));   // melee comes first
  EXPECT_FALSE(schoolUsable(ability(true, false, true), loadout));  // then missile
  EXPECT_FALSE(schoolUsable(ability(true, false, false), loadout));
  // An ability with no school flag set is usable even though war is untrained in this loadout.
  EXPECT_TRUE(schoolUsable(ability(false, false, false), loadout));
}

TEST(AbilityRules, FindSpellTakesTheFirstWithTheId) {
  GameConfig config;
  config.spells.resize(3);
  config.spells[0].id = 5;
  config.spells[1].id = 7;
  config.spells[1].name = "first";
  config.spells[2].id = 7;
  // Two spells share id 7; the earlier one at index 1 is returned, and an id no spell has gives
  // null.
  EXPECT_EQ(findSpell(config, 7), &config.spells[1]);
  EXPECT_EQ(findSpell(config, 8), nullptr);
}

}  // namespace
}  // namespace ve
