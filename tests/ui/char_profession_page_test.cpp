/*
 * Checks the profession page's numbers: starting vitals from a record's attributes, how full an
 * attribute bar is drawn, and which profession row a heritage's template index selects.
 */
#include "ui/characters/char_profession_page.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "tests/ui/char_gen_fixture.hpp"

namespace ve {
namespace {

// Health is half of attributes[1] rounded (22.5 to 23), stamina attributes[1] and mana
// attributes[5] cut to whole numbers (10.9 to 10); values beyond int32 saturate at its limits and
// NaN gives 0.
TEST(CharProfessionPage, Vitals) {
  struct Case {
    float endurance;
    float self;
    Vitals expected;
  };
  const Case cases[] = {
      {45.0f, 40.0f, {23, 45, 40}},  // 22.5 rounds away from zero
      {44.0f, 39.9f, {22, 44, 39}},
      {10.9f, 0.5f, {5, 10, 0}},
      {0.0f, 0.0f, {0, 0, 0}},
      // Crafted tables: every value still shows as a number.
      {4294967295.0f, 3e9f, {2147483647, 2147483647, 2147483647}},
      {-1e30f, std::numeric_limits<float>::quiet_NaN(), {-2147483647 - 1, -2147483647 - 1, 0}},
  };
  for (const Case& c : cases) {
    CharacterRecord record;
    record.attributes[1] = c.endurance;
    record.attributes[5] = c.self;
    const Vitals v = startingVitals(record);
    EXPECT_EQ(v.health, c.expected.health) << c.endurance;
    EXPECT_EQ(v.stamina, c.expected.stamina) << c.endurance;
    EXPECT_EQ(v.mana, c.expected.mana) << c.self;
  }
}

// A bar is empty at 10 and below and full at 100 and above; 55, halfway between, fills half.
TEST(CharProfessionPage, BarFractions) {
  const std::pair<float, float> cases[] = {{10.0f, 0.0f}, {5.0f, 0.0f},   {-50.0f, 0.0f},
                                           {55.0f, 0.5f}, {100.0f, 1.0f}, {250.0f, 1.0f}};
  for (const auto& [value, fraction] : cases) EXPECT_FLOAT_EQ(attributeBarFraction(value), fraction) << value;
}

// Rows are found by template name, so erasing Soldier disables row 5 and leaves template index 2
// with no row.
TEST(CharProfessionPage, RowsFollowTheTemplateNames) {
  Heritage heritage = test::makeHeritage("H");  // Adventurer, War Mage, Soldier
  EXPECT_EQ(chosenProfessionRow(heritage, 0), 0) << "Custom is the Adventurer";
  EXPECT_EQ(chosenProfessionRow(heritage, 1), 3);
  EXPECT_EQ(chosenProfessionRow(heritage, 2), 5);
  heritage.templates.erase(heritage.templates.begin() + 2);
  EXPECT_EQ(lastTemplateNamed(heritage, kProfessions[5].templateName), -1) << "no Soldier: row disabled";
  EXPECT_EQ(chosenProfessionRow(heritage, 2), -1);
  EXPECT_EQ(kProfessions[0].descriptionKey, "");
  EXPECT_EQ(kProfessions[6].rowElement, 0x100003DFu);
}

}  // namespace
}  // namespace ve
