// The Items tab and the item tooltip, drawn in the headless Dear ImGui harness.
#include <gtest/gtest.h>

#include "tests/ui/hub_fixture.hpp"

namespace ve {
namespace {

class HubItemsTest : public ::testing::Test, public test::HubFixture {
 protected:
  void SetUp() override {
    CharacterRecord c;
    c.id = 1;
    c.name = "Ann";
    c.collection = {100, 102};
    c.equipped[0] = 100;
    roster = {c};
    hub.tab = HubTab::Items;
    // Every item shows as an icon so the grid can be clicked.
    for (size_t i = 0; i < rules.items.size(); ++i) rules.items[i].icon = 0x06000100u + static_cast<uint32_t>(i);
    for (const ItemDef& item : rules.items) ui.images[item.icon] = {.textureId = 50 + item.icon, .width = 32, .height = 32};
  }

  // The grid cell of the catalogue item at `index`, from its drawn icon.
  ImVec2 cell(size_t index) {
    const auto quads = test::imageQuads(test::quadsOf(harness.lists()), 50 + rules.items[index].icon);
    EXPECT_FALSE(quads.empty());
    const test::DrawnQuad& q = quads.back();
    return ImVec2((q.min.x + q.max.x) * 0.5f, (q.min.y + q.max.y) * 0.5f);
  }
};

TEST_F(HubItemsTest, SlotsAndCollection) {
  drawFrame();
  const std::string drawn = text();
  EXPECT_NE(drawn.find("EquipmentWeaponWandHeadChest"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("Collection(2of4)"), std::string::npos);
}

TEST_F(HubItemsTest, ClickEquipsOwnedItemsOnlyAndRightClickClears) {
  drawFrame();
  harness.click(cell(2), [&] { hub.draw(data); });  // Staff, owned: replaces the Wand
  EXPECT_EQ(roster[0].equipped[0], 102u);
  EXPECT_EQ(hub.toast, "Staff equipped");
  harness.click(cell(1), [&] { hub.draw(data); });  // Cap, not owned
  EXPECT_EQ(roster[0].equipped[1], 0u);

  // Right-click on the weapon slot.
  const auto slot = test::textCentre(harness.lists(), "Weapon");
  ASSERT_TRUE(slot);
  harness.mouseTo(*slot);
  ImGui::GetIO().AddMouseButtonEvent(1, true);
  drawFrame();
  ImGui::GetIO().AddMouseButtonEvent(1, false);
  drawFrame();
  EXPECT_EQ(roster[0].equipped[0], 0u);
}

TEST_F(HubItemsTest, TooltipsForOwnedAndMissingItems) {
  drawFrame();
  harness.mouseTo(cell(1));
  drawFrame();
  drawFrame();
  EXPECT_NE(text().find("Notfoundyet"), std::string::npos);
  harness.mouseTo(cell(2));
  drawFrame();
  drawFrame();
  const std::string drawn = text();
  EXPECT_NE(drawn.find("StaffWeaponDamage9"), std::string::npos) << drawn;
}

// Every icon of a full collection lies whole inside the grid's visible region, several to a
// row, at each window size.
TEST_F(HubItemsTest, CollectionGridWrapsAtThePanelWidth) {
  for (uint32_t i = 0; rules.items.size() < 30; ++i) {
    rules.items.push_back(test::testItem(200 + i, "Extra", EquipSlot::Ring));
    rules.items.back().icon = 0x06000200u + i;
    ui.images[rules.items.back().icon] = {.textureId = 50 + rules.items.back().icon, .width = 32, .height = 32};
  }
  for (const ImVec2 display : {ImVec2(1280, 720), ImVec2(1600, 900), ImVec2(1024, 768), ImVec2(1920, 1080)}) {
    ImGui::GetIO().DisplaySize = display;
    ui.scale = display.y / kDesignHeight;  // as the shell sets it before each frame
    drawFrame();
    drawFrame();  // the child window settles its size
    const auto quads = test::quadsOf(harness.lists());
    float firstRowY = -1.0f;
    int firstRow = 0;
    for (const ItemDef& item : rules.items) {
      const auto icon = test::imageQuads(quads, 50 + item.icon);
      ASSERT_FALSE(icon.empty()) << item.wcid;
      const test::DrawnQuad& q = icon.back();
      EXPECT_GE(q.min.x, q.clip.x) << display.x << " item " << item.wcid;
      EXPECT_LE(q.max.x, q.clip.z) << display.x << " item " << item.wcid;
      if (firstRowY < 0.0f) firstRowY = q.min.y;
      if (q.min.y == firstRowY) ++firstRow;
    }
    EXPECT_GT(firstRow, 5) << display.x;
    EXPECT_LT(firstRow, 30) << display.x;
  }
}

}  // namespace
}  // namespace ve
