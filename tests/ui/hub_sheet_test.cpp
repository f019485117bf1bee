// The character sheet and its Attributes tab, drawn in the headless Dear ImGui harness.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "tests/ui/hub_fixture.hpp"

namespace ve {
namespace {

class HubSheetTest : public ::testing::Test, public test::HubFixture {
 protected:
  void SetUp() override {
    CharacterRecord c;
    c.id = 5;
    c.name = "Ann";
    c.attributes = {50, 40, 30, 20, 10, 60};
    c.attributeUnlocked = {1, 0, 0, 0, 0, 0};
    c.attributeTokens = 1;
    c.skillTokens = 2;
    c.specTokens = 3;
    c.pyreals = 1234;
    roster = {c};
  }
};

TEST_F(HubSheetTest, HeadTabsAndTheTabOutsideTheRange) {
  drawFrame();
  std::string drawn = text();
  EXPECT_NE(drawn.find("Tokens:Attribute1Skill2Specialization3"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("1234"), std::string::npos);
  EXPECT_NE(drawn.find("Attributes"), std::string::npos);
  clickText("Skills", 0);
  EXPECT_EQ(hub.tab, HubTab::Skills);
  clickText("Shop");
  EXPECT_EQ(hub.tab, HubTab::Shop);
  hub.tab = static_cast<HubTab>(9);
  drawFrame();
  EXPECT_NE(text().find("Forsale"), std::string::npos) << "any other tab shows the shop";
}

TEST_F(HubSheetTest, AttributesUnlockWhileATokenLastsAndExport) {
  drawFrame();
  std::string drawn = text();
  EXPECT_NE(drawn.find("Lockedattributesstartat10"), std::string::npos) << drawn;
  // Tables draw column by column: names, base values (locked ones at the locked base), buttons.
  EXPECT_NE(drawn.find("StrengthEnduranceCoordinationQuicknessFocusSelf501010101010UnlockedUnlock(1token)"),
            std::string::npos);
  EXPECT_NE(drawn.find("Equipmentbonusesnorunbonus"), std::string::npos);
  clickText("Unlock (1 token)");
  EXPECT_EQ(roster[0].attributeUnlocked[1], 1);
  EXPECT_EQ(roster[0].attributeTokens, 0);
  EXPECT_EQ(hub.toast, "Endurance unlocked");
  clickText("Unlock (1 token)");
  EXPECT_EQ(roster[0].attributeUnlocked[2], 0) << "no token left: the buttons are disabled";

  clickText("Export snapshot");
  EXPECT_EQ(hub.toast.rfind("Snapshot written to ", 0), 0u) << hub.toast;
  EXPECT_FALSE(folder.read("snapshots/Ann_5.json").empty());
}

// The tab bar fits the sheet at every window size: at 1280x720 the Shop tab ran about 6 px past
// the content edge onto the panel's border.
TEST_F(HubSheetTest, TheTabBarFitsTheSheetAtEveryWindowSize) {
  for (const ImVec2 display : {ImVec2(1280, 720), ImVec2(1024, 768), ImVec2(1600, 900), ImVec2(1920, 1080)}) {
    SCOPED_TRACE(display.x);
    ImGui::GetIO().DisplaySize = display;
    ui.scale = display.y / kDesignHeight;
    ImGui::GetStyle().FontScaleMain = ui.scale;
    for (const HubTab tab : {HubTab::Attributes, HubTab::Shop}) {
      hub.tab = tab;
      drawFrame();
      drawFrame();
      const ImGuiWindow* sheet = ImGui::FindWindowByName("##sheet");
      ASSERT_NE(sheet, nullptr);
      const float inside = sheet->Size.x - 2.0f * 14.0f * ui.scale;
      EXPECT_LE(sheet->ContentSize.x, inside + 0.5f) << "something runs past the content edge";
      // The last tab ends at the content edge.
      const auto shop = test::textCentre(harness.lists(), "Shop");
      ASSERT_TRUE(shop);
      EXPECT_GT(shop->x, sheet->Pos.x + sheet->Size.x * 0.8f);
    }
  }
}

}  // namespace
}  // namespace ve
