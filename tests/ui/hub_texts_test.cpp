/*
 * Checks the pure formatting helpers behind the hub screens against exact expected strings, so any
 * change to wording, number format, order or separators fails here. The records, templates and
 * rules are built in place, and nothing is drawn. The line wrapper takes its width measure as a
 * callable, so a plain byte count stands in for a font. The skill helpers take a skill table and
 * progression rules directly.
 */
#include "ui/hub/hub_texts.hpp"

#include <gtest/gtest.h>

#include "tests/ui/hub_fixture.hpp"

namespace ve {
namespace {

using test::runSkill;
using test::skillEntry;

TEST(DescribeRunBonusTest, EachNonZeroValueInItsOrderAndForm) {
  EXPECT_EQ(describeRunBonus({}), "no run bonus");
  EquipmentBonuses armorOnly;
  armorOnly.armor = 0.05f;
  EXPECT_EQ(describeRunBonus(armorOnly), "5.0% damage reduction");
  // The line follows its own order, not the order of the fields. Damage is shown whole, so 12.4
  // reads +12%. Armor is a fraction shown as a percent with one decimal, so 0.125 reads 12.5%.
  // Regeneration keeps one decimal, so 1.25 reads 1.2. Missile damage never appears.
  EquipmentBonuses all{.damagePct = 12.4f, .armor = 0.125f, .maxHealth = 20.0f, .maxMana = 15.0f,
                       .manaRegen = 1.25f, .healthRegen = 0.6f, .meleeDamage = 3.0f, .missileDamage = 7.0f};
  EXPECT_EQ(describeRunBonus(all),
            "+12% damage, +3 melee damage, 12.5% damage reduction, +20 max health, +15 max mana, +1.2 mana/s, "
            "+0.6 health/s");
  EquipmentBonuses missileOnly;
  // A bonus made only of missile damage counts as no bonus at all.
  missileOnly.missileDamage = 4.0f;  // not part of the line
  EXPECT_EQ(describeRunBonus(missileOnly), "no run bonus");
}

// The count picks the noun: "character" for 1 and "characters" for 3.
TEST(ImportPromptTextTest, SingularForOne) {
  EXPECT_EQ(importPromptText(1),
            "Found 1 character in the old local save on this PC. Import them into your account?");
  EXPECT_EQ(importPromptText(3),
            "Found 3 characters in the old local save on this PC. Import them into your account?");
}

TEST(CharacterLinesTest, TitleStatsTokensAndAccount) {
  CharacterRecord c;
  c.name = "Ann";
  c.heritage = "Aluvian";
  c.className = "War Mage";
  c.runs = 4;
  c.victories = 1;
  c.bossKills = 2;
  // This value is above the largest signed 32-bit number, and the statistics line must still print
  // it in full.
  c.totalKills = 3000000000u;
  // Best time shows whole minutes and seconds with the fraction dropped: 754.9 s is 12 min 34 s.
  c.bestSeconds = 754.9f;
  c.attributeTokens = 2;
  c.skillTokens = 3;
  c.specTokens = 1;
  EXPECT_EQ(characterTitleText(c), "Ann the Aluvian War Mage");
  EXPECT_EQ(characterStatsText(c), "Runs 4   Victories 1   Bosses 2   Kills 3000000000   Best 12:34");
  EXPECT_EQ(tokensText(c), "Attribute 2   Skill 3   Specialization 1");
  // A logged-in line joins the name, the server and, while saving, "saving..." with "  |  ".
  // Offline mode ignores the other arguments.
  EXPECT_EQ(accountLineText(true, "ann", "https://127.0.0.1:1", false), "Logged in as ann  |  https://127.0.0.1:1");
  EXPECT_EQ(accountLineText(true, "ann", "srv", true), "Logged in as ann  |  srv  |  saving...");
  EXPECT_EQ(accountLineText(false, "", "", false), "Offline test mode: nothing is saved");
}

// The statistics wrapped in a narrow window broke "Kills" from its number; they break between
// groups only.
TEST(CharacterLinesTest, LinesBreakOnlyBetweenGroups) {
  // One width unit per byte, so a width equals a character count.
  const auto chars = [](std::string_view text) { return static_cast<float>(text.size()); };
  const std::string stats = "Runs 4   Victories 1   Bosses 2   Kills 3000000000   Best 12:34";
  struct Case {
    float width;
    std::vector<std::string> lines;
  } cases[] = {
      {100.0f, {stats}},
      {static_cast<float>(stats.size()), {stats}},
      {30.0f, {"Runs 4   Victories 1", "Bosses 2   Kills 3000000000", "Best 12:34"}},
      {35.0f, {"Runs 4   Victories 1   Bosses 2", "Kills 3000000000   Best 12:34"}},
      {3.0f, {"Runs 4", "Victories 1", "Bosses 2", "Kills 3000000000", "Best 12:34"}},  // each too wide alone
  };
  // Groups are the runs between triple spaces. At width 30, "Runs 4   Victories 1" is 20 wide, and
  // adding "   Bosses 2" makes 31, so the line breaks there. At 35 that 31 fits, but adding Kills
  // does not.
  for (const Case& c : cases) EXPECT_EQ(linesAtGaps(stats, c.width, chars), c.lines) << c.width;
  // Empty text still yields one empty line, not an empty list.
  EXPECT_EQ(linesAtGaps("", 10.0f, chars), std::vector<std::string>{""});
  // A single space is not a gap, so this text stays whole even at a width of 3.
  EXPECT_EQ(linesAtGaps("one group", 3.0f, chars), std::vector<std::string>{"one group"});
}

TEST(SnapshotFileNameTest, SanitisedNameAndIdNeverCollideOrHide) {
  struct Case {
    const char* name;
    int64_t id;
    const char* file;
  } cases[] = {
      {"Ann Lee-Smith", 7, "Ann_Lee_Smith_7.json"},
      {"\xC3\xA9\xC3\xA9", 2, "_____2.json"},  // two two-byte letters: four underscores, then the id
      {"", 3, "character_3.json"},
      {"Bob9", 12, "Bob9_12.json"},
  };
  for (const Case& c : cases) {
    CharacterRecord record;
    record.name = c.name;
    record.id = c.id;
    // The space, the hyphen and each byte of a two-byte letter become underscores, an empty name
    // becomes "character", and "_<id>.json" is always appended.
    EXPECT_EQ(snapshotFileName(record), c.file) << c.name;
  }
  CharacterRecord a, b;
  a.name = "A B";
  b.name = "A-B";
  a.id = 1;
  b.id = 2;
  // Both names sanitise to "A_B", so only the id suffix keeps the two files apart.
  EXPECT_NE(snapshotFileName(a), snapshotFileName(b));
}

TEST(SkillListsTest, GroupsSortedByteWiseWithoutUnnamedEntries) {
  std::vector<SkillTableEntry> table(5);
  table[0] = skillEntry(1, "axe");
  table[1] = skillEntry(2, "Bow");
  table[2] = skillEntry(3, "");
  table[3] = skillEntry(4, "Zeal");
  table[4] = skillEntry(34, "War Magic");
  ProgressionRules rules;
  // Skill 3 is a run skill but has an empty name, so it is dropped from both groups.
  rules.runSkills = {runSkill(4), runSkill(34), runSkill(3)};
  const SkillGroups groups = skillGroups(table, rules);
  ASSERT_EQ(groups.runSkills.size(), 2u);
  EXPECT_EQ(groups.runSkills[0]->name, "War Magic");
  EXPECT_EQ(groups.runSkills[1]->name, "Zeal");
  ASSERT_EQ(groups.otherSkills.size(), 2u);
  // Byte-wise order puts 'B' (0x42) before 'a' (0x61).
  EXPECT_EQ(groups.otherSkills[0]->name, "Bow");  // upper case sorts first
  EXPECT_EQ(groups.otherSkills[1]->name, "axe");

  // Id 99 is missing from the table and is skipped. The other names keep the order of the ids, not
  // the table order.
  const std::vector<uint32_t> ids{34, 99, 1};
  EXPECT_EQ(skillNamesText(ids, table), "War Magic, axe");
  // An empty id list reads "-".
  EXPECT_EQ(skillNamesText({}, table), "-");
}

TEST(SkillCostsTest, ClassSkillsUnlockCheaper) {
  ProgressionRules rules;
  CharacterRecord c;
  c.classSkills = {7};
  // With default rules, a class skill costs one token to unlock and any other skill costs two.
  EXPECT_EQ(skillUnlockCost(c, 7, rules), 1);
  EXPECT_EQ(skillUnlockCost(c, 8, rules), 2);
}

TEST(TemplateTextsTest, StatsAndTheMeleeHint) {
  HeritageTemplate t;
  t.strength = 10;
  t.endurance = 20;
  t.coordination = 30;
  t.quickness = 40;
  t.focus = 50;
  t.self = 60;
  EXPECT_EQ(templateStatsText(t), "Str 10  End 20  Coord 30  Quick 40  Focus 50  Self 60");
  ProgressionRules rules;
  t.trainedSkills = {6};
  // With default rules, skill 34 counts whether it is trained or specialized. A template with
  // neither lacks it.
  EXPECT_TRUE(templateLacksWarMagic(t, rules));
  t.specializedSkills = {34};
  EXPECT_FALSE(templateLacksWarMagic(t, rules));
  t.specializedSkills.clear();
  t.trainedSkills = {34};
  EXPECT_FALSE(templateLacksWarMagic(t, rules));
}

TEST(SlotNameTest, NamesAndUnknown) {
  EXPECT_STREQ(slotName(0), "Weapon");
  EXPECT_STREQ(slotName(8), "Ring");
  // Indices 0 to 8 have names, and 9 is past the end and reads "?".
  EXPECT_STREQ(slotName(9), "?");
}

}  // namespace
}  // namespace ve
