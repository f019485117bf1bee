// The Skills tab, drawn in the headless Dear ImGui harness.
#include <gtest/gtest.h>

#include "tests/ui/hub_fixture.hpp"

namespace ve {
namespace {

class HubSkillsTest : public ::testing::Test, public test::HubFixture {
 protected:
  void SetUp() override {
    CharacterRecord c;
    c.id = 1;
    c.name = "Ann";
    c.skills = {{6, 0}, {34, 1}};  // Run (12) is in the table but not in the map
    c.classSkills = {6};
    c.skillTokens = 5;
    roster = {c};
    rules.runSkills = {test::runSkill(34)};
    hub.tab = HubTab::Skills;
  }
};

TEST_F(HubSkillsTest, GroupsStatesCostsAndTheNote) {
  drawFrame();
  const std::string drawn = text();
  EXPECT_NE(drawn.find("UsedinHorderunsWarMagicUnlockedSpecialize(1)"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("*classskill:unlockingcosts1tokeninsteadof2"), std::string::npos);
  EXPECT_NE(drawn.find("OtherskillsMeleeDefense*LockedUnlock(1)"), std::string::npos);
  EXPECT_NE(drawn.find("RunLockedUnlock(2)"), std::string::npos);
}

TEST_F(HubSkillsTest, UnlockSpecializeAndASkillTheCharacterDoesNotHold) {
  drawFrame();
  clickText("Unlock (2)");
  EXPECT_FALSE(roster[0].skills.contains(12));
  EXPECT_EQ(roster[0].skillTokens, 5) << "the button of a skill outside the map is disabled";
  clickText("Unlock (1)");
  EXPECT_EQ(roster[0].skills[6], 1);
  EXPECT_EQ(roster[0].skillTokens, 4);
  EXPECT_EQ(hub.toast, "Melee Defense unlocked");
  clickText("Specialize (1)");
  EXPECT_EQ(roster[0].skills[34], 0 + 1) << "no specialization token";
  roster[0].specTokens = 1;
  drawFrame();
  clickText("Specialize (1)");
  EXPECT_EQ(roster[0].skills[34], 2);
  EXPECT_EQ(hub.toast, "War Magic specialized");
}

}  // namespace
}  // namespace ve
