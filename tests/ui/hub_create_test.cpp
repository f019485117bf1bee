// The hub's create form, drawn in the headless Dear ImGui harness.
#include <gtest/gtest.h>

#include "tests/ui/hub_fixture.hpp"

namespace ve {
namespace {

// Create-mode fixture with a second heritage, Gharu, a copy of the first with Brawler put before
// its templates, so there War Mage is template 1.
class HubCreateTest : public ::testing::Test, public test::HubFixture {
 protected:
  void SetUp() override {
    Heritage second = heritages[0];
    second.name = "Gharu";
    HeritageTemplate brawler;
    brawler.name = "Brawler";
    // Brawler trains Melee Defense only and specializes nothing, which the details test shows as
    // "Specialized: -" with the melee hint.
    brawler.trainedSkills = {6};
    second.templates.insert(second.templates.begin(), brawler);
    heritages.push_back(second);
    hub.mode = HubMode::Create;
  }
};

TEST_F(HubCreateTest, AnotherHeritageResetsTemplateAndGender) {
  hub.createHeritage = 1;
  hub.createTemplate = 1;
  hub.createGender = 1;
  drawFrame();
  // Picking a heritage resets template and gender to 0.
  clickText("Aluvian");
  EXPECT_EQ(hub.createHeritage, 0);
  EXPECT_EQ(hub.createTemplate, 0);
  EXPECT_EQ(hub.createGender, 0);
  hub.createTemplate = 0;
  drawFrame();
  clickText("Gharu");
  EXPECT_EQ(hub.createHeritage, 1);
  clickText("Female");
  EXPECT_EQ(hub.createGender, 1);
  // War Mage is Gharu's second template, behind Brawler.
  clickText("War Mage");
  EXPECT_EQ(hub.createTemplate, 1);
}

TEST_F(HubCreateTest, TemplateDetailsAndTheMeleeHint) {
  config.classTemplate = "War Mage";
  drawFrame();
  // The drawn text comes joined without spaces, as the expected strings show.
  std::string drawn = text();
  EXPECT_NE(drawn.find("WarMage(fullyplayable)"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("Str10End20Coord30Quick40Focus50Self60"), std::string::npos);
  EXPECT_NE(drawn.find("Specialized:WarMagic"), std::string::npos);
  EXPECT_NE(drawn.find("Trained:MeleeDefense"), std::string::npos);
  EXPECT_EQ(drawn.find("WithoutWarMagic"), std::string::npos);
  // Template 0 of Gharu is Brawler, with no War Magic.
  hub.createHeritage = 1;
  drawFrame();
  drawn = text();
  EXPECT_NE(drawn.find("Specialized:-"), std::string::npos);
  EXPECT_NE(drawn.find("WithoutWarMagicthisclassfightswithameleestrike"), std::string::npos);
}

TEST_F(HubCreateTest, CreateNeedsANameAndNoRequestInFlightCancelNeedsARoster) {
  drawFrame();
  EXPECT_EQ(text().find("Cancel"), std::string::npos) << "empty roster: no Cancel";
  // Index 1 takes the second "Create" text, past the one in the heading.
  clickText("Create", 1);
  EXPECT_TRUE(roster.empty()) << "disabled without a name";
  std::snprintf(hub.createName, sizeof(hub.createName), "Cy");
  // While a request is pending the button reads Creating... and a click adds nothing.
  hub.pending = 1;
  drawFrame();
  EXPECT_NE(text().find("Creating..."), std::string::npos);
  clickText("Creating...");
  EXPECT_TRUE(roster.empty());
  hub.pending = 0;
  drawFrame();
  clickText("Create", 1);
  // Offline the new character joins the roster at once and the hub shows its sheet.
  ASSERT_EQ(roster.size(), 1u);
  EXPECT_EQ(roster[0].name, "Cy");
  EXPECT_EQ(hub.mode, HubMode::Sheet);
  hub.mode = HubMode::Create;
  drawFrame();
  // With a roster Cancel is drawn and returns to the sheet.
  clickText("Cancel");
  EXPECT_EQ(hub.mode, HubMode::Sheet);
}

TEST_F(HubCreateTest, WithoutCharacterGenerationDataOnlyTheErrorLine) {
  heritages.clear();
  drawFrame();
  const std::string drawn = text();
  EXPECT_NE(drawn.find("Charactergenerationdatacouldnotberead."), std::string::npos);
  // The only "Create" left is the one inside the heading.
  EXPECT_EQ(drawn.find("Create"), drawn.find("CreateaCharacter"));
  EXPECT_EQ(drawn.find("Name"), std::string::npos);
}

}  // namespace
}  // namespace ve
