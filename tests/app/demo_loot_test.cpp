/*
 * Checks `giveDemoLoot` with the catalogue loaded from the data folder and with an empty one. It
 * covers the purse, the tokens, the owned items and the items worn.
 */
#include "app/demo_loot.hpp"

#include <gtest/gtest.h>

#include "gamedata/data_folder.hpp"

namespace ve {
namespace {

TEST(DemoLootTest, PurseTokensHalfTheCatalogueAndFourItemsWorn) {
  ProgressionRules rules;
  std::string error;
  ASSERT_TRUE(loadProgression(findDataDir(), rules, &error)) << error;
  ASSERT_GE(rules.items.size(), 4u);
  CharacterRecord c;
  c.pyreals = 10;
  c.attributeTokens = 1;
  giveDemoLoot(c, rules);
  // 5000 pyreals are added to the 10 already held.
  EXPECT_EQ(c.pyreals, 5010);
  // Two attribute tokens are added to the one already held.
  EXPECT_EQ(c.attributeTokens, 3);
  EXPECT_EQ(c.skillTokens, 3);
  EXPECT_EQ(c.specTokens, 1);
  // Every even-indexed catalogue item is owned, and no odd-indexed one is.
  for (size_t i = 0; i < rules.items.size(); ++i)
    EXPECT_EQ(c.collection.contains(rules.items[i].wcid), i % 2 == 0) << rules.items[i].name;
  // The four pieces are worn exactly where the loot brought them.
  for (uint32_t wcid : {0x724Eu, 0x9164u, 0x059Eu, 0x004Bu}) {
    const ItemDef* item = rules.findItem(wcid);
    ASSERT_NE(item, nullptr) << wcid;
    const bool owned = c.collection.contains(wcid);
    // Each of the four pieces is worn in its slot exactly when the loot gave it.
    EXPECT_EQ(c.equipped[static_cast<size_t>(item->slot)] == wcid, owned) << item->name;
  }
}

TEST(DemoLootTest, UnknownItemsAreNotWorn) {
  ProgressionRules rules;  // an empty catalogue: nothing to find, nothing to wear
  CharacterRecord c;
  giveDemoLoot(c, rules);
  // The purse is still paid with an empty catalogue.
  EXPECT_EQ(c.pyreals, 5000);
  EXPECT_TRUE(c.collection.empty());
  for (uint32_t id : c.equipped) EXPECT_EQ(id, 0u);
}

}  // namespace
}  // namespace ve
