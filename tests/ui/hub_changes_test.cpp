// The sheet tabs' changes, offline: applied locally, confirmed by the done texts, refused when
// they no longer apply.
#include <gtest/gtest.h>

#include "gamedata/build_export.hpp"
#include "tests/support/fifo.hpp"
#include "tests/ui/hub_fixture.hpp"
#include "ui/hub/shop_rules.hpp"

namespace ve {
namespace {

// Fixture joining gtest with the shared hub fixture; each test starts with a one-character roster
// and that character selected.
class HubChangesTest : public ::testing::Test, public test::HubFixture {
 protected:
  void SetUp() override {
    CharacterRecord c;
    c.id = 1;
    c.name = "Ann";
    // The tests read a skill's value as 0 locked, 1 unlocked and 2 specialized; id 12 is left out
    // of the map so that an unlock of an absent skill can be checked.
    c.skills = {{6, 0}, {34, 1}};
    c.classSkills = {6};
    roster = {c};
    // Index 0 selected, so selectedCharacter and previewSetupId start from Ann.
    hub.selected = 0;
  }
  // A reference into the fixture's roster, so the hub's calls and the test's checks act on the
  // same record.
  CharacterRecord& ann() { return roster[0]; }
};

TEST_F(HubChangesTest, AttributesNeedATokenAndALockedAttribute) {
  // Without an attribute token even a locked attribute cannot be unlocked.
  EXPECT_FALSE(hub.unlockAttribute(data, ann(), 0));
  ann().attributeTokens = 1;
  EXPECT_TRUE(hub.unlockAttribute(data, ann(), 5));
  EXPECT_EQ(hub.toast, "Self unlocked");
  // The unlock sets the slot to 1 and spends exactly one token.
  EXPECT_EQ(ann().attributeUnlocked[5], 1);
  EXPECT_EQ(ann().attributeTokens, 0);
  ann().attributeTokens = 1;
  // Attribute 5 is already unlocked and index 6 is refused as well; neither call spends the token
  // given back.
  EXPECT_FALSE(hub.unlockAttribute(data, ann(), 5));
  EXPECT_FALSE(hub.unlockAttribute(data, ann(), 6));
  EXPECT_EQ(ann().attributeTokens, 1);
}

TEST_F(HubChangesTest, SkillsUnlockAtTheirPriceAndSpecialize) {
  ann().skillTokens = 1;
  EXPECT_TRUE(hub.unlockSkill(data, ann(), skills[0]));  // class skill: 1 token
  EXPECT_EQ(hub.toast, "Melee Defense unlocked");
  EXPECT_EQ(ann().skills[6], 1);
  EXPECT_EQ(ann().skillTokens, 0);
  // Absent from the character's map: nothing changes.
  ann().skillTokens = 5;
  // skills[2] has no entry in Ann's map, so the unlock fails, spends nothing and adds no entry.
  EXPECT_FALSE(hub.unlockSkill(data, ann(), skills[2]));
  EXPECT_EQ(ann().skillTokens, 5);
  EXPECT_FALSE(ann().skills.contains(12));

  EXPECT_FALSE(hub.specializeSkill(data, ann(), skills[1]));  // no specialization token
  ann().specTokens = 1;
  // With a token the skill at level 1 rises to 2; with the token spent and the level at 2 a repeat
  // fails.
  EXPECT_TRUE(hub.specializeSkill(data, ann(), skills[1]));
  EXPECT_EQ(hub.toast, "War Magic specialized");
  EXPECT_EQ(ann().skills[34], 2);
  EXPECT_FALSE(hub.specializeSkill(data, ann(), skills[1]));
}

TEST_F(HubChangesTest, EquipReplacesTheSlotAndUnequipNeedsAKnownItem) {
  // Ann owns ids 100 and 102 but not 101, the id of rules.items[1].
  ann().collection = {100, 102};
  EXPECT_FALSE(hub.equipItem(data, ann(), rules.items[1]));  // not owned
  EXPECT_TRUE(hub.equipItem(data, ann(), rules.items[0]));
  EXPECT_EQ(hub.toast, "Wand equipped");
  // items[2] goes into the same slot as items[0] and replaces its id in equipped[0].
  EXPECT_TRUE(hub.equipItem(data, ann(), rules.items[2]));
  EXPECT_EQ(ann().equipped[0], 102u);
  // Cleared so that the last check shows a successful unequip sets no toast.
  hub.toast.clear();
  EXPECT_FALSE(hub.unequipSlot(data, ann(), 1));  // empty
  // A filled slot whose id is not in the catalogue cannot be emptied.
  ann().equipped[4] = 999;                         // unknown to the catalogue
  EXPECT_FALSE(hub.unequipSlot(data, ann(), 4));
  EXPECT_TRUE(hub.unequipSlot(data, ann(), 0));
  EXPECT_EQ(ann().equipped[0], 0u);
  EXPECT_TRUE(hub.toast.empty());
}

TEST_F(HubChangesTest, BuyAndTinker) {
  // The price comes from the rules, so the test derives it instead of fixing a number.
  const int32_t price = rules.items[1].price(rules);
  ann().pyreals = price - 1;
  EXPECT_FALSE(hub.buyItem(data, ann(), rules.items[1]));
  // Starting from price + 1000 and ending at 1000 shows the full price is taken exactly once.
  ann().pyreals = price + 1000;
  EXPECT_TRUE(hub.buyItem(data, ann(), rules.items[1]));
  EXPECT_EQ(hub.toast, "Bought Cap");
  EXPECT_EQ(ann().pyreals, 1000);
  EXPECT_FALSE(hub.buyItem(data, ann(), rules.items[1])) << "owned now";

  ann().pyreals = 100000;
  // From level 0 the three tinkers cost 150, 240 and 380 in turn, 770 in all, as the balance check
  // below shows.
  for (int level = 1; level <= 3; ++level) EXPECT_TRUE(hub.tinkerItem(data, ann(), rules.items[1]));
  EXPECT_EQ(hub.toast, "Tinkered Cap to +3");
  EXPECT_EQ(ann().pyreals, 100000 - 150 - 240 - 380);
  // At the rules' maximum level another tinker is refused despite ample pyreals.
  ann().itemLevels[101] = rules.shop.upgradeMaxLevel;
  EXPECT_FALSE(hub.tinkerItem(data, ann(), rules.items[1]));
  EXPECT_FALSE(hub.tinkerItem(data, ann(), rules.items[0])) << "not owned";
}

TEST_F(HubChangesTest, ExportWritesTheBuildUnderANameWithTheId) {
  // The space becomes an underscore and the id is appended, giving Ann_Lee_1.json.
  ann().name = "Ann Lee";
  hub.exportSnapshot(data, ann());
  const auto path = data.snapshotsFolder / "Ann_Lee_1.json";
  EXPECT_EQ(hub.toast, "Snapshot written to " + path.string());
  // The file's contents must equal exportCharacterJson for the same character, config and rules.
  EXPECT_EQ(folder.read("snapshots/Ann_Lee_1.json"), exportCharacterJson(ann(), config, rules));

  // A file where the folder should be: nothing can be written.
  test::TempFolder other;
  // A regular file named blocked stands where the snapshots folder is pointed, so nothing can be
  // created inside it.
  other.write("blocked", "x");
  data.snapshotsFolder = other / "blocked";
  hub.exportSnapshot(data, ann());
  EXPECT_EQ(hub.toast, "Could not write snapshot");

  // A FIFO nobody reads in the file's place: refused at once instead of waiting for a reader.
  data.snapshotsFolder = other.path();
  test::makeFifo(other / "Ann_Lee_1.json");
  // If the export opened the FIFO the ordinary way it would wait for a reader and hang the test.
  EXPECT_TRUE(
      test::returnsWithoutBlocking(other / "Ann_Lee_1.json", [&] { hub.exportSnapshot(data, ann()); }));
  EXPECT_EQ(hub.toast, "Could not write snapshot");
}

TEST_F(HubChangesTest, PitRefreshOnACharacterChangeTheTimerOrAClickOnline) {
  hub.pitRefreshSeconds = 5.0f;
  hub.takePitList({}, true);
  hub.updatePitRefresh(data, ann(), 0.5f, false);  // character id 1 differs from -1
  EXPECT_EQ(hub.pitListCharacterId(), 1);
  EXPECT_FALSE(hub.pitListReceived());
  // A character change restarts the timer at 30 seconds instead of counting down from 5, and
  // clears the received flag.
  EXPECT_FLOAT_EQ(hub.pitRefreshSeconds, 30.0f);
  hub.takePitList({}, true);
  hub.updatePitRefresh(data, ann(), 1.0f, true);  // offline the click does nothing
  // 30 less the 1 second step gives 29; the offline click adds no refresh.
  EXPECT_FLOAT_EQ(hub.pitRefreshSeconds, 29.0f);
  hub.updatePitRefresh(data, ann(), 29.0f, false);  // the timer ran out
  // The 29 seconds left run out and the timer restarts at 30.
  EXPECT_FLOAT_EQ(hub.pitRefreshSeconds, 30.0f);
  EXPECT_TRUE(hub.pitListReceived()) << "same character: the list stays received";
}

TEST_F(HubChangesTest, PreviewSetups) {
  // Roster mode: the character's gender setup, the fallback for a zero id or unknown heritage.
  ann().heritage = "Aluvian";
  EXPECT_EQ(hub.previewSetupId(data), 0x02000010u);
  ann().gender = 1;
  // Gender 1, gender 5 and the unknown heritage name below all take the same fallback.
  EXPECT_EQ(hub.previewSetupId(data), kFallbackSetupId);
  ann().gender = 5;
  EXPECT_EQ(hub.previewSetupId(data), kFallbackSetupId);
  ann().heritage = "Nowhere";
  EXPECT_EQ(hub.previewSetupId(data), kFallbackSetupId);
  hub.selected = -1;
  // With no selection there is nothing to preview and the id is 0, not the fallback.
  EXPECT_EQ(hub.previewSetupId(data), 0u);
  // Create mode: the chosen gender's setup, else the heritage default.
  hub.mode = HubMode::Create;
  // Create mode reads the form's heritage and gender, not the roster.
  EXPECT_EQ(hub.previewSetupId(data), 0x02000010u);
  hub.createGender = 1;
  EXPECT_EQ(hub.previewSetupId(data), 0x02000020u);
  hub.createHeritage = 3;
  EXPECT_EQ(hub.previewSetupId(data), kFallbackSetupId);
}

TEST_F(HubChangesTest, SelectedCharacterAndHeritage) {
  EXPECT_EQ(hub.selectedCharacter(data), &roster[0]);
  hub.selected = 1;
  // Index 1 is past the one-entry roster, so no character is returned.
  EXPECT_EQ(hub.selectedCharacter(data), nullptr);
  ann().heritage = "Aluvian";
  EXPECT_EQ(findHeritage(data, ann()), &heritages[0]);
  ann().heritage = "Aluvia";
  // The heritage is found only by its exact name.
  EXPECT_EQ(findHeritage(data, ann()), nullptr);
}

}  // namespace
}  // namespace ve
