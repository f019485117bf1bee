// The Shop tab, drawn in the headless Dear ImGui harness.
#include <gtest/gtest.h>

#include "gamedata/shop.hpp"
#include "tests/ui/hub_fixture.hpp"
#include "ui/hub/shop_rules.hpp"

namespace ve {
namespace {

class HubShopTest : public ::testing::Test, public test::HubFixture {
 protected:
  // Each test starts with one character who owns only item 100 at tinker level 1, holds a large
  // purse and is shown on the Shop tab.
  void SetUp() override {
    CharacterRecord c;
    c.id = 1;
    c.name = "Ann";
    c.collection = {100};
    c.itemLevels[100] = 1;
    c.pyreals = 100000;
    roster = {c};
    hub.tab = HubTab::Shop;
  }
};

TEST_F(HubShopTest, HeaderStockAndTinkerRows) {
  drawFrame();
  const std::string drawn = text();
  EXPECT_NE(drawn.find("Stockchangesaftereveryrunorbout.Tinkeringraisesanowneditem'sbonusesby10%perlevel(max10)."),
            std::string::npos)
      << drawn;
  // The stock is recomputed from the same character, rules and seed the shop draws with, so every
  // item it lists must appear in the drawn text.
  const auto stock = shopStock(roster[0], rules, shopSeed(roster[0]));
  ASSERT_FALSE(stock.empty());
  for (uint32_t wcid : stock) EXPECT_NE(drawn.find(rules.findItem(wcid)->name), std::string::npos) << wcid;
  EXPECT_NE(drawn.find("Tinkering(owneditems)Wand+1Weapon240Tinker"), std::string::npos);
}

TEST_F(HubShopTest, BuyingMovesTheItemToTinkeringAndMaxedRowsAreDisabled) {
  drawFrame();
  // Buying adds the item to the collection, so its row moves from the stock to the tinkering list.
  clickText("Buy");
  EXPECT_EQ(roster[0].collection.size(), 2u);
  EXPECT_EQ(hub.toast.rfind("Bought ", 0), 0u);
  // At upgradeMaxLevel the row shows price 0 and a Maxed button, and clicking it leaves the level
  // unchanged.
  roster[0].itemLevels[100] = rules.shop.upgradeMaxLevel;
  drawFrame();
  EXPECT_NE(text().find("Wand+10Weapon0Maxed"), std::string::npos) << text();
  clickText("Maxed");
  EXPECT_EQ(roster[0].itemLevels[100], rules.shop.upgradeMaxLevel);
}

TEST_F(HubShopTest, TheWarningPriceAndAnEmptyStock) {
  // Owning items 100 to 103 empties the stock.
  roster[0].collection = {100, 101, 102, 103};
  roster[0].pyreals = 200;
  drawFrame();
  const std::string drawn = text();
  EXPECT_NE(drawn.find("Youowneverythingthemerchantscarry."), std::string::npos) << drawn;
  clickText("Tinker", 2);  // after the header and the list title; 240 > 200: disabled
  EXPECT_EQ(roster[0].pyreals, 200);
  // A purse of exactly 240 is enough: it drops to 0 and the Wand goes from +1 to +2.
  roster[0].pyreals = 240;
  drawFrame();
  clickText("Tinker", 2);
  EXPECT_EQ(roster[0].pyreals, 0);
  EXPECT_EQ(hub.toast, "Tinkered Wand to +2");
}

}  // namespace
}  // namespace ve
